// Saved games: files ending in ".mfn" in the current diver's folder, 312 bytes each
// (little-endian int32s):
//     0  16  identifier {1A49EC80-6A95-11D3-A765-00609707C250} as laid out in memory
//    16 240  the rest of the profile (its bytes 16 to 255)
//   256  20  the 20 reserved bytes after the profile
//   276   4  g_nLocation (0..5)
//   280   4  g_nGameType (0 campaign, 1 single dive)
//   284  24  three pairs, slot 0 to 2: g_nCatch[slot], g_nTargetSpecies[slot]
//   308   4  g_nBlackouts
// A file is used only when it is whole: at least 312 bytes, the identifier, a location of 0 to 5
// and a game type of 0 or 1. Loading is all or nothing: a file that is not whole changes
// nothing.
#pragma once

#include "files/saved/Profile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t kSavedGameSize = 312;
extern const uint8_t kSavedGameId[16];

// What a saved game holds.
struct savedGame {
    diverProfile profile; // its signature is the identifier
    uint8_t reserved[kProfileReservedSize] = {};
    int32_t nLocation = 0;
    int32_t nGameType = 0;
    int32_t nCatch[3] = {};
    int32_t nTargetSpecies[3] = {};
    int32_t nBlackouts = 0;
};

// The file's bytes (the identifier is written whatever the profile's signature), and reading
// them back (false, out unchanged, unless the bytes are a whole saved game).
std::vector<uint8_t> SerializeSavedGame(const savedGame& game);
bool ParseSavedGame(std::string_view bytes, savedGame& out);

// The current game (g_profile, its reserved bytes and the game state), and making a saved
// game the current one: the game's catches are folded into the best results and cleared, the
// campaign moves on from a location whose three best results are all set (never past the last
// location), and the suspended dive is discarded.
savedGame CurrentGame();
void ApplySavedGame(const savedGame& game);

// The saved games of the current diver that can be loaded, by the name the player gave them:
// lower-cased, without ".mfn", sorted. Empty when no diver is current.
void ListSavedGames(std::vector<std::string>& names);
// Saves the current game under a file name (the menus pass the typed name + ".mfn") in the
// current diver's folder; g_profile.signature becomes the identifier first. The name may hold
// any text: it is stored as one safe file name (SafeFileName). The write is atomic: a crash or
// a full disk leaves an old save of that name whole. False when nothing was written: no current
// diver, an empty or too long name, or an error (reported on stderr).
bool SaveGame(std::string_view fileName);
// Loads a saved game by file name (as SaveGame names it, letter case ignored). False, changing
// nothing, when there is no such file or it is not whole.
bool LoadGame(std::string_view fileName);
// Deletes the saved game of that name (without ".mfn"); a missing one is no error.
void DeleteGame(std::string_view name);
