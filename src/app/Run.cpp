#include "app/Run.h"

#include "platform/Backend.h"
#include "platform/Files.h"
#include "platform/Png.h"
#include "platform/headless/HeadlessBackend.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

int reportError(const std::string& text) {
    std::fprintf(stderr, "marrowfin: %s\n", text.c_str());
    if (platform::HasBackend() && platform::GetBackend().HasWindow())
        platform::GetBackend().ShowMessage("Marrowfin", text);
    return 1;
}

} // namespace

int RunMarrowfin(const CommandLineOptions& given) {
    CommandLineOptions options = given;
    try {
        // Files named on the command line are relative to where the program was started.
        std::string startDir = platform::fs::GetCurrentDirectory() + "/";
        for (auto& shot : options.shots)
            if (!shot.second.empty() && shot.second[0] != '/') shot.second = startDir + shot.second;
        if (!options.inputScript.empty() && options.inputScript[0] != '/')
            options.inputScript = startDir + options.inputScript;

        if (!options.root.empty() && !platform::fs::SetCurrentDirectory(options.root))
            throw std::runtime_error("cannot use game root \"" + options.root + "\"");
        platform::fs::MountDiscsFromEnvironment();

        if (options.headless) {
            auto headless = std::make_unique<platform::HeadlessBackend>();
            if (!options.inputScript.empty()) {
                std::string err;
                if (!headless->LoadScript(options.inputScript, err)) throw std::runtime_error(err);
            }
            platform::SetBackend(std::move(headless));
        } else {
            platform::SetBackend(platform::CreateSdlBackend());
        }
        platform::Backend& backend = platform::GetBackend();
        if (!backend.OpenWindow("Marrowfin", 640, 480, options.fullscreen))
            throw std::runtime_error("cannot open the game window");

        // Until the application object lands: a black picture, shown until the window closes.
        std::vector<uint16_t> frame(640 * 480, 0);
        std::vector<platform::Event> events;
        bool quit = false;
        while (!quit) {
            events.clear();
            backend.PumpEvents(events);
            for (auto& e : events)
                if (e.type == platform::Event::Type::Quit) quit = true;
            backend.Present(frame.data(), 640, 480, 640);
            long n = static_cast<long>(backend.FramesPresented());
            for (auto& [at, file] : options.shots) {
                if (at != n) continue;
                std::string err;
                if (!platform::WritePng(file, platform::RgbFrom565(frame.data(), 640, 480, 640), err))
                    throw std::runtime_error(err);
            }
            if (options.frames >= 0 && n >= options.frames) quit = true;
            if (!backend.IsHeadless()) backend.Sleep(16);
        }
        backend.CloseWindow();
        platform::SetBackend(nullptr);
        return 0;
    } catch (const std::exception& e) {
        return reportError(e.what());
    } catch (...) {
        return reportError("an unexpected error ended the game");
    }
}
