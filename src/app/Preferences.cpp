/*
 * Turns the settings text into a Preferences value and back again without losing what the user
 * wrote. Reading starts from the defaults and overwrites only what parses; writing walks the old
 * text line by line and puts current values into the settings it knows. One table of names gives
 * the order and comments of a new file, and both directions share the same line splitter. Loading
 * and saving wrap these text functions with file access.
 */
#include "app/Preferences.h"

#include <cctype>
#include <iterator>
#include "platform/fs/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

struct Setting {
    const char* name;
    // Null for a setting that belongs to the group above it, which is then written without a blank
    // line or comment.
    const char* comment; // the lines above it in a new file
};

// The order here is the order in a new file. A name added here also needs a branch in valueOf, or
// it is written with an empty value, and one in ParsePreferences, or the game's own file is
// reported as having an unknown setting.
const Setting kSettings[] = {
    {"display", "# window or fullscreen (Alt+Enter switches while playing; the choice is kept)"},
    {"scaling", "# integer: whole multiples of 640x480, sharp, with bars round the picture\n"
                "# nearest: as large as fits, sharp pixels of uneven size\n"
                "# smooth: as large as fits, smoothed"},
    {"window_x", "# where the window was and its size (-1 / 0: let the desktop choose)"},
    {"window_y", nullptr},
    {"window_width", nullptr},
    {"window_height", nullptr},
    {"sound_volume", "# volumes, 0 to 100"},
    {"music_volume", nullptr},
    {"capture_mouse", "# yes: the dive captures the mouse (Ctrl+G gives it back); no: it never does"},
    {"screenshots", "# folder for F12 screenshots (empty: the user folder's screenshots/)"},
};

std::string valueOf(const Preferences& p, const std::string& name) {
    if (name == "display") return p.fullscreen ? "fullscreen" : "window";
    if (name == "scaling")
        return p.scaling == platform::ScaleMode::Integer ? "integer"
               : p.scaling == platform::ScaleMode::Nearest ? "nearest" : "smooth";
    if (name == "window_x") return std::to_string(p.window.x);
    if (name == "window_y") return std::to_string(p.window.y);
    if (name == "window_width") return std::to_string(p.window.width);
    if (name == "window_height") return std::to_string(p.window.height);
    if (name == "sound_volume") return std::to_string(p.soundVolume);
    if (name == "music_volume") return std::to_string(p.musicVolume);
    if (name == "capture_mouse") return p.captureMouse ? "yes" : "no";
    if (name == "screenshots") return p.screenshots;
    return {};
}

// Also strips '\r', so a file saved with Windows line ends reads the same.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Writes out only on success, so a bad value leaves the default standing. With the range 0 to 100,
// "80" is taken, while "80%" stops at '%' and "101" is out of range; both are refused.
bool parseInt(const std::string& v, int lo, int hi, int& out) {
    if (v.empty()) return false;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    if (errno || *end || n < lo || n > hi) return false;
    out = int(n);
    return true;
}

// Splits "name = value"; false for blank and comment lines.
bool splitLine(const std::string& raw, std::string& name, std::string& value) {
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') return false;
    auto eq = line.find('=');
    // Without '=', eq is npos: the whole line becomes the name and the value is empty. Only the
    // first '=' splits, so a folder name may contain one.
    name = trim(line.substr(0, eq));
    value = eq == std::string::npos ? std::string() : trim(line.substr(eq + 1));
    // Only the name is lowered: "Window_X = 5" gives "window_x" and "5". The value keeps its case
    // for the screenshot path.
    for (auto& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    return true;
}

} // namespace

Preferences ParsePreferences(const std::string& text, const std::string& fileName,
                             std::vector<std::string>& warnings) {
    Preferences p;
    std::istringstream in(text);
    std::string raw, name, v;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!splitLine(raw, name, v)) continue;
        // Lowered for comparing keywords, so "Yes" and "FULLSCREEN" are accepted; paths, numbers
        // and warnings use v as written.
        std::string low = v;
        for (auto& c : low) c = char(std::tolower(static_cast<unsigned char>(c)));
        bool ok = true;
        if (name == "display") {
            ok = low == "window" || low == "fullscreen";
            if (ok) p.fullscreen = low == "fullscreen";
        } else if (name == "scaling") {
            ok = low == "integer" || low == "nearest" || low == "smooth";
            if (ok)
                p.scaling = low == "integer" ? platform::ScaleMode::Integer
                            : low == "nearest" ? platform::ScaleMode::Nearest : platform::ScaleMode::Smooth;
        } else if (name == "window_x") {
            // -1 is the lowest value allowed, because it stands for a place left to the desktop;
            // the sizes use 0 for that.
            ok = parseInt(v, -1, 100000, p.window.x);
        } else if (name == "window_y") {
            ok = parseInt(v, -1, 100000, p.window.y);
        } else if (name == "window_width") {
            ok = parseInt(v, 0, 100000, p.window.width);
        } else if (name == "window_height") {
            ok = parseInt(v, 0, 100000, p.window.height);
        } else if (name == "sound_volume") {
            ok = parseInt(v, 0, 100, p.soundVolume);
        } else if (name == "music_volume") {
            ok = parseInt(v, 0, 100, p.musicVolume);
        } else if (name == "capture_mouse") {
            ok = low == "yes" || low == "no";
            if (ok) p.captureMouse = low == "yes";
        } else if (name == "screenshots") {
            p.screenshots = v;
        } else {
            warnings.push_back(fileName + ":" + std::to_string(lineNo) + ": unknown setting \"" + name + "\"");
            // Skips the check below, so an unknown name gives one warning and not two.
            continue;
        }
        if (!ok)
            warnings.push_back(fileName + ":" + std::to_string(lineNo) + ": \"" + v + "\" is no value for " +
                               name + "; the default is used");
    }
    return p;
}

std::string PreferencesText(const std::string& old, const Preferences& prefs) {
    std::string out;
    bool seen[std::size(kSettings)] = {};
    std::istringstream in(old);
    std::string raw, name, v;
    while (std::getline(in, raw)) {
        size_t i = 0;
        // The loop only searches: i stops at the matching table entry, or at the table's size for
        // an unknown name. Blank and comment lines get that size at once, and the size means "copy
        // the line as it is".
        if (splitLine(raw, name, v))
            for (; i < std::size(kSettings) && name != kSettings[i].name; ++i) {
            }
        else
            i = std::size(kSettings);
        if (i < std::size(kSettings) && !seen[i]) {
            seen[i] = true;
            // The line is written anew in the standard form: "Sound_Volume=40" with a volume of 70
            // becomes "sound_volume = 70".
            out += std::string(kSettings[i].name) + " = " + valueOf(prefs, kSettings[i].name) + "\n";
        } else {
            out += raw + "\n";
        }
    }
    // The heading goes only into a file made from nothing; in a user's file it would be added on
    // top of lines already copied.
    if (old.empty())
        out = "# Marrowfin settings: \"name = value\" lines; '#' starts a comment.\n"
              "# The game reads this file at start and keeps the window's place in it.\n";
    // Settings not met in the old text follow at the end in table order, so a file from before a
    // setting existed gains it on the next save.
    for (size_t i = 0; i < std::size(kSettings); ++i) {
        if (seen[i]) continue;
        if (kSettings[i].comment) out += std::string("\n") + kSettings[i].comment + "\n";
        out += std::string(kSettings[i].name) + " = " + valueOf(prefs, kSettings[i].name) + "\n";
    }
    return out;
}

Preferences LoadPreferences(const std::string& path, std::vector<std::string>& warnings, bool& created) {
    created = false;
    std::string text;
    int err = 0;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    std::string fileName = path.substr(path.rfind('/') + 1);
    if (platform::fs::ReadWholeFile(path, text, 1 << 20, &err))
        return ParsePreferences(text, fileName, warnings);
    Preferences p;
    // Only a missing file is replaced by the defaults. One that exists but cannot be read is left
    // alone, so the user's settings are not overwritten.
    if (err != ENOENT) {
        warnings.push_back("cannot read " + path + "; the default settings are used");
        return p;
    }
    std::string error;
    if (platform::fs::WriteFileAtomically(path, PreferencesText("", p), &error))
        created = true;
    else
        warnings.push_back(error);
    return p;
}

bool SaveWindowPreferences(const std::string& path, const platform::WindowPlacement& window,
                           std::string& error) {
    std::string old;
    std::vector<std::string> ignored;
    Preferences p;
    // The file is read again rather than taken from the values loaded at start, so edits made
    // while the game ran are kept. Its warnings are dropped here.
    if (platform::fs::ReadWholeFile(path, old, 1 << 20)) p = ParsePreferences(old, "", ignored);
    p.window = window;
    // The display line is written from p.fullscreen, not from the window's own flag, so the state
    // has to be copied across.
    p.fullscreen = window.fullscreen;
    std::string text = PreferencesText(old, p);
    // Nothing changed, so the file is not touched and its time stays as it was.
    if (text == old) return true;
    return platform::fs::WriteFileAtomically(path, text, &error);
}
