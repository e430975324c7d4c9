/*
 * Keeps track of the current diver, turns the name into a folder under "save" and writes that
 * diver's files. The name is held in g_strDiver and backed by the settings. An empty folder name
 * means there is nowhere to save, and DiverFolder and MakeDiverFolder pass it on for their callers
 * to test.
 */
#include "files/saved/DiverFolder.h"
#include "platform/Log.h"

#include "platform/Text.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Files.h"
#include "platform/fs/Settings.h"

#include <cerrno>
#include <cstdio>

namespace {

constexpr const char* kDiversSection = "Divers";
constexpr size_t kFileNameMax = 255;
constexpr size_t kMaxDiverFileSize = 64 * 1024;

std::string g_strDiver;

const char kHex[] = "0123456789ABCDEF";

} // namespace

std::string GetCurrentDiver() {
    // An empty name counts as not read yet, so the settings are asked again on each call until
    // they give one.
    if (g_strDiver.empty()) g_strDiver = platform::settings::GetProfileString(kDiversSection, "");
    return g_strDiver;
}

void SetCurrentDiver(std::string_view name) {
    g_strDiver = std::string(name);
    platform::settings::WriteProfileString(kDiversSection, "", name);
}

// Clears only the copy in memory; the next GetCurrentDiver reads the settings again.
void ForgetCurrentDiver() {
    g_strDiver.clear();
}

// Replaces each character that would break a path by '%' and two hex digits: "A/B" becomes
// "A%2FB". Escaping '%' itself keeps the result reversible.
std::string SafeFileName(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        bool escape = c < 0x20 || c == 0x7F || c == '%' || c == '/' || c == '\\' || c == ':' ||
                      (i == 0 && c == '.');
        if (escape) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    // The limit applies after escaping: 85 slashes make 255 characters and pass, 86 make 258 and
    // give the empty string.
    if (out.empty() || out.size() > kFileNameMax) return {};
    return out;
}

std::string UnsafeFileName(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // A '%' without two hex digits after it is kept as it is, so "100%" comes back unchanged.
        // Decoded text is not scanned again: "%252F" gives "%2F", not "/".
        if (name[i] == '%' && i + 2 < name.size()) {
            int hi = platform::HexDigitValue(name[i + 1]), lo = platform::HexDigitValue(name[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

std::string DiverFolderName(std::string_view diver) {
    return SafeFileName(diver);
}

std::string DiverFolder() {
    // With no current diver nothing is read or written: files straight in "save" would belong
    // to nobody, and no diver would ever see them.
    std::string folder = DiverFolderName(GetCurrentDiver());
    if (folder.empty()) return {};
    return "save\\" + folder;
}

std::string MakeDiverFolder() {
    std::string folder = DiverFolder();
    if (folder.empty()) return {};
    // The parent has to exist before the diver's own folder can be made in it.
    platform::fs::CreateDirectory("save");
    platform::fs::CreateDirectory(folder);
    return folder;
}

// Checks the file already there before replacing it, and returns false with that file untouched
// when it is damaged and cannot be copied aside. A null isWhole accepts whatever could be read.
bool WriteDiverFile(const std::string& gameName, const std::vector<uint8_t>& bytes,
                    bool (*isWhole)(std::string_view bytes)) {
    std::string old;
    int err = 0;
    bool damaged = false;
    if (platform::fs::ReadWholeFile(gameName, old, kMaxDiverFileSize, &err))
        damaged = isWhole && !isWhole(old);
    else
        damaged = err != ENOENT;
    std::string error;
    if (damaged) {
        std::string kept = platform::fs::KeepCopyAside(gameName, gameName + ".bad", &error);
        if (kept.empty()) {
            platform::log::Notice("\"" + gameName + "\" not replaced, so as not to lose the file there: " + error);
            return false;
        }
        platform::log::Notice("\"" + gameName + "\" could not be read; it is kept as \"" + kept + "\"");
    }
    if (!platform::fs::WriteFileAtomically(gameName, bytes, &error)) {
        platform::log::Notice("cannot save: " + error);
        return false;
    }
    return true;
}

