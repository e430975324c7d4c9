/*
 * Tests diver profiles, which are stored as 256-byte binary values under the diver's name in the
 * "Divers" section of the settings store; the entry with the empty name holds the current diver.
 * The usual path is CreateDiver, ReadProfile into g_profile, changes made there or through
 * g_nBest, WriteProfile to store them, and SelectDiver to make the diver current. Saved games and
 * controls go to a folder for that diver below "save", so a diver is selected before they are
 * written. The fixture resets the global state, and several tests reset it again midway to act as
 * a second run of the game.
 */
#include "test_profile_fixture.h"

#include "scene/Model.h"

#include <cstring>

namespace st = platform::settings;

namespace {

using ProfileTest = ProfileTestBase;

// Puts four bytes together, lowest first. The top byte is widened as unsigned, since shifting a
// value of 128 or more by 24 would not fit a signed int.
int32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                (static_cast<uint32_t>(b[at + 3]) << 24));
}

// A profile with a different value in every field.
diverProfile everyFieldSet() {
    diverProfile p;
    for (int i = 0; i < 16; ++i)
        p.signature[i] = static_cast<uint8_t>(0xA0 + i);
    p.nFirstOpenLocation = 3;
    for (int l = 0; l < 6; ++l)
        for (int i = 0; i < 3; ++i) {
            // Best results run from 1000 to 1052 and targets from -1 to -18, so a swapped index or
            // a mix-up of the two arrays shows in the bytes.
            p.best[l][i] = 1000 + l * 10 + i;
            p.targets[l][i] = -(l * 3 + i + 1);
        }
    p.reserved = 0x11223344;
    p.SetName("Ann Diver");
    p.bFemale = 1;
    p.nSkill = 2;
    p.nSuit = 5;
    p.nFins = 6;
    p.nSnorkel = 7;
    p.nMask = 0x7FFFFFFF;
    return p;
}

// Goes to the store directly, past ReadProfile, so tests can see the raw bytes. The lookup's
// result is not passed on, so callers check the size.
std::vector<uint8_t> storedProfile(const std::string& name) {
    std::vector<uint8_t> bytes;
    st::GetProfileBinary("Divers", name, bytes);
    return bytes;
}

} // namespace

// Pins the stored layout: 16 signature bytes, the first open location at 16, best at 20, targets
// at 92, a reserved number at 164, 64 name bytes at 168 and six numbers from 232 to 255. Moving a
// field would make existing profiles unreadable.
TEST_F(ProfileTest, BytesSitAtTheirOffsetsAndReadBack) {
    diverProfile p = everyFieldSet();
    std::vector<uint8_t> b = ProfileBytes(p);
    ASSERT_EQ(b.size(), 256u);
    EXPECT_EQ(b[0], 0xA0);
    EXPECT_EQ(b[15], 0xAF);
    EXPECT_EQ(le32(b, 16), 3);
    EXPECT_EQ(le32(b, 20), 1000);               // best[0][0]
    // Both arrays are stored location by location with three entries each, so best[5][2] is entry
    // 17, at 20 + 68 = 88.
    EXPECT_EQ(le32(b, 20 + 4 * (3 * 5 + 2)), 1052); // best[5][2]
    EXPECT_EQ(le32(b, 92), -1);                 // targets[0][0]
    EXPECT_EQ(le32(b, 92 + 4 * 17), -18);       // targets[5][2]
    EXPECT_EQ(le32(b, 164), 0x11223344);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[168])), "Ann Diver");
    EXPECT_EQ(le32(b, 232), 1);
    EXPECT_EQ(le32(b, 236), 2);
    EXPECT_EQ(le32(b, 240), 5);
    EXPECT_EQ(le32(b, 244), 6);
    EXPECT_EQ(le32(b, 248), 7);
    EXPECT_EQ(le32(b, 252), 0x7FFFFFFF);

    diverProfile back;
    ASSERT_TRUE(ParseProfile(bytesOf(b), back));
    EXPECT_EQ(ProfileBytes(back), b);
    EXPECT_EQ(back.Name(), "Ann Diver");

    // Only exactly 256 bytes are a profile.
    for (size_t size : {0u, 255u, 257u}) {
        std::string s(size, '\x7F');
        EXPECT_FALSE(ParseProfile(s, back)) << size;
        // back still holds the full profile when the loop begins, so this shows that a failed
        // parse clears its output and does not leave old values.
        EXPECT_EQ(ProfileBytes(back), ProfileBytes(diverProfile{})) << size;
    }
    // A name field without its NUL is cut at 63 characters.
    std::string raw = bytesOf(b);
    // Fills all 64 name bytes; the last one is given up for the terminator, which leaves 63.
    std::memset(&raw[168], 'x', 64);
    ASSERT_TRUE(ParseProfile(raw, back));
    EXPECT_EQ(back.Name(), std::string(63, 'x'));
}

TEST_F(ProfileTest, NewDiverReadsBackWithOnlySexAndSkillSet) {
    // The sex argument and the stored flag run opposite ways: 0 makes bFemale 1, and 1 makes it 0.
    // The skill is stored as given.
    struct Case {
        const char* name;
        int sex, skill;
        int32_t female;
    } cases[] = {{"Hard Woman", 0, 0, 1}, {"Easy Man", 1, 2, 0}, {"Medium Man", 1, 1, 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(CreateDiver(c.name, c.sex, c.skill)) << c.name;
        std::vector<uint8_t> stored = storedProfile(c.name);
        ASSERT_EQ(stored.size(), 256u) << c.name;
        diverProfile expected;
        expected.bFemale = c.female;
        expected.nSkill = c.skill;
        // expected has no name, so a new diver's name exists only as the key in the store and not
        // inside the profile.
        EXPECT_EQ(stored, ProfileBytes(expected)) << c.name;
        EXPECT_EQ(ProfileBytes(ReadProfile(c.name)), ProfileBytes(expected)) << c.name;
    }
    EXPECT_EQ(divers(), (std::vector<std::string>{"Hard Woman", "Easy Man", "Medium Man"}));
}

// Both the type and the exact size of a value count. Text of the right length is rejected as much
// as binary data one byte short or long.
TEST_F(ProfileTest, AnythingButA256ByteBinaryValueReadsAsAZeroProfile) {
    const std::vector<uint8_t> zero = ProfileBytes(diverProfile{});
    std::string full = bytesOf(ProfileBytes(everyFieldSet()));
    st::WriteProfileBinary("Divers", "Short", full.data(), 255);
    st::WriteProfileBinary("Divers", "Long", (full + "x").data(), 257);
    st::WriteProfileString("Divers", "Text", full);
    st::WriteProfileInt("Divers", "Number", 7);
    st::WriteProfileBinary("Divers", "Good", full.data(), 256);
    for (const char* name : {"", "Missing", "Short", "Long", "Text", "Number"})
        EXPECT_EQ(ProfileBytes(ReadProfile(name)), zero) << name;
    // The profile was stored as "Good": names are looked up without regard to case.
    EXPECT_EQ(bytesOf(ProfileBytes(ReadProfile("good"))), full);
}

TEST_F(ProfileTest, ListDiversKeepsStoreOrderAndSkipsWhatNoDiverCanBe) {
    ASSERT_TRUE(CreateDiver("Zed", 1, 1));
    // Writes the entry with the empty name into the same section, which the list then has to skip.
    SelectDiver("Zed");
    std::string tooLong(80, 'L');
    uint8_t zero[256] = {};
    // Written straight to the store because CreateDiver refuses 80 characters; 79 is the longest
    // name it takes.
    st::WriteProfileBinary("Divers", tooLong, zero, sizeof zero);
    ASSERT_TRUE(CreateDiver("Amy", 0, 1));
    ASSERT_TRUE(CreateDiver(std::string(79, 'm'), 0, 1));
    // The current diver's entry is not a diver; a name too long for the list does not hide
    // the divers after it.
    EXPECT_EQ(divers(), (std::vector<std::string>{"Zed", "Amy", std::string(79, 'm')}));
}

TEST_F(ProfileTest, SelectDiverMakesTheDiverCurrentEverywhere) {
    ASSERT_TRUE(CreateDiver("Ann", 0, 1));
    g_profile = ReadProfile("Ann");
    // The profile just read has no name inside, so the name expected below is put there by
    // SelectDiver.
    SelectDiver("Ann");
    EXPECT_EQ(GetCurrentDiver(), "Ann");
    EXPECT_EQ(g_profile.Name(), "Ann");
    // The current diver is stored as text under the empty name.
    EXPECT_EQ(st::GetProfileString("Divers", ""), "Ann");
    // A later run finds the same diver in the store.
    ResetProfileState();
    EXPECT_EQ(GetCurrentDiver(), "Ann");
}

// The name has two limits: the store, the list and the folder carry all 70 characters, while the
// profile's own field holds 63. Code that needs the diver's key or folder must not take it from
// the profile.
TEST_F(ProfileTest, SeventyCharacterNameIsWholeInStoreAndFolderAndCutInTheProfile) {
    const std::string name =
        "Bartholomew Alexander Fitzgerald-Montgomery of the Deep Blue Sea 1234";
    // Guards the literal's length, on which the 70 characters below depend.
    ASSERT_EQ(name.size(), 69u);
    const std::string seventy = name + "5";
    ASSERT_TRUE(CreateDiver(seventy, 1, 1));
    SelectDiver(seventy);
    EXPECT_EQ(divers(), std::vector<std::string>{seventy});
    EXPECT_EQ(st::GetProfileString("Divers", ""), seventy);
    EXPECT_EQ(g_profile.Name(), seventy.substr(0, 63));
    // A record names its holder as the profile does.
    InstallProfileHooks();
    // MakeRecord asks the holder source that InstallProfileHooks has set, and that source answers
    // with the profile's cut name.
    EXPECT_EQ(MakeRecord(10, 40).strHolder, seventy.substr(0, 63));
    ASSERT_TRUE(SaveGame("trip.mfn"));
    EXPECT_TRUE(std::filesystem::is_regular_file(rootFile("save/" + seventy + "/trip.mfn")));
    // The profile written for the diver is found again by its whole name.
    ASSERT_TRUE(WriteProfile(seventy));
    EXPECT_EQ(ReadProfile(seventy).Name(), seventy.substr(0, 63));
}

TEST_F(ProfileTest, WriteProfileStoresTheCurrentProfileUnderItsName) {
    ASSERT_TRUE(CreateDiver("Ann", 0, 1));
    ASSERT_TRUE(CreateDiver("Bob", 1, 1));
    // As the diver selection does: the profile read, equipment chosen, "OK".
    g_profile = ReadProfile("Bob");
    g_profile.nSuit = 3;
    // g_nBest is the best array of g_profile, so this result is stored along with the suit.
    g_nBest[2][1] = 44;
    ASSERT_TRUE(WriteProfile("Bob"));
    SelectDiver("Bob");
    // The main menu then reads it back by the profile's name.
    g_profile = ReadProfile(g_profile.Name());
    // CreateDiver stored no name inside the profile, but after WriteProfile and SelectDiver the
    // one read back carries it.
    EXPECT_EQ(g_profile.Name(), "Bob");
    EXPECT_EQ(g_profile.nSuit, 3);
    EXPECT_EQ(g_profile.best[2][1], 44);
    EXPECT_EQ(ReadProfile("Ann").nSuit, 0);
    // The empty name is the current diver's entry and is never overwritten by a profile.
    EXPECT_FALSE(WriteProfile(""));
    EXPECT_EQ(st::GetProfileString("Divers", ""), "Bob");
}

TEST_F(ProfileTest, CreateDiverRefusesNamesNoDiverMayHaveAndNeverOverwrites) {
    ASSERT_TRUE(CreateDiver("Ann", 0, 0));
    g_profile = ReadProfile("Ann");
    g_nBest[0][0] = 12;
    // Gives Ann a stored result, so an overwrite by the refused "ANN" below would be noticed.
    ASSERT_TRUE(WriteProfile("Ann"));
    // Names that differ only in case count as the same diver.
    EXPECT_FALSE(CreateDiver("ANN", 1, 2));
    EXPECT_EQ(ReadProfile("Ann").best[0][0], 12);

    // Refused are the empty name, 80 characters and control characters, DEL included. The string
    // with a zero byte needs its length of 10, or it would end after "nul".
    const std::string refused[] = {"", std::string(80, 'x'), "tab\there", "new\nline",
                                   std::string("nul\0inside", 10), "del\x7F"};
    for (const std::string& name : refused)
        EXPECT_FALSE(CreateDiver(name, 0, 1)) << name;
    EXPECT_EQ(divers(), std::vector<std::string>{"Ann"});
    // What the menus can type is kept as typed.
    for (const char* name : {"O'Neil, Jr.", "R\xC3\xA9my", "100% diver", "a*b?c\"<>|", "  spaced  "})
        EXPECT_TRUE(CreateDiver(name, 0, 1)) << name;
    // Five typed names and Ann.
    EXPECT_EQ(divers().size(), 6u);
}

TEST_F(ProfileTest, DeleteDiverRemovesOnlyTheProfile) {
    ASSERT_TRUE(CreateDiver("Ann", 0, 1));
    SelectDiver("Ann");
    ASSERT_TRUE(SaveGame("keep.mfn"));
    DeleteDiver("Ann");
    DeleteDiver(""); // not a diver: the current diver's entry stays
    EXPECT_TRUE(divers().empty());
    // Deleting the diver leaves the current-diver entry as it was, so that entry can name a diver
    // who has no profile any more.
    EXPECT_EQ(st::GetProfileString("Divers", ""), "Ann");
    EXPECT_TRUE(std::filesystem::is_regular_file(rootFile("save/Ann/keep.mfn")));
}

TEST_F(ProfileTest, ResetCampaignClearsTheCampaignAndKeepsTheDiver) {
    g_profile = everyFieldSet();
    g_nLocation = 4;
    g_nGameType = 1;
    g_nCatch[1] = -30;
    g_nTargetSpecies[2] = 9;
    g_nBlackouts = 2;
    ResetCampaign();
    std::vector<uint8_t> b = ProfileBytes(g_profile), before = ProfileBytes(everyFieldSet());
    // The first 168 bytes are everything before the name: signature, first open location, best
    // results, targets and the reserved number. Name, sex, skill and equipment follow and must
    // survive.
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 168), std::vector<uint8_t>(168, 0));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 168, b.end()),
              std::vector<uint8_t>(before.begin() + 168, before.end()));
    EXPECT_EQ(g_nLocation, 0);
    EXPECT_EQ(g_nGameType, 0);
    EXPECT_EQ(g_nCatch[1], 0);
    EXPECT_EQ(g_nTargetSpecies[2], 0);
    EXPECT_EQ(g_nBlackouts, 0);
    EXPECT_EQ(g_bDiscardDive, 1);
}

TEST_F(ProfileTest, NewGameFindsTheFirstOpenLocation) {
    // A location is complete when its three results are set, so the expected value is complete / 3
    // rounded down: 14 gives 4. With all 18 set it is 6, one past the last location.
    struct Case {
        int complete; // entries of best set, location-major
        int32_t expected;
    } cases[] = {{0, 0}, {2, 0}, {3, 1}, {12, 4}, {14, 4}, {17, 5}, {18, 6}};
    for (const Case& c : cases) {
        g_profile = diverProfile{};
        for (int k = 0; k < c.complete; ++k)
            g_nBest[k / 3][k % 3] = 10 + k;
        // Leftovers from an earlier game are planted first, so that the checks show NewGame
        // clearing them.
        g_nLocation = 3;
        g_nCatch[0] = 5;
        g_nTargetSpecies[0] = 7;
        g_nBlackouts = 1;
        g_bDiscardDive = 0;
        NewGame(1);
        EXPECT_EQ(g_profile.nFirstOpenLocation, c.expected) << c.complete;
        EXPECT_EQ(g_nGameType, 1);
        EXPECT_EQ(g_nLocation, 0);
        EXPECT_EQ(g_nCatch[0] + g_nTargetSpecies[0] + g_nBlackouts, 0);
        EXPECT_EQ(g_bDiscardDive, 1);
    }
    // A hole before a complete location counts.
    g_profile = diverProfile{};
    for (int k = 0; k < 18; ++k)
        g_nBest[k / 3][k % 3] = 1;
    // Location 1 now lacks a result although 2 to 5 are full. The search stops at the first
    // incomplete location and gives 1.
    g_nBest[1][2] = 0;
    NewGame(0);
    EXPECT_EQ(g_profile.nFirstOpenLocation, 1);
}

TEST_F(ProfileTest, BestResultsAreTheProfilesOwn) {
    // The addresses are compared because g_nBest must be the same storage and not a copy;
    // otherwise results could change without reaching the saved profile.
    EXPECT_EQ(&g_nBest[0][0], &g_profile.best[0][0]);
    EXPECT_EQ(&g_nBest[5][2], &g_profile.best[5][2]);
    diverProfile p;
    p.best[3][1] = 77;
    // Assigning a whole profile copies into the same object, so g_nBest shows the new values at
    // once.
    g_profile = p;
    EXPECT_EQ(g_nBest[3][1], 77);
    g_nBest[0][2] = 5;
    EXPECT_EQ(ProfileBytes(g_profile)[20 + 8], 5);
}

TEST_F(ProfileTest, SuitTexturesFollowTheProfile) {
    g_profile.bFemale = 1;
    g_profile.nSnorkel = 2;
    g_profile.nSuit = 7;
    g_profile.nFins = 12;
    g_profile.nMask = 4;
    // The return value depends on the sex, while the equipment goes into the substitution table as
    // a three-digit number. One suit number sets both the long and the medium suit.
    EXPECT_EQ(BuildSuitTextures(), "f_lngtextures000");
    EXPECT_EQ(FindTextureSubstitution("snork000"), "snork002");
    EXPECT_EQ(FindTextureSubstitution("lng_suit000"), "lng_suit007");
    EXPECT_EQ(FindTextureSubstitution("med_suit000"), "med_suit007");
    EXPECT_EQ(FindTextureSubstitution("fin000"), "fin012");
    EXPECT_EQ(FindTextureSubstitution("mask000"), "mask004");

    // A new choice replaces the old one; a damaged index gives the default texture.
    g_profile.bFemale = 0;
    // Only 0 to 999 fit the three digits. -3 and 1000 fall back on 000, and 999 is the highest
    // that is still used.
    g_profile.nMask = -3;
    g_profile.nSuit = 1000;
    g_profile.nFins = 999;
    EXPECT_EQ(BuildSuitTextures(), "m_lngtextures000");
    EXPECT_EQ(FindTextureSubstitution("mask000"), "mask000");
    EXPECT_EQ(FindTextureSubstitution("lng_suit000"), "lng_suit000");
    EXPECT_EQ(FindTextureSubstitution("fin000"), "fin999");
}

// Has no fixture, so it clears the shared table itself. A name without an entry comes back
// unchanged, and case and file extension count as part of the name.
TEST(TextureSubstitution, ExactNamesOnly) {
    ClearTextureSubstitutions();
    SetTextureSubstitution("mask000", "mask004");
    EXPECT_EQ(FindTextureSubstitution("mask000"), "mask004");
    EXPECT_EQ(FindTextureSubstitution("MASK000"), "MASK000");
    EXPECT_EQ(FindTextureSubstitution("mask000.bmp"), "mask000.bmp");
    EXPECT_EQ(FindTextureSubstitution(""), "");
    SetTextureSubstitution("mask000", "mask001");
    EXPECT_EQ(FindTextureSubstitution("mask000"), "mask001");
    ClearTextureSubstitutions();
    EXPECT_EQ(FindTextureSubstitution("mask000"), "mask000");
    // The models' map is this one.
    CModel::SetTextureSubstitution("fin000", "fin003");
    EXPECT_EQ(FindTextureSubstitution("fin000"), "fin003");
    CModel::ClearTextureSubstitutions();
    EXPECT_EQ(FindTextureSubstitution("fin000"), "fin000");
}

// Uses names that would climb out of the folder, name a drive or start at the root if they were
// taken as paths. Each must become one plain folder name.
TEST_F(ProfileTest, HostileDiverNamesStayInsideTheSaveFolder) {
    const std::string names[] = {"..",    ".",      "a/b",    "..\\x",  "c:\\x", "../../etc",
                                 "\\abs", "/abs",   "x:",     "a\\..\\..\\b", "%2E%2E", "..."};
    // Uses weakly_canonical because the folder does not exist yet.
    std::filesystem::path save = std::filesystem::weakly_canonical(root.path() / "save");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(CreateDiver(name, 0, 1));
        SelectDiver(name);
        std::string folder = DiverFolderName(name);
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(folder.find_first_of("/\\:"), std::string::npos);
        EXPECT_NE(folder[0], '.');
        ASSERT_TRUE(SaveGame("game.mfn"));
        ASSERT_TRUE(SaveControls());
        // Both files sit in one folder directly below "save".
        std::filesystem::path host = std::filesystem::weakly_canonical(
            std::filesystem::path(platform::fs::HostPath(DiverFolder() + "\\game.mfn")));
        // Two steps up from the file must be "save" itself, which rules out both escaping and
        // nesting deeper.
        EXPECT_EQ(host.parent_path().parent_path(), save);
        EXPECT_TRUE(std::filesystem::is_regular_file(host));
        // The diver keeps the name as typed.
        EXPECT_EQ(g_profile.Name(), name);
        EXPECT_EQ(savedGames(), std::vector<std::string>{"game"});
    }
    // Every diver has a folder of its own, and nothing was written anywhere else.
    std::vector<std::string> files = filesUnderRoot();
    // Each diver leaves a saved game and a controls file. If two names shared a folder, files
    // would replace one another and the count would fall below 24.
    EXPECT_EQ(files.size(), 2 * std::size(names));
    for (const std::string& f : files) {
        EXPECT_EQ(f.rfind("save/", 0), 0u) << f;
        // Two slashes make exactly save/folder/file.
        EXPECT_EQ(std::count(f.begin(), f.end(), '/'), 2) << f;
    }
    std::vector<std::string> expected(std::begin(names), std::end(names));
    EXPECT_EQ(divers(), expected);
}

// Escaping must be reversible, so that different names stay different and a listed file can be
// shown under its real name.
TEST_F(ProfileTest, SafeFileNamesDecodeToWhatWasGiven) {
    for (const char* name : {"plain", "a/b", "..", ".hidden", "100%", "c:\\x", "tab\there", "R\xC3\xA9my"}) {
        std::string safe = SafeFileName(name);
        ASSERT_FALSE(safe.empty()) << name;
        EXPECT_EQ(UnsafeFileName(safe), name);
    }
    EXPECT_EQ(SafeFileName("plain name.mfn"), "plain name.mfn");
    // Only the leading dot is escaped, which is enough to stop the name from meaning a parent
    // folder.
    EXPECT_EQ(SafeFileName(".."), "%2E.");
    // The percent sign is escaped too; otherwise a typed "%2E" could not be told from an escaped
    // dot.
    EXPECT_EQ(SafeFileName("a/b\\c:d%"), "a%2Fb%5Cc%3Ad%25");
    EXPECT_EQ(SafeFileName(""), "");
    EXPECT_EQ(SafeFileName(std::string(255, 'a')), std::string(255, 'a'));
    // The limit of 255 bytes applies to the escaped name, and the result for a longer one is
    // empty, not cut.
    EXPECT_EQ(SafeFileName(std::string(256, 'a')), "");
    EXPECT_EQ(SafeFileName(std::string(100, '/')), ""); // 300 bytes once escaped
    EXPECT_EQ(UnsafeFileName("50%"), "50%");
    // Sequences that are no complete hex escape are left as they are.
    EXPECT_EQ(UnsafeFileName("%zz%4"), "%zz%4");
}

TEST_F(ProfileTest, RecordsGetTheDiversNameAndTheCampaignTargetsGoToTheProfile) {
    // Connects the record code to the profile: holder names are read from it and campaign targets
    // are written into it.
    InstallProfileHooks();
    ASSERT_TRUE(CreateDiver("Ann", 0, 1));
    SelectDiver("Ann");
    g_nLocation = 2;
    EXPECT_EQ(MakeRecord(10, 40).strHolder, "Ann");
    SetCampaignTargets();
    for (int l = 0; l < 6; ++l)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(g_profile.targets[l][i], g_campaignTargets[l][i]);
    EXPECT_EQ(g_nTargetSpecies[0], 2);
    // The targets are saved with the profile.
    EXPECT_EQ(le32(ProfileBytes(g_profile), 92 + 4 * 6), 2);
}

TEST_F(ProfileTest, StartUpLoadsTheCurrentDiver) {
    ASSERT_TRUE(CreateDiver("Ann", 0, 1));
    g_profile = ReadProfile("Ann");
    g_profile.nMask = 3;
    ASSERT_TRUE(WriteProfile("Ann"));
    // Has to come before SaveControls, which writes into the current diver's folder.
    SelectDiver("Ann");
    g_actionTable[0].key = 0x10;
    ASSERT_TRUE(SaveControls());
    // A new run.
    resetAll();
    LoadDiverProfiles();
    EXPECT_EQ(g_profile.nMask, 3);
    EXPECT_EQ(g_profile.Name(), "Ann");
    EXPECT_EQ(g_actionTable[0].key, 0x10);
    // No hook was installed by this test, so the holder's name shows that LoadDiverProfiles
    // connects the records as well.
    EXPECT_EQ(MakeRecord(1, 30).strHolder, "Ann");
}
