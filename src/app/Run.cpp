#include "app/Run.h"

#include "app/AppMarrowfin.h"
#include "platform/Backend.h"
#include "platform/fs/Files.h"
#include "platform/GlobalPtr.h"
#include "platform/headless/HeadlessBackend.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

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

        int code;
        {
            CAppMarrowfin app(options);
            code = app.Main();
        }
        backend.CloseWindow();
        return code;
    } catch (const std::exception& e) {
        return reportError(e.what());
    } catch (const HolderError&) {
        return reportError("internal error: a game service was used before it was created");
    } catch (const char* message) {
        return reportError(message);
    } catch (int code) {
        return reportError(code == 1 ? "the display could not be created, or an image is missing"
                           : code == 2 ? "the display has no surface interface"
                                       : "error " + std::to_string(code));
    } catch (...) {
        return reportError("an unexpected error ended the game");
    }
}
