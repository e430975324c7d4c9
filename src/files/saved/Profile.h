// Diver profiles: the current profile in memory, the profiles kept in the settings store under
// "Divers", the current diver, and each diver's folder "save\<diver>" beside the game.
//
// Settings layout (below the application key):
//   "Divers"\<diver name>  binary, exactly 256 bytes: that diver's profile (layout below)
//   "Divers"\(default)     string: the name of the current diver
//
// Profile layout (little-endian int32s):
//     0  16  signature           zero in a new diver; the saved-game identifier once a game
//                                has been saved or loaded
//    16   4  nFirstOpenLocation  0..6
//    20  72  best[6][3]          best result per location and target slot (g_nBest)
//    92  72  targets[6][3]       the campaign's target species per location and slot
//   164   4  reserved
//   168  64  name                NUL-terminated, at most 63 characters
//   232   4  bFemale             1 female, 0 male
//   236   4  nSkill              2 easy, 1 medium, 0 hard
//   240  16  nSuit, nFins, nSnorkel, nMask
#pragma once

#include "files/saved/DiverFolder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct diverProfile {
    uint8_t signature[16] = {};
    int32_t nFirstOpenLocation = 0;
    int32_t best[6][3] = {};
    int32_t targets[6][3] = {};
    int32_t reserved = 0;
    char name[64] = {}; // always NUL-terminated
    int32_t bFemale = 0;
    int32_t nSkill = 0;
    int32_t nSuit = 0;
    int32_t nFins = 0;
    int32_t nSnorkel = 0;
    int32_t nMask = 0;

    std::string Name() const; // the name up to its NUL
    void SetName(std::string_view text); // at most 63 characters are kept
};

constexpr size_t kProfileSize = 256;
constexpr size_t kProfileReservedSize = 20;
constexpr size_t kProfileNameMax = 63;
// The part ResetCampaign clears: signature, first open location, best results, targets and
// the reserved word.
constexpr size_t kProfileCampaignSize = 168;

// The current profile, and the 20 reserved bytes saved games carry after it.
extern diverProfile g_profile;
extern uint8_t g_profileReserved[kProfileReservedSize];
// The best results of the game state are the current profile's: a reference, so every part of
// the game that reads or writes g_nBest[location][slot] works on g_profile.best, also after
// g_profile is replaced by assignment.
extern int32_t (&g_nBest)[6][3];

// The 256 bytes of a profile, and reading them back. The reader takes exactly 256 bytes (false
// and a zero profile otherwise); the name is cut at its 64th byte when it has no NUL.
void WriteProfileBytes(const diverProfile& p, uint8_t out[kProfileSize]);
std::vector<uint8_t> ProfileBytes(const diverProfile& p);
bool ParseProfile(std::string_view bytes, diverProfile& out);
diverProfile ProfileFromBytes(const uint8_t bytes[kProfileSize]);

// ---- divers in the settings store ----

// Every diver's name in the store's order. A name of 80 characters or more, which no diver
// made by the game has, is left out.
void ListDivers(std::vector<std::string>& names);
// That diver's profile; a zero profile when the name is empty or the value is missing, not
// binary or not 256 bytes.
diverProfile ReadProfile(std::string_view name);
// Stores g_profile as that diver's profile, with that name in its name field (so the profile
// read back names its diver). False when the name is empty or it could not be saved.
bool WriteProfile(std::string_view name);

// What a diver's name may be: not empty, at most kDiverNameMax characters, no NUL or other
// control character. Anything else the menus can type (letters, digits, spaces, punctuation,
// "/" and "\" and ":" too) is kept as typed; the diver's folder gets a safe spelling of it
// (DiverFolderName).
constexpr size_t kDiverNameMax = 79;
bool IsValidDiverName(std::string_view name);
// Stores a new diver's profile: all zero but bFemale (1 when nSex is 0) and nSkill. False,
// storing nothing, when the name is not valid or a diver of that name exists (ignoring case).
bool CreateDiver(std::string_view name, int nSex, int nSkill);
// Deletes that diver's profile; the diver's folder and files stay.
void DeleteDiver(std::string_view name);
// Makes the diver current: remembers the name, puts it (cut to 63 characters) into
// g_profile.name, stores it as the current diver and loads the diver's controls.
void SelectDiver(std::string_view name);

// A new campaign: clears the campaign part of g_profile, the catches, targets and blackouts;
// location 0, campaign; the suspended dive is discarded.
void ResetCampaign();
// A new game of a type (0 campaign, 1 single dive): clears the catches, targets and
// blackouts, location 0, works out nFirstOpenLocation; the suspended dive is discarded.
void NewGame(int nGameType);

// Installs the five suit substitutions of g_profile (the "000" textures of the diver model
// become the chosen colours) and returns the diver model's base name, "f_lngtextures000" or
// "m_lngtextures000". An index outside 0..999 gives the "000" texture.
std::string BuildSuitTextures();



// ---- start-up ----

// Gives the records the current profile's name as the holder of new records and the current
// profile's targets as the place the campaign targets go.
void InstallProfileHooks();
// Start-up: installs the hooks, reads the current diver's profile into g_profile and loads
// the controls.
void LoadDiverProfiles();

// Forgets the current diver and zeroes g_profile and its reserved bytes (tests).
void ResetProfileState();
