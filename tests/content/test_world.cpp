// The generated dive locations as the game reads them: every file a level script, the species
// table and the diver scripts name is there and loads through the game's own readers, the
// fish lines parse as the level parses them, and one seed always gives the same bytes.
#include "files/saved/GameRecords.h"
#include "scene/Terrain.h"
#include "test_world_support.h"
#include "content/lib/world/World.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

namespace {

using namespace worldtest;
using content::world::LocationInfo;
using content::world::Locations;

// One species line of a level script, read as the level reads it: the first quoted text, cut
// after the comma behind its opening quote, the second quoted text the same way, then seven
// numbers taken like atof, each cut after the next comma (missing ones are 0).
struct FishLine {
    std::string name, model;
    double numbers[7] = {0, 0, 0, 0, 0, 0, 0};
};

std::string LTrim(std::string s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

bool ParseFishLine(std::string line, FishLine& out) {
    auto quoted = [&](std::string& text) {
        size_t a = line.find('"');
        if (a == std::string::npos) return false;
        size_t b = line.find('"', a + 1);
        if (b == std::string::npos) return false;
        text = line.substr(a + 1, b - a - 1);
        size_t comma = line.find(',', a + 1);
        line = comma == std::string::npos ? std::string() : LTrim(line.substr(comma + 1));
        return true;
    };
    if (!quoted(out.name) || !quoted(out.model)) return false;
    for (double& n : out.numbers) {
        n = std::atof(line.c_str());
        size_t comma = line.find(',');
        line = comma == std::string::npos ? std::string() : LTrim(line.substr(comma + 1));
    }
    return true;
}

// A feature line as the level reads it.
struct FeatureLine {
    std::string model, texture;
    double scale = 0;
    int first = 0, period = 0;
};

bool ParseFeatureLine(const std::string& line, FeatureLine& out) {
    size_t a = line.find('"'), b = a == std::string::npos ? a : line.find('"', a + 1);
    if (b == std::string::npos || b + 2 > line.size()) return false;
    out.model = line.substr(a + 1, b - a - 1);
    if (std::sscanf(line.c_str() + b + 2, "%lf, %d, %d", &out.scale, &out.first, &out.period) != 3) return false;
    size_t c = line.find('"', b + 2), d = c == std::string::npos ? c : line.find('"', c + 1);
    if (d == std::string::npos) return false;
    out.texture = line.substr(c + 1, d - c - 1);
    return true;
}

std::string LastComponent(const std::string& path) {
    size_t k = path.find_last_of('\\');
    return k == std::string::npos ? path : path.substr(k + 1);
}

} // namespace

TEST(WorldContent, LevelScriptsNameFilesThatLoad) {
    Game game;
    for (const LocationInfo& loc : Locations()) {
        SCOPED_TRACE(loc.name);
        // The game opens "terrain\Cali_level" + ".script" relative to the game root.
        const std::string script = std::string(loc.level) + ".script";
        ASSERT_TRUE(CFileParser(script).IsOpen()) << script;

        // Terrain: surface model, two water textures, terrain model; CTerrain builds from them.
        std::vector<std::string> terrainLines = Section(script, "Terrain");
        ASSERT_EQ(terrainLines.size(), 4u);
        std::unique_ptr<CTerrain> terrain;
        try {
            terrain = std::make_unique<CTerrain>(terrainLines);
        } catch (...) {
            FAIL() << "the terrain does not build";
        }
        CModel* ground = terrain->GetFrame()->GetModel();
        EXPECT_GT(ground->GetFaceCount(), 20000);
        EXPECT_NO_THROW(terrain->GetWaterPlane()->GetFollowFrame()->GetModel());

        // Features: each line scans, its model loads with sway frames, and it grows on a
        // texture the terrain has plenty of faces of.
        std::vector<std::string> features = Section(script, "Feature");
        EXPECT_GE(features.size(), 2u);
        for (const std::string& line : features) {
            FeatureLine f;
            ASSERT_TRUE(ParseFeatureLine(line, f)) << line;
            std::string err;
            auto model = Game::Load(f.model, err);
            ASSERT_TRUE(model) << f.model << ": " << err;
            EXPECT_GE(model->GetFrameCount(), 2) << f.model;
            EXPECT_GT(f.scale, 0);
            EXPECT_GT(f.period, 0);
            const std::vector<std::string>& names = ground->GetTextureNames();
            auto it = std::find_if(names.begin(), names.end(), [&](const std::string& n) { return Lower(n) == Lower(f.texture); });
            ASSERT_NE(it, names.end()) << f.texture;
            std::vector<CModel::modelFace> faces;
            ground->GetModelFaces(0, ground->GetFaceCount(), faces);
            int tex = int(it - names.begin());
            EXPECT_GE(std::count_if(faces.begin(), faces.end(), [&](const CModel::modelFace& mf) { return mf.texture == tex; }), 100)
                << f.texture;
        }
        terrain.reset();

        // AI: the behaviour file loads; every fish line's model loads and its last path
        // component names a type of it.
        std::vector<std::string> ai = Section(script, "AI");
        ASSERT_FALSE(ai.empty());
        CFishAI behaviour;
        {
            platform::Archive ar(platform::fs::HostPath(ai[0]), platform::Archive::load);
            EXPECT_NO_THROW(behaviour.Serialize(ar));
        }
        std::set<int32_t> gameIds;
        for (const char* section : {"Game", "Animating", "predators"}) {
            std::vector<std::string> lines = Section(script, section);
            EXPECT_FALSE(lines.empty()) << section;
            for (const std::string& line : lines) {
                FishLine f;
                ASSERT_TRUE(ParseFishLine(line, f)) << line;
                std::string err;
                auto model = Game::Load(f.model, err);
                ASSERT_TRUE(model) << f.model << ": " << err;
                EXPECT_GE(model->GetFrameCount(), 2) << "no tail beat: " << f.model;
                int type = behaviour.FindInteract(LastComponent(f.model));
                ASSERT_GE(type, 0) << "no behaviour type for " << f.model;
                EXPECT_GT(behaviour.GetInteracts()[size_t(type)].speed, 0) << f.model;
                EXPECT_GT(f.numbers[2], 0) << "animation period of " << line;
                if (std::string(section) == "Game") {
                    int32_t id = FindSpecies(f.name);
                    EXPECT_NE(id, 0) << "the species table does not know " << f.name;
                    gameIds.insert(id);
                }
            }
        }
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_TRUE(gameIds.count(g_campaignTargets[loc.index][slot])) << "target " << g_campaignTargets[loc.index][slot];
        // Only the targets are game fish: a catch of any other species would count for nothing.
        EXPECT_EQ(gameIds.size(), 3u);
    }
}

TEST(WorldContent, SpeciesTableFishLoad) {
    Game game;
    std::string err;
    for (const speciesInfo& row : g_species) {
        SCOPED_TRACE(row.szName);
        // The pier's hanging fish, shown at the table's scale: about the species' own length.
        auto hang = Game::Load(row.szHangModel, err);
        ASSERT_TRUE(hang) << row.szHangModel << ": " << err;
        D3DVECTOR mn, mx;
        hang->SetScale(row.fScale);
        hang->GetBoundingBox(mn, mx);
        EXPECT_GT(mx.y - mn.y, 2.5f) << "hangs head down, its length upright";
        EXPECT_LT(mx.y - mn.y, 16.0f);
        EXPECT_GT(mx.y - mn.y, 2 * (mx.x - mn.x));
        // The handbook's view of it.
        auto book = Game::Load(std::string(".\\fish\\") + row.szName, err);
        ASSERT_TRUE(book) << err;
        book->GetBoundingBox(mn, mx);
        EXPECT_NEAR(mx.z - mn.z, 5.0f, 0.05f);
    }
}

TEST(WorldContent, DiverScriptsNameEveryStateAndTheSpear) {
    Game game;
    for (const char* name : {"diver\\diverm0.script", "diver\\diverf0.script"}) {
        SCOPED_TRACE(name);
        CFileParser p(name);
        ASSERT_TRUE(p.IsOpen());
        ASSERT_FALSE(p.ReadSection().empty());
        std::set<std::string> keys, prefixes;
        for (std::string v = p.ReadValue(); !v.empty(); v = p.ReadValue()) {
            size_t comma = v.find(',');
            ASSERT_NE(comma, std::string::npos) << v;
            std::string key = v.substr(0, comma), rest = LTrim(v.substr(comma + 1));
            size_t a = rest.find('"'), b = rest.find('"', a + 1);
            ASSERT_NE(b, std::string::npos) << v;
            std::string text = Lower(rest.substr(a + 1, b - a - 1));
            keys.insert(key);
            if (key == "WEAPON") {
                float f0, x, y, z;
                int i0, i1;
                EXPECT_EQ(std::sscanf(rest.c_str() + b + 2, "%f, %d, %d, %f, %f, %f", &f0, &i0, &i1, &x, &y, &z), 6) << v;
                std::string err;
                EXPECT_TRUE(Game::Load(text, err)) << text << ": " << err;
                EXPECT_LT(z, 0) << "the spear rests ahead of the diver, who faces -z";
            } else {
                EXPECT_GE(std::atof(rest.c_str() + b + 2), 0) << v;
                prefixes.insert(text);
            }
        }
        EXPECT_EQ(keys, (std::set<std::string>{"MAPPING", "SWIMMING", "SWIMMING_TO_IDLE", "IDLE", "LOAD", "SWBLACKOUT", "WEAPON"}));
        // A frame name holds one prefix only: no prefix may contain another.
        for (const std::string& p1 : prefixes)
            for (const std::string& p2 : prefixes) {
                if (p1 == p2) continue;
                EXPECT_EQ(p1.find(p2), std::string::npos) << p1 << " contains " << p2;
            }
    }
}

TEST(WorldContent, EveryModelAndItsTexturesLoad) {
    Game game;
    int models = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Root().path())) {
        if (e.path().extension() != ".model") continue;
        ++models;
        std::string bytes = testutil::readFile(e.path().string());
        ModelData d;
        ASSERT_EQ(ReadModelFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), d), ModelReadResult::Ok) << e.path();
        EXPECT_TRUE(d.hasAnimation);
        EXPECT_FALSE(d.faces.empty()) << e.path();
        // Through the game: the file manager, the model reader and the texture cache.
        std::string rel = std::filesystem::relative(e.path(), Root().path()).replace_extension("").string();
        std::replace(rel.begin(), rel.end(), '/', '\\');
        std::string err;
        auto m = Game::Load(rel, err);
        ASSERT_TRUE(m) << rel << ": " << err;
        for (int i = 0; i < m->GetTextureCount(); ++i) EXPECT_NE(m->GetTexture(i), nullptr) << rel;
    }
    EXPECT_GT(models, 6 * 2 + 9 + 30);
}

TEST(WorldContent, OneSeedGivesTheSameBytes) {
    testutil::TempDir again, other;
    {
        content::Output out(again.str());
        content::RunGenerators(out, 1, Groups());
    }
    size_t files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Root().path())) {
        if (!e.is_regular_file()) continue;
        ++files;
        auto rel = std::filesystem::relative(e.path(), Root().path());
        ASSERT_TRUE(std::filesystem::exists(again.path() / rel)) << rel;
        EXPECT_TRUE(testutil::readFile(e.path().string()) == testutil::readFile((again.path() / rel).string())) << rel;
    }
    size_t againFiles = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(again.path())) againFiles += e.is_regular_file();
    EXPECT_EQ(files, againFiles);
    // Another seed gives other sea beds.
    content::Output out(other.str());
    content::RunGenerators(out, 2, {"locations"});
    EXPECT_FALSE(testutil::readFile(Root().file("Terrain/cali_terrain.model")) == testutil::readFile(other.file("Terrain/cali_terrain.model")));
}
