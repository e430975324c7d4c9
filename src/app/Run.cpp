/*
 * Takes the program from its command line to its exit code. It resolves the folders, checks the
 * content, starts the log, moves into the user folder, reads the settings, installs a backend and
 * opens the window, and only then runs the application. That order matters: each step uses what
 * the ones before it set up. Afterwards the window's place is saved and everything is closed; a
 * failure on the way arrives as an exception and becomes one message and exit code 1.
 */
#include "app/Run.h"

#include "app/AppMarrowfin.h"
#include "app/Preferences.h"
#include "platform/Backend.h"
#include "platform/GlobalPtr.h"
#include "platform/Log.h"
#include "platform/audio/Mixer.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/gfx/Png.h"
#include "platform/headless/HeadlessBackend.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The log gets the text in any case; the message box needs a backend with an open window, which
// early failures do not have. The result is the exit code for the caller to return.
int reportError(const std::string& text) {
    platform::log::Notice(text);
    if (platform::HasBackend() && platform::GetBackend().HasWindow())
        platform::GetBackend().ShowMessage("Marrowfin", text);
    return 1;
}

// Why the content folder cannot be read ("" when it can).
std::string unreadableFolder(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return "it is not a folder";
    // Read permission lists a folder, but search permission (X_OK) is needed to open the files in
    // it.
    if (::access(path.c_str(), R_OK | X_OK) != 0) return std::strerror(errno);
    return {};
}

// The user folder gets the content's folders (empty), so a file the game writes beside the
// content ("data\0114.dlg") has its folder there.
void mirrorFolders(const std::string& data, const std::string& user) {
    namespace sfs = std::filesystem;
    // The error_code forms keep file system errors from throwing, so a folder that cannot be made
    // does not stop the game from starting.
    std::error_code ec;
    for (sfs::recursive_directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec)) continue;
        // The path below the content folder is repeated under the user folder: data/a/b gives
        // user/a/b. Folders already there are no error.
        sfs::path rel = sfs::relative(it->path(), data, ec);
        if (!ec) sfs::create_directories(sfs::path(user) / rel, ec);
        // The loop condition tests ec, so without this one failed folder would end the walk and
        // leave out the rest.
        ec.clear();
    }
}

void printFolders(const platform::fs::Folders& f, const std::string& prefsPath) {
    std::printf("content (read only): %s\n"
                "user folder:         %s\n"
                "settings:            %s\n"
                "log of the last run: %s/marrowfin.log\n"
                "screenshots:         %s\n",
                f.data.c_str(), f.user.c_str(), prefsPath.c_str(), f.state.c_str(), f.screenshots.c_str());
}

// Raises with a plain message when the content folder cannot be read or holds no content.
void checkContent(const platform::fs::Folders& f, bool rootGiven) {
    const char* what = rootGiven ? "the game root" : "the game content folder";
    // Checked before the content list, so a wrong path or missing permission is reported with its
    // cause rather than as missing files.
    if (std::string why = unreadableFolder(f.data); !why.empty())
        throw std::runtime_error("cannot use " + std::string(what) + " " + f.data + ": " + why);
    auto missing = platform::fs::MissingContent(f.data);
    if (!missing.empty()) {
        std::string list;
        for (size_t i = 0; i < missing.size(); ++i) list += (i ? ", " : "") + missing[i];
        throw std::runtime_error("no game content in " + f.data + " (missing " + list +
                                 "); make it with \"make content\" in the source folder, or \"mfcontent --out " +
                                 f.data + "\"");
    }
}

// The user folder made and used as the working folder, the content read behind it. Raises
// with a plain message when it cannot be used.
void useFolders(const platform::fs::Folders& f) {
    // The folder has to exist before it can become the working folder. From here on relative file
    // names lead into it.
    if (std::string why = platform::fs::PrepareWritableFolder(f.user); !why.empty())
        throw std::runtime_error("cannot use " + f.user + " for the game's own files: " + why);
    if (!platform::fs::SetCurrentDirectory(f.user))
        throw std::runtime_error("cannot use " + f.user + " for the game's own files: " + std::strerror(errno));
    std::error_code ec;
    // When both paths name the same folder, as they may under one root, there is nothing to read
    // through to or mirror. If the comparison fails it returns false, and they are treated as
    // different.
    if (!std::filesystem::equivalent(f.data, f.user, ec)) {
        platform::fs::SetReadThroughRoots({f.data});
        mirrorFolders(f.data, f.user);
    }
    platform::log::Step("content " + f.data + ", user folder " + f.user);
}

} // namespace

int RunMarrowfin(const CommandLineOptions& given) {
    // A copy, because the paths below are rewritten while the caller's options stay as given.
    CommandLineOptions options = given;
    try {
        // Files named on the command line are relative to where the program was started.
        std::string startDir = platform::fs::GetCurrentDirectory() + "/";
        // Must happen before useFolders changes the working folder. Started in /tmp, "a.png"
        // becomes "/tmp/a.png"; absolute and empty names stay as they are.
        for (auto& shot : options.shots)
            if (!shot.second.empty() && shot.second[0] != '/') shot.second = startDir + shot.second;
        if (!options.inputScript.empty() && options.inputScript[0] != '/')
            options.inputScript = startDir + options.inputScript;
        if (!options.trace.empty() && options.trace[0] != '/') options.trace = startDir + options.trace;

        // A reference to the shared folders, so both the result assigned here and the screenshot
        // folder set later are seen by other code that asks for them.
        platform::fs::Folders& folders = platform::fs::CurrentFolders();
        folders = platform::fs::ResolveFolders({options.root, options.dataDir, options.userDir},
                                               platform::fs::ExecutableDir());
        const std::string prefsPath = folders.config + "/marrowfin.conf";
        // Answered before the content check and the folder preparation, so the paths are printed
        // even when the content is missing.
        if (options.listDirs) {
            printFolders(folders, prefsPath);
            return 0;
        }
        // The settings store follows a user folder given on the command line.
        if (!options.userDir.empty() || !options.root.empty()) ::setenv("MARROWFIN_CONFIG_DIR", folders.config.c_str(), 0);

        checkContent(folders, !options.root.empty());
        std::string logError;
        // An empty result means the folder can be used. If it cannot, the log starts without a
        // file and the game goes on.
        if (platform::fs::PrepareWritableFolder(folders.state).empty())
            platform::log::Start(options.verbose, folders.state + "/marrowfin.log", logError);
        else
            platform::log::Start(options.verbose, "", logError);
        if (!logError.empty()) platform::log::Verbose(logError);
        platform::log::Step("start");

        useFolders(folders);
        platform::fs::MountDiscsFromEnvironment();

        Preferences prefs;
        // When the settings folder cannot be used, prefs keeps its defaults and the run continues.
        if (platform::fs::PrepareWritableFolder(folders.config).empty()) {
            std::vector<std::string> warnings;
            bool created = false;
            prefs = LoadPreferences(prefsPath, warnings, created);
            for (const auto& w : warnings) platform::log::Notice(w);
            platform::log::Step((created ? "settings written with the defaults to " : "settings from ") + prefsPath);
        }
        // An empty setting leaves the screenshot folder as it was resolved.
        if (!prefs.screenshots.empty()) folders.screenshots = prefs.screenshots;

        if (options.headless) {
            auto headless = std::make_unique<platform::HeadlessBackend>();
            if (!options.inputScript.empty()) {
                std::string err;
                // The script is loaded while this function still owns the backend as its own type;
                // after the move only the general interface is left.
                if (!headless->LoadScript(options.inputScript, err)) throw std::runtime_error(err);
            }
            platform::SetBackend(std::move(headless));
        } else {
            platform::SetBackend(platform::CreateSdlBackend());
        }
        platform::Backend& backend = platform::GetBackend();
        // Scaling, placement and capture are handed over before the window opens, so it can open
        // with them.
        backend.SetScaleMode(prefs.scaling);
        backend.SetWindowPlacement(prefs.window);
        backend.SetCaptureAllowed(prefs.captureMouse);
        platform::Mixer::Get().SetVolume(platform::MixGroup::Effects, prefs.soundVolume);
        platform::Mixer::Get().SetVolume(platform::MixGroup::Music, prefs.musicVolume);
        // Either the command line or the settings can ask for full screen; the option cannot force
        // a window when the settings say fullscreen.
        if (!backend.OpenWindow("Marrowfin", 640, 480, options.fullscreen || prefs.fullscreen))
            throw std::runtime_error("cannot open the game window");
        platform::log::Step("window open");
        platform::RgbImage icon;
        std::string iconError;
        // The icon is optional: if it cannot be read, the game runs without it and iconError is
        // not reported.
        if (platform::ReadPng(platform::fs::HostPath("icon\\marrowfin-48.png"), icon, iconError))
            backend.SetIcon(icon.rgb.data(), icon.width, icon.height);

        int code;
        {
            // The inner block destroys the application here, while the backend, its window and the
            // log still exist for its destructor to use.
            CAppMarrowfin app(options);
            code = app.Main();
        }
        platform::log::Step("game ended after " + std::to_string(backend.FramesPresented()) + " frames");
        // A headless run has no desktop window, so saving would replace the user's window place
        // with one that means nothing. The placement is read before CloseWindow, while the window
        // is still there.
        if (!backend.IsHeadless()) {
            std::string error;
            if (!SaveWindowPreferences(prefsPath, backend.GetWindowPlacement(), error))
                platform::log::Notice(error);
        }
        backend.CloseWindow();
        platform::log::Stop();
        return code;
    } catch (const std::exception& e) {
        // By now unwinding has destroyed the application, but an installed backend remains, so its
        // open window can still show the message.
        return reportError(e.what());
    } catch (const HolderError&) {
        return reportError("internal error: a game service was used before it was created");
    } catch (const char* message) {
        return reportError(message);
    } catch (int code) {
        // Start-up code may throw plain numbers. The number only selects the text; the exit code
        // is 1 for each of them.
        return reportError(code == 1 ? "the display could not be created, or an image is missing"
                           : code == 2 ? "the display has no surface interface"
                                       : "error " + std::to_string(code));
    } catch (...) {
        return reportError("an unexpected error ended the game");
    }
}
