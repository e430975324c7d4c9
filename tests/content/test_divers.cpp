// The divers, the dock and the hanging fish as the game uses them: the swimmer loads in every
// colour the selection offers, its script's prefixes name runs of its frames, its snorkel and
// eye are where the dive needs them; the dock divers stand on the deck the pier puts them on,
// and every pier fish hangs in the pier camera's view from the start of the scene to its end.
#include "files/saved/GameRecords.h"
#include "files/saved/Profile.h"
#include "scene/TextureSubstitution.h"
#include "test_world_support.h"
#include "content/lib/world/Dock.h"
#include "content/lib/world/World.h"

#include <cmath>
#include <cstring>

namespace {

using namespace worldtest;

// The diver script's lines as CDiver reads them: key -> (lower-cased text, the rest).
std::map<std::string, std::pair<std::string, std::string>> ScriptLines(const std::string& name) {
    std::map<std::string, std::pair<std::string, std::string>> lines;
    CFileParser p(name);
    EXPECT_TRUE(p.IsOpen()) << name;
    p.ReadSection();
    for (std::string v = p.ReadValue(); !v.empty(); v = p.ReadValue()) {
        size_t comma = v.find(','), a = v.find('"'), b = v.find('"', a + 1);
        if (comma == std::string::npos || b == std::string::npos) continue;
        lines[v.substr(0, comma)] = {Lower(v.substr(a + 1, b - a - 1)), b + 2 <= v.size() ? v.substr(b + 2) : ""};
    }
    return lines;
}

// A frame run as CDiver finds it: the last name holding the prefix, back over the unbroken run.
std::pair<int, int> FrameRun(const std::vector<std::string>& names, const std::string& prefix) {
    int last = -1;
    for (int i = 0; i < int(names.size()); ++i)
        if (Lower(names[size_t(i)]).find(prefix) != std::string::npos) last = i;
    int first = last;
    while (first > 0 && Lower(names[size_t(first - 1)]).find(prefix) != std::string::npos) --first;
    return {first, last};
}

std::vector<D3DVECTOR> FrameOf(CModel* m, int f) {
    std::vector<D3DVECTOR> v;
    m->GetFrameVertices(f, 0, m->GetVertexCount(), v);
    return v;
}

// Vertex indices of the faces with a texture whose name holds `part`.
std::set<int> VerticesOf(CModel* m, const std::string& part) {
    std::vector<CModel::modelFace> faces;
    m->GetModelFaces(0, m->GetFaceCount(), faces);
    std::set<int> out;
    for (const CModel::modelFace& f : faces)
        if (Lower(m->GetTextureNames()[size_t(f.texture)]).find(part) != std::string::npos)
            for (int k = 0; k < 3; ++k) out.insert(f.vertex[k]);
    return out;
}

} // namespace

TEST(Divers, EveryColourTheSelectionOffersLoads) {
    Game game;
    const struct {
        int32_t* field;
        int count;
    } parts[] = {{&g_profile.nMask, 9}, {&g_profile.nSnorkel, 8}, {&g_profile.nSuit, 8}, {&g_profile.nFins, 8}};
    const auto saved = g_profile;
    for (int female = 0; female < 2; ++female)
        for (const auto& part : parts)
            for (int i = 0; i < part.count; ++i) {
                g_profile = saved;
                g_profile.bFemale = female;
                *part.field = i;
                std::string err;
                // The selection screen's way: ".\" + the name the suit textures give.
                auto m = Game::Load(".\\" + BuildSuitTextures(), err);
                ASSERT_TRUE(m) << female << " colour " << i << ": " << err;
                // Each of the model's suit textures is the chosen colour's file.
                const std::vector<std::string>& names = m->GetTextureNames();
                for (const char* base : {"snork000", "lng_suit000", "med_suit000", "fin000", "mask000"}) {
                    auto it = std::find(names.begin(), names.end(), base);
                    ASSERT_NE(it, names.end()) << base;
                    std::string sub = FindTextureSubstitution(base);
                    EXPECT_EQ(m->GetTexture(int(it - names.begin())), CTextureSurface::FindTexture(sub).texture) << base << " -> " << sub;
                }
            }
    g_profile = saved;
    CModel::ClearTextureSubstitutions();
    // Each variant is a picture of its own: the two ends of every list differ.
    for (const char* base : {"mask", "snork", "lng_suit", "med_suit", "fin"}) {
        std::string a = testutil::readFile(Root().file(std::string("data/") + base + "000.bmp"));
        std::string b = testutil::readFile(Root().file(std::string("data/") + base + "007.bmp"));
        EXPECT_FALSE(a.empty()) << base;
        EXPECT_NE(a, b) << base;
    }
    EXPECT_TRUE(std::filesystem::exists(Root().file("data/mask008.bmp")));
}

TEST(Divers, ScriptsNameRunsOfFramesAndTheEyeIsAtTheMask) {
    Game game;
    for (bool female : {false, true}) {
        SCOPED_TRACE(female);
        auto lines = ScriptLines(female ? "diver\\diverf0.script" : "diver\\diverm0.script");
        std::string err;
        auto model = Game::Load(female ? "f_lngtextures000" : "m_lngtextures000", err);
        ASSERT_TRUE(model) << err;
        CModel* m = model.get();
        const std::vector<std::string>& names = m->GetFrameNames();
        for (const char* key : {"MAPPING", "SWIMMING", "SWIMMING_TO_IDLE", "IDLE", "LOAD", "SWBLACKOUT"}) {
            SCOPED_TRACE(key);
            ASSERT_TRUE(lines.count(key));
            auto [first, last] = FrameRun(names, lines[key].first);
            ASSERT_GE(first, 0) << "no frame holds " << lines[key].first;
            EXPECT_GE(last - first, 1) << "a state needs at least two frames to move";
            // Every frame of the model holds the prefix of one state only.
            int holders = 0;
            for (const std::string& n : names) holders += Lower(n).find(lines[key].first) != std::string::npos;
            EXPECT_EQ(holders, last - first + 1) << "the prefix's frames are not one run";
            // The run moves: its first two frames differ.
            std::vector<D3DVECTOR> a = FrameOf(m, first), b = FrameOf(m, first + 1);
            float moved = 0;
            for (size_t i = 0; i < a.size(); ++i)
                moved = std::max(moved, std::fabs(a[i].x - b[i].x) + std::fabs(a[i].y - b[i].y) + std::fabs(a[i].z - b[i].z));
            EXPECT_GT(moved, 0.02f);
        }
        // The snorkel: the top of its tube is above everything but the kicking fins when swimming
        // and treading water (so the depth reads under water only when the diver is), its
        // lower end sits at the head, above the eye.
        std::set<int> snorkel = VerticesOf(m, "snork");
        ASSERT_FALSE(snorkel.empty());
        std::vector<D3DVECTOR> base;
        m->GetVertices(0, m->GetVertexCount(), base);
        int top = *snorkel.begin(), bottom = top;
        for (int v : snorkel) {
            if (base[size_t(v)].y > base[size_t(top)].y) top = v;
            if (base[size_t(v)].y < base[size_t(bottom)].y) bottom = v;
        }
        for (const char* key : {"SWIMMING", "IDLE"}) {
            auto [first, last] = FrameRun(names, lines[key].first);
            for (int f = first; f <= last; ++f) {
                std::vector<D3DVECTOR> v = FrameOf(m, f);
                std::set<int> drawn = VerticesOf(m, ""), fins = VerticesOf(m, "fin");
                float highest = -1e9f;
                for (int i : drawn)
                    if (!fins.count(i)) highest = std::max(highest, v[size_t(i)].y);
                EXPECT_GT(v[size_t(top)].y, highest - 0.05f) << key << " frame " << f;
                EXPECT_GT(v[size_t(top)].y - v[size_t(bottom)].y, 0.45f) << key << " frame " << f;
            }
        }
        // The weapon line: the spear loads; its rest (the eye) is just in front of the face,
        // under the mask's top and the snorkel's lower end.
        ASSERT_TRUE(lines.count("WEAPON"));
        float f0, x, y, z;
        int i0, i1;
        ASSERT_EQ(std::sscanf(lines["WEAPON"].second.c_str(), "%f, %d, %d, %f, %f, %f", &f0, &i0, &i1, &x, &y, &z), 6);
        EXPECT_TRUE(Game::Load(lines["WEAPON"].first, err)) << err;
        std::set<int> face = VerticesOf(m, "diver_skin"), mask = VerticesOf(m, "mask");
        float faceFront = 1e9f, maskTop = -1e9f, maskLow = 1e9f;
        for (int i : face) faceFront = std::min(faceFront, base[size_t(i)].z);
        for (int i : mask) {
            maskTop = std::max(maskTop, base[size_t(i)].y);
            maskLow = std::min(maskLow, base[size_t(i)].y);
        }
        EXPECT_LT(z, faceFront) << "the eye is ahead of the face";
        EXPECT_GT(z, faceFront - 0.3f) << "and close to it";
        EXPECT_LT(y, maskTop);
        EXPECT_GT(y, maskLow - 0.2f);
        EXPECT_LT(y, base[size_t(bottom)].y);
        EXPECT_NEAR(x, 0, 0.05f);
    }
}

TEST(Divers, DockDiversStandOnTheDeckAndCheer) {
    Game game;
    std::string err;
    auto dock = Game::Load("dock", err);
    ASSERT_TRUE(dock) << err;
    // The deck's height under the diver's place, from the dock's faces as the game places them
    // (box centred on the frame at (0, 10, 20)).
    const D3DVECTOR dockPos{0, 10, 20}, off = dock->GetOffset();
    std::vector<D3DVECTOR> dv;
    std::vector<CModel::modelFace> faces;
    dock->GetVertices(0, dock->GetVertexCount(), dv);
    dock->GetModelFaces(0, dock->GetFaceCount(), faces);
    auto deckAt = [&](float x, float z) {
        float best = -1e9f;
        for (const CModel::modelFace& f : faces) {
            D3DVECTOR p[3];
            for (int k = 0; k < 3; ++k) p[k] = {dv[size_t(f.vertex[k])].x + off.x + dockPos.x, dv[size_t(f.vertex[k])].y + off.y + dockPos.y,
                                                dv[size_t(f.vertex[k])].z + off.z + dockPos.z};
            auto edge = [&](const D3DVECTOR& a, const D3DVECTOR& b) { return (b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x); };
            float e0 = edge(p[0], p[1]), e1 = edge(p[1], p[2]), e2 = edge(p[2], p[0]);
            if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) best = std::max(best, std::max({p[0].y, p[1].y, p[2].y}));
        }
        return best;
    };
    const float deck = deckAt(3.75f, 26.0f);
    EXPECT_GT(deck, 0.5f) << "the deck stands above the water";
    for (bool female : {false, true}) {
        SCOPED_TRACE(female);
        auto m = Game::Load(female ? "f_lngdock0" : "m_lngdock0", err);
        ASSERT_TRUE(m) << err;
        m->SetScale(2.0f); // SetModelScale (2.0) on its frame
        const float posY = female ? 1.3f : 1.75f;
        const D3DVECTOR o = m->GetOffset();
        auto [b0, b1] = FrameRun(m->GetFrameNames(), "breathe");
        auto [w0, w1] = FrameRun(m->GetFrameNames(), "win");
        ASSERT_GE(b0, 0);
        ASSERT_GE(w0, 0);
        EXPECT_GE(b1 - b0, 3);
        EXPECT_GE(w1 - w0, 3);
        std::set<int> drawn = VerticesOf(m.get(), "");
        for (int f : {b0, b1, w0, w1}) {
            std::vector<D3DVECTOR> v = FrameOf(m.get(), f);
            float feet = 1e9f, head = -1e9f;
            for (int i : drawn) {
                feet = std::min(feet, posY + o.y + 2.0f * v[size_t(i)].y);
                head = std::max(head, posY + o.y + 2.0f * v[size_t(i)].y);
            }
            EXPECT_NEAR(feet, deck, 0.08f) << "frame " << f;
            EXPECT_GT(head - feet, female ? 5.0f : 5.4f) << "a grown diver";
            EXPECT_LT(head - feet, 7.5f);
        }
        // Cheering raises the hands above the head (the snorkel aside).
        std::vector<D3DVECTOR> rest = FrameOf(m.get(), b0), cheer = FrameOf(m.get(), w1 - 2);
        float restTop = -1e9f, cheerTop = -1e9f;
        std::set<int> snorkel = VerticesOf(m.get(), "snork");
        for (int i : drawn) {
            if (snorkel.count(i)) continue;
            restTop = std::max(restTop, rest[size_t(i)].y);
            cheerTop = std::max(cheerTop, cheer[size_t(i)].y);
        }
        EXPECT_GT(cheerTop, restTop + 0.2f);
    }
}

TEST(Divers, PierFishHangInTheCamerasViewFromStartToEnd) {
    Game game;
    std::string err;
    // The pier camera looks along +z from (0, 8, -13.6) and closes in on (0, 8, 0) until 5 units
    // away; the view is 30 degrees either side of its axis across and up.
    const float tanHalf = std::tan(0.52359873f);
    for (const speciesInfo& row : g_species) {
        SCOPED_TRACE(row.szName);
        auto m = Game::Load(row.szHangModel, err);
        ASSERT_TRUE(m) << err;
        m->SetScale(row.fScale);
        const D3DVECTOR o = m->GetOffset();
        std::vector<D3DVECTOR> v;
        m->GetVertices(0, m->GetVertexCount(), v);
        std::set<int> fish, rope = VerticesOf(m.get(), "hang_rope");
        for (int i : VerticesOf(m.get(), ""))
            if (!rope.count(i)) fish.insert(i);
        ASSERT_FALSE(rope.empty());
        auto world = [&](int i) {
            return D3DVECTOR{row.x + o.x + row.fScale * v[size_t(i)].x, row.y + o.y + row.fScale * v[size_t(i)].y,
                             row.z + o.z + row.fScale * v[size_t(i)].z};
        };
        float low = 1e9f, high = -1e9f, ropeTop = -1e9f;
        for (int i : fish) {
            D3DVECTOR p = world(i);
            low = std::min(low, p.y);
            high = std::max(high, p.y);
            for (float camZ : {-13.6f, -5.0f}) {
                float d = p.z - camZ;
                ASSERT_GT(d, 1.0f);
                EXPECT_LT(std::fabs(p.x) / d, tanHalf * 0.95f) << "out of the view across, camera at z " << camZ;
                EXPECT_LT(std::fabs(p.y - 8) / d, tanHalf * 0.95f) << "out of the view up or down, camera at z " << camZ;
            }
        }
        for (int i : rope) ropeTop = std::max(ropeTop, world(i).y);
        EXPECT_GT(low, content::world::kDeckTop + 0.5f) << "the head clears the deck";
        EXPECT_NEAR(ropeTop, content::world::kHangBeam, 0.05f) << "the rope reaches the beam";
        EXPECT_GT(high - low, 2.5f);
        // The hang point (the box centre the pier places) is the fish's own middle.
        EXPECT_NEAR((low + high) / 2, row.y, 0.3f);
    }
}
