// The handbook as the game reads it: one section a fish with one description line, page lists
// naming only fish of the database, and a model for every fish.
#include "content/lib/Content.h"
#include "content/lib/handbook/Handbook.h"
#include "content/test_world_support.h"
#include "files/FileParser.h"
#include "files/saved/GameRecords.h"
#include "platform/Text.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// The database as the handbook screen builds it: name -> description.
std::map<std::string, std::string> ReadDatabase(const std::filesystem::path& file) {
    std::map<std::string, std::string> db;
    CFileParser p(file.string());
    EXPECT_TRUE(p.IsOpen()) << p.Error();
    // An empty section name ends the loop, so the map holds the sections read before it. Failures
    // here are EXPECTs, so the caller still gets a map, perhaps a partial one.
    for (std::string name = p.ReadSection(); !name.empty(); name = p.ReadSection()) {
        std::string text = p.ReadValue();
        EXPECT_FALSE(text.empty()) << name;
        EXPECT_LT(text.size(), size_t(CFileParser::kMaxLine)) << name << " is cut into pieces";
        EXPECT_EQ(p.ReadValue(), "") << name << " has more than one line";
        // Keys are lower-cased, so two sections differing only in case collide and emplace reports
        // the second as a duplicate. Lookups must lower-case their names too.
        EXPECT_TRUE(db.emplace(platform::ToLowerAscii(name), text).second) << name << " twice";
    }
    return db;
}

// Reads a page list, which is plain lines with no section to enter first; the first empty result
// ends it.
std::vector<std::string> ReadValues(const std::filesystem::path& file) {
    std::vector<std::string> values;
    CFileParser p(file.string());
    EXPECT_TRUE(p.IsOpen()) << p.Error();
    for (std::string v = p.ReadLine(); !v.empty(); v = p.ReadLine()) values.push_back(v);
    return values;
}

} // namespace

TEST(Handbook, EveryPageNamesAFishOfTheDatabaseWithAModel) {
    testutil::TempDir dir;
    content::Output out(dir.str());
    content::RunGenerators(out, 1, {"handbook"});
    const auto db = ReadDatabase(dir.path() / "MenuData" / "fish.hbk");
    // Stops the test on a short or empty database, since the loop over it below would otherwise
    // pass without checking anything.
    ASSERT_EQ(db.size(), content::handbook::HandbookPages().size());

    // The models come from the shared world root because this run generates only the handbook
    // group into its own folder.
    const auto& fishRoot = worldtest::Root();
    for (const auto& [name, text] : db) {
        (void)text;
        // The database name is already lower-cased, so the folder is scanned with a case-blind
        // comparison; a direct path lookup could miss the file where file names are
        // case-sensitive.
        bool model = false;
        for (auto& e : std::filesystem::directory_iterator(fishRoot.path() / "fish"))
            model = model || platform::EqualsNoCase(e.path().filename().string(), name + ".model");
        EXPECT_TRUE(model) << "no fish\\" << name << ".model";
    }

    std::vector<std::string> titles = {"Game Fish", "Catalina Island", "Coiba Island", "Aliwal Shoal",
                                       "Niihau Island", "Guadalupe Island", "Great Barrier Reef"};
    for (const std::string& title : titles) {
        auto names = ReadValues(dir.path() / "MenuData" / (title + ".hbk"));
        EXPECT_GE(names.size(), 3u) << title;
        for (const std::string& n : names) EXPECT_TRUE(db.count(platform::ToLowerAscii(n))) << title << ": " << n;
    }
    // The game fish page holds exactly the species of the records.
    auto game = ReadValues(dir.path() / "MenuData" / "Game Fish.hbk");
    EXPECT_EQ(game.size(), 13u);
    // The result must be above 0, so a lookup giving 0 counts as a failure.
    for (const std::string& n : game) EXPECT_GT(FindSpecies(n), 0) << n;
}
