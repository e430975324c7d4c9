// The user's settings file (marrowfin.conf in the settings folder): display, scaling, window,
// volumes, mouse capture and the screenshot folder, as "name = value" lines a user can edit.
// It is written with the defaults and comments on first start; the window's place is kept
// there between runs. Unknown names and bad values are reported and left as the defaults.
#pragma once

#include "platform/Backend.h"

#include <string>
#include <vector>

struct Preferences {
    bool fullscreen = false;
    platform::ScaleMode scaling = platform::ScaleMode::Integer;
    platform::WindowPlacement window; // x, y -1: the desktop places it; size 0: chosen to fit
    int soundVolume = 100;            // 0..100
    int musicVolume = 100;            // 0..100
    bool captureMouse = true;         // the dive captures the mouse
    std::string screenshots;          // "" = the user folder's screenshots/
};

// Reads the file at a host path. A missing file gives the defaults and is written with them
// (created = true). Problems go into warnings, one line each ("marrowfin.conf:3: ...").
Preferences LoadPreferences(const std::string& path, std::vector<std::string>& warnings, bool& created);
Preferences ParsePreferences(const std::string& text, const std::string& fileName,
                             std::vector<std::string>& warnings);

// The file's text with prefs' values: every line of old kept as it was except the values of
// the settings, which are replaced in place; settings missing from old are added with their
// comments. An empty old gives the whole commented default file.
std::string PreferencesText(const std::string& old, const Preferences& prefs);

// Writes the window's place and full-screen state back, keeping the rest of the file.
bool SaveWindowPreferences(const std::string& path, const platform::WindowPlacement& window,
                           std::string& error);
