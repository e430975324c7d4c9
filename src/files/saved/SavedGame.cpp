/*
 * Converts the current game to and from a 312-byte file, and lists, saves, loads and deletes such
 * files in the current diver's folder. Saving copies g_profile and the game globals into a
 * savedGame, then serializes that. Loading goes the other way: the bytes are parsed into a local
 * savedGame, and the globals are touched only once that has succeeded. Saving, loading and
 * deleting all build their path in gamePath, so one name leads to one file. Listing accepts a file
 * by the same parser that loading uses.
 */
#include "files/saved/SavedGame.h"
#include "platform/Bytes.h"
#include "platform/Text.h"

#include "app/GameState.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Files.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>

// {1A49EC80-6A95-11D3-A765-00609707C250} as laid out in memory.
const uint8_t kSavedGameId[16] = {0x80, 0xEC, 0x49, 0x1A, 0x95, 0x6A, 0xD3, 0x11,
                                  0xA7, 0x65, 0x00, 0x60, 0x97, 0x07, 0xC2, 0x50};

namespace {

constexpr const char* kExtension = ".mfn";
constexpr size_t kMaxFileSize = 64 * 1024;

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Ignores ASCII letter case, so "REEF.MFN" matches. A name no longer than the extension is
// refused, so a bare ".mfn" does not count as a saved game.
bool endsWithExtension(const std::string& name) {
    size_t n = std::strlen(kExtension);
    if (name.size() <= n) return false;
    for (size_t i = 0; i < n; ++i)
        if (lower(name[name.size() - n + i]) != kExtension[i]) return false;
    return true;
}

bool isWholeSavedGame(std::string_view bytes) {
    savedGame g;
    return ParseSavedGame(bytes, g);
}

// The game name of a saved game of the current diver; empty when there is none to use.
std::string gamePath(std::string_view fileName, bool create) {
    std::string file = SafeFileName(fileName);
    if (file.empty()) return {};
    // Only saving passes create as true; loading and deleting look the folder up without making
    // one.
    std::string folder = create ? MakeDiverFolder() : DiverFolder();
    if (folder.empty()) return {};
    return folder + "\\" + file;
}

} // namespace

std::vector<uint8_t> SerializeSavedGame(const savedGame& game) {
    std::vector<uint8_t> out(kSavedGameSize);
    WriteProfileBytes(game.profile, out.data());
    // Must follow WriteProfileBytes, which fills bytes 0 to 255 and so puts the profile's own
    // signature here first.
    std::memcpy(out.data(), kSavedGameId, 16);
    std::memcpy(out.data() + 256, game.reserved, kProfileReservedSize);
    platform::PutLEI32(out.data() + 276, game.nLocation);
    platform::PutLEI32(out.data() + 280, game.nGameType);
    for (int i = 0; i < 3; ++i) {
        // Each slot takes 8 bytes: slot 2 puts its catch at 300 and its species at 304, so the
        // pairs end at 308, where the blackouts start.
        platform::PutLEI32(out.data() + 284 + 8 * i, game.nCatch[i]);
        platform::PutLEI32(out.data() + 288 + 8 * i, game.nTargetSpecies[i]);
    }
    platform::PutLEI32(out.data() + 308, game.nBlackouts);
    return out;
}

bool ParseSavedGame(std::string_view text, savedGame& out) {
    // Comes before any read, since the fixed offsets below reach up to byte 311. Bytes after the
    // first 312 are ignored.
    if (text.size() < kSavedGameSize) return false;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (std::memcmp(bytes, kSavedGameId, 16) != 0) return false;
    savedGame g;
    g.profile = ProfileFromBytes(bytes);
    std::memcpy(g.reserved, bytes + 256, kProfileReservedSize);
    g.nLocation = platform::GetLEI32(bytes + 276);
    g.nGameType = platform::GetLEI32(bytes + 280);
    for (int i = 0; i < 3; ++i) {
        g.nCatch[i] = platform::GetLEI32(bytes + 284 + 8 * i);
        g.nTargetSpecies[i] = platform::GetLEI32(bytes + 288 + 8 * i);
    }
    g.nBlackouts = platform::GetLEI32(bytes + 308);
    // The location indexes the best results, the level names and the location names.
    if (g.nLocation < 0 || g.nLocation > 5) return false;
    if (g.nGameType != 0 && g.nGameType != 1) return false;
    out = g;
    return true;
}

savedGame CurrentGame() {
    savedGame g;
    g.profile = g_profile;
    std::memcpy(g.reserved, g_profileReserved, kProfileReservedSize);
    g.nLocation = g_nLocation;
    g.nGameType = g_nGameType;
    for (int i = 0; i < 3; ++i) {
        g.nCatch[i] = g_nCatch[i];
        g.nTargetSpecies[i] = g_nTargetSpecies[i];
    }
    g.nBlackouts = g_nBlackouts;
    return g;
}

void ApplySavedGame(const savedGame& game) {
    // Has to come before the folding below: g_nBest refers to g_profile.best, so results folded in
    // earlier would be overwritten by this assignment.
    g_profile = game.profile;
    std::memcpy(g_profileReserved, game.reserved, kProfileReservedSize);
    g_nLocation = game.nLocation;
    g_nGameType = game.nGameType;
    for (int i = 0; i < 3; ++i) {
        g_nCatch[i] = game.nCatch[i];
        g_nTargetSpecies[i] = game.nTargetSpecies[i];
    }
    g_nBlackouts = game.nBlackouts;
    if (g_nLocation < 0 || g_nLocation > 5) return; // only a whole saved game is applied
    // The game's catches count as best results.
    for (int i = 0; i < 3; ++i) {
        // A negative catch counts by its magnitude. The 64-bit step is needed for INT32_MIN, whose
        // magnitude 2147483648 does not fit in an int32_t and is cut to 2147483647.
        int64_t weight = g_nCatch[i] < 0 ? -static_cast<int64_t>(g_nCatch[i]) : g_nCatch[i];
        if (weight > INT32_MAX) weight = INT32_MAX;
        // Catches of -5, 12 and 0 against bests of 3, 20 and 7 leave bests of 5, 20 and 7; none is
        // zero, so location 2 would then move on to 3.
        g_nBest[g_nLocation][i] = std::max<int32_t>(g_nBest[g_nLocation][i], static_cast<int32_t>(weight));
        g_nCatch[i] = 0;
    }
    // A location done moves the campaign on; after the last one there is nowhere to go.
    bool done = g_nBest[g_nLocation][0] != 0 && g_nBest[g_nLocation][1] != 0 &&
                g_nBest[g_nLocation][2] != 0;
    if (done && g_nLocation < 5) ++g_nLocation;
    g_bDiscardDive = 1;
}

void ListSavedGames(std::vector<std::string>& names) {
    names.clear();
    std::string folder = DiverFolder();
    if (folder.empty()) return;
    std::error_code ec;
    // With the error_code forms a missing or unreadable folder ends the loop instead of throwing,
    // and the names found so far are kept.
    std::filesystem::directory_iterator it(platform::fs::HostPath(folder), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string file = it->path().filename().string();
        if (!endsWithExtension(file)) continue;
        // Listed only by a name that opens this file again.
        std::string shown = UnsafeFileName(file.substr(0, file.size() - std::strlen(kExtension)));
        for (char& c : shown)
            c = lower(c);
        if (!platform::EqualsNoCase(SafeFileName(shown + kExtension), file)) continue;
        std::string bytes;
        if (!platform::fs::ReadWholeFile(folder + "\\" + file, bytes, kMaxFileSize)) continue;
        if (!isWholeSavedGame(bytes)) continue;
        names.push_back(std::move(shown));
    }
    std::sort(names.begin(), names.end());
    // On a host that tells letter case apart, "Reef.mfn" and "reef.mfn" both give "reef". unique
    // drops only neighbouring duplicates, so the sort has to come first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

bool SaveGame(std::string_view fileName) {
    std::string path = gamePath(fileName, true);
    if (path.empty()) return false;
    std::memcpy(g_profile.signature, kSavedGameId, 16);
    return WriteDiverFile(path, SerializeSavedGame(CurrentGame()), isWholeSavedGame);
}

bool LoadGame(std::string_view fileName) {
    std::string path = gamePath(fileName, false);
    if (path.empty()) return false;
    std::string bytes;
    if (!platform::fs::ReadWholeFile(path, bytes, kMaxFileSize)) return false;
    savedGame game;
    if (!ParseSavedGame(bytes, game)) return false;
    ApplySavedGame(game);
    return true;
}

void DeleteGame(std::string_view name) {
    // Takes the name as ListSavedGames shows it and adds the extension here, while SaveGame and
    // LoadGame expect it already in the name.
    std::string path = gamePath(std::string(name) + kExtension, false);
    if (!path.empty()) platform::fs::DeleteFile(path);
}
