// The fuzz targets' seed inputs are files our writers make (some then cut or changed the way
// a damaged file would be). This test makes them again and compares; with
// MF_REWRITE_CORPUS=1 in the environment it writes them instead.
#include "files/saved/Controls.h"
#include "files/saved/GameRecords.h"
#include "files/saved/Profile.h"
#include "files/saved/SavedGame.h"
#include "support/SeedCorpus.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace {

// Copies by length, so zero bytes inside the data survive.
std::string str(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

// Overwrites four bytes in place, lowest first: 300 becomes 2C 01 00 00. The string must already
// reach at + 4. Going through uint32_t keeps the shifts well defined for negative values.
void put32(std::string& s, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
}

diverProfile campaignProfile() {
    diverProfile p;
    p.nFirstOpenLocation = 2;
    // Seven results from 20 to 38 fill locations 0 and 1 and one entry of location 2, which agrees
    // with nFirstOpenLocation being 2.
    for (int k = 0; k < 7; ++k)
        p.best[k / 3][k % 3] = 20 + 3 * k;
    for (int l = 0; l < 6; ++l)
        for (int i = 0; i < 3; ++i)
            p.targets[l][i] = g_campaignTargets[l][i];
    p.SetName("Marisol Quintero");
    p.bFemale = 1;
    p.nSkill = 1;
    p.nSuit = 3;
    p.nFins = 1;
    p.nSnorkel = 7;
    p.nMask = 8;
    return p;
}

std::map<std::string, std::string> profileSeeds() {
    diverProfile fresh;
    fresh.bFemale = 1;
    std::string full = str(ProfileBytes(campaignProfile()));
    std::string noNul = full;
    // Bytes 168 to 231 are the whole 64-byte name field, so no terminator is left in it.
    std::fill(noNul.begin() + 168, noNul.begin() + 232, 'N');
    return {{"new_diver.bin", str(ProfileBytes(fresh))},
            {"campaign.bin", full},
            {"name_without_nul.bin", noNul},
            {"one_byte_short.bin", full.substr(0, 255)}};
}

// The damaged seeds are patched copies of one good file, so each differs from it in a single
// respect.
std::map<std::string, std::string> savedGameSeeds() {
    savedGame g;
    g.profile = campaignProfile();
    g.nLocation = 2;
    g.nCatch[0] = 41;
    g.nCatch[1] = -12;
    for (int i = 0; i < 3; ++i)
        g.nTargetSpecies[i] = g_campaignTargets[2][i];
    g.nBlackouts = 1;
    std::string campaign = str(SerializeSavedGame(g));
    savedGame single = g;
    single.nGameType = 1;
    single.nLocation = 5;
    for (int i = 0; i < 3; ++i)
        single.profile.best[5][i] = 5 + i;
    std::string wrongId = campaign;
    wrongId[0] = 0;
    std::string location6 = campaign;
    // The location is stored at offset 276; 6 is one past the last valid location.
    put32(location6, 276, 6);
    std::string lowest = campaign;
    put32(lowest, 284, INT32_MIN);
    return {{"campaign.mfn", campaign},
            {"single_dive_done.mfn", str(SerializeSavedGame(single))},
            {"wrong_identifier.mfn", wrongId},
            {"cut_short.mfn", campaign.substr(0, 290)},
            {"location_6.mfn", location6},
            {"lowest_catch.mfn", lowest}};
}

std::map<std::string, std::string> controlsSeeds() {
    actionDef t[kActionTableRows];
    // Works on a copy, so the default table itself is not changed.
    std::copy_n(DefaultActionTable(), kActionTableRows, t);
    std::string defaults = str(SerializeControls(t));
    t[0].key = 0x11;
    t[1].key = 0x1F;
    t[10].mode = 0;
    std::string custom = str(SerializeControls(t));
    // Keeps the 20-byte header and 19 rows of 24 bytes, then sets the row count at offset 16 to
    // match, so the file is consistent but short of rows.
    std::string nineteen = custom.substr(0, 20 + 19 * 24);
    put32(nineteen, 16, 19);
    std::string badKey = custom;
    // Offset 124 is the key of row 4.
    put32(badKey, 20 + 24 * 4 + 8, 300);
    std::string wrongId = custom;
    wrongId[1] = 0;
    return {{"defaults.bin", defaults},     {"custom.bin", custom},
            {"nineteen_rows.bin", nineteen}, {"key_300.bin", badKey},
            {"wrong_identifier.bin", wrongId}, {"cut_short.bin", custom.substr(0, 300)}};
}

} // namespace

TEST(ProfileSeedCorpora, AreWhatTheWritersMake) {
    testutil::CheckOrWriteCorpus("fuzz_profile", profileSeeds());
    testutil::CheckOrWriteCorpus("fuzz_savegame", savedGameSeeds());
    testutil::CheckOrWriteCorpus("fuzz_controls", controlsSeeds());
}
