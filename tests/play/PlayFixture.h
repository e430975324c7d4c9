// The dive's and the pier's classes over the whole device stack on the headless backend: the
// application started in a game root of its own (placeholder pictures of the right sizes, a box
// model, textures made in memory), with a diver and a level that tests steer and watch.
#pragma once

#include "app/AppMarrowfin.h"
#include "app/GameSection.h"
#include "app/GameState.h"
#include "app/GlobalInfo.h"
#include "app/MainFrame.h"
#include "device/DirectInput.h"
#include "device/GameMusic.h"
#include "device/Surface.h"
#include "device/TextureCache.h"
#include "files/MgrFile.h"
#include "files/saved/Profile.h"
#include "platform/Backend.h"
#include "platform/fs/Settings.h"
#include "platform/gfx/Bmp.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/res/Resources.h"
#include "play/DiveLink.h"
#include "scene/Model.h"
#include "scene/RenderEngine.h"
#include "scene/SceneFixture.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace playtest {

// Steered and read by the input and the display; records what it is asked to do.
struct FakeDiver : IDiveDiver {
    // One entry per request, in the order received. The getters leave no entry, and neither does
    // SetOxygen, which just changes the field.
    std::vector<std::string> calls;
    float oxygen = 1.0f, exertion = 0, depth = 0;
    int clock = 0, compass = 0;
    bool blackedOut = false, spearLoaded = true, landed = false;
    target aimed;
    std::string landedSpecies;
    float landedWeight = 0;

    // Code that looks up the diver through GlobalPtr<IDiveDiver> reaches this object from here on,
    // until the destructor takes it out again.
    FakeDiver() { GlobalPtr<IDiveDiver>::Register(this); }
    ~FakeDiver() override { GlobalPtr<IDiveDiver>::Unregister(this); }

    // %g drops trailing zeros and keeps six significant digits: Turn(0.5) is logged as "Turn 0.5",
    // Thrust(1.0) as "Thrust 1", and the int of Lure(2) arrives as a double and reads "Lure 2".
    // Expected strings in tests have to be written that way.
    void log(const char* what, double v) {
        char s[64];
        std::snprintf(s, sizeof s, "%s %g", what, v);
        calls.push_back(s);
    }
    void Thrust(double d) override { log("Thrust", d); }
    void Turn(double d) override { log("Turn", d); }
    void Pitch(double d) override { log("Pitch", d); }
    void Lure(int kind) override { log("Lure", kind); }
    void Fire() override { calls.push_back("Fire"); }
    void LoadSpear() override { calls.push_back("LoadSpear"); }
    void SurfaceDive() override { calls.push_back("SurfaceDive"); }
    float GetOxygen() const override { return oxygen; }
    void SetOxygen(float o) override { oxygen = o; }
    bool IsBlackedOut() const override { return blackedOut; }
    bool IsSpearLoaded() const override { return spearLoaded; }
    float GetExertion() const override { return exertion; }
    float GetDepth() const override { return depth; }
    int GetDiveClock() const override { return clock; }
    int GetCompassIndex() const override { return compass; }
    bool HasCatch() override { return false; }
    bool CheckFishLost() override { return false; }
    bool FishTaken() override { return false; }
    target TargetUnderCrosshair() override { return aimed; }
    bool IsCatchLanded() override { return landed; }
    // Both outputs are filled even when nothing has landed; the return value alone says whether
    // they count.
    bool GetLandedCatch(std::string& species, float& weight) override {
        species = landedSpecies;
        weight = landedWeight;
        return landed;
    }
};

struct FakeLevel : IDiveLevel {
    std::vector<std::string> calls;
    FakeLevel() { GlobalPtr<IDiveLevel>::Register(this); }
    ~FakeLevel() override { GlobalPtr<IDiveLevel>::Unregister(this); }
    void Load(const std::string& name) override { calls.push_back("Load " + name); }
    void Update() override { calls.push_back("Update"); }
    // Mode 2 goes to 1 and every other mode goes to 2, so a toggle from 0 gives 2. The global is
    // changed as well as logged, because other code reads the view mode from there.
    void ToggleView() override {
        calls.push_back("ToggleView");
        g_nViewMode = g_nViewMode == 2 ? 1 : 2;
    }
    void SetViewMode(int mode) override {
        calls.push_back("SetViewMode " + std::to_string(mode));
        g_nViewMode = mode;
    }
    // The result is 0 whatever the id, so a test learns about sounds from the log and not from the
    // return value.
    int PlaySound(int id, int loop) override {
        calls.push_back("PlaySound " + std::to_string(id) + " " + std::to_string(loop));
        return 0;
    }
};

// The application runs with a section that does nothing, so tests drive the classes themselves.
struct IdleSection : CGameSection {
    // Publishes its kind in g_nSectionState too, so code that tests the global sees the section
    // that was asked for.
    explicit IdleSection(int kind) {
        m_nKind = kind;
        g_nSectionState = kind;
    }
    void RunFrame() override {}
};

// A plain 24-bit BMP of w x h: colour c, and for a strip of frames of width fw, each frame a
// little brighter with a dark bar as tall as its index.
inline void WritePicture(const std::string& path, int w, int h, uint32_t c, int fw = 0) {
    platform::RgbImage img;
    img.width = w;
    img.height = h;
    // Three bytes a pixel with no padding between rows. The cast comes first so that the product
    // is worked out in size_t and not in int.
    img.rgb.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The shift binds tighter than the mask: 0x5A7A90 splits into 90, 122 and 144.
            uint32_t r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
            if (fw > 0) {
                const int frame = x / fw;
                // The bar grows by 10 rows a frame, which lets a picture show which frame was
                // drawn. With h = 98, frame 0 darkens the rows from 91 down and frame 3 those from
                // 61 down; with fw = 86 it covers columns 9 to 77 of the frame.
                if (y > h - 8 - frame * 10 && x % fw > 8 && x % fw < fw - 8) r = g = b = 20;
            }
            // Comes after the bar so that the outline wins where the two meet.
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) r = g = b = 0; // an outline
            uint8_t* p = &img.rgb[(size_t(y) * w + x) * 3];
            p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b);
        }
    std::string error;
    // A failed ASSERT leaves only this function: the test is marked as failed, but the caller
    // carries on with its next picture.
    ASSERT_TRUE(platform::bmp::WriteFile24(path, img, error)) << error;
}

// The fake diver and level are members, so they are registered before SetUp starts the application
// and stay so until after TearDown has ended it.
class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameState();
        ResetProfileState();
        // Settings of its own: a diver another test left in a shared folder would be loaded
        // at start-up and change the dock diver and the suits.
        platform::settings::SetConfigDir(m_dir.file("config"));
        WritePictures();
        auto backend = std::make_unique<platform::HeadlessBackend>();
        // Ownership moves to the platform on the next line; m_backend only borrows the object and
        // must not be used once TearDown has replaced the backend.
        m_backend = backend.get();
        platform::SetBackend(std::move(backend));
        m_backend->OpenWindow("Marrowfin", 640, 480, false);
        // Set before InitInstance, so that a section requested during start-up is already an idle
        // one.
        CMainFrame::SetSectionFactory([](int kind, CMainFrame*) { return new IdleSection(kind); });
        // From here until TearDown, relative file names resolve inside m_dir.
        m_cwd = std::make_unique<testutil::ScopedCwd>(m_dir.path());
        texturecache::Reset();
        texturecache::SetLoader([](const std::string& name) { return scenetest::MakeNamedTexture(name); });
        m_app = std::make_unique<CAppMarrowfin>();
        ASSERT_TRUE(m_app->InitInstance());
        m_app->m_pFrame->m_bActive = 1;
        GlobalPtr<CRenderEngine>::Get()->SelectScene(0);
        // Start-up can touch the game state again, for one through the constructor of IdleSection,
        // so it is reset a second time before the test body.
        ResetGameState();
    }
    // Runs even when SetUp or the test failed, hence the checks for null and Exists. The
    // application goes first, while its backend, working folder and texture loader are still in
    // place.
    void TearDown() override {
        if (m_app) m_app->ExitInstance();
        m_app.reset();
        // These two can outlive the application; deleting them keeps one test's music and file
        // manager from reaching the next.
        if (GlobalPtr<CGameMusic>::Exists()) delete GlobalPtr<CGameMusic>::Get();
        if (GlobalPtr<CMgrFile>::Exists()) delete GlobalPtr<CMgrFile>::Get();
        CMainFrame::SetSectionFactory(nullptr);
        texturecache::SetLoader(nullptr);
        texturecache::Reset();
        m_cwd.reset();
        platform::SetBackend(nullptr);
        platform::settings::SetConfigDir("");
        ResetProfileState();
        ResetGameState();
    }

    void WritePictures() {
        struct pic {
            int id, w, h;
            uint32_t colour;
            int frame;
        } pics[] = {
            {130, 639, 98, 0x5A7A90, 0},   {137, 774, 98, 0xD08040, 86}, {138, 378, 98, 0x40A0E0, 42},
            {13083, 128, 98, 0xE02020, 0}, {139, 128, 98, 0xE0A020, 0},  {140, 128, 98, 0xC020C0, 0},
            {13084, 248, 199, 0x303030, 0}, {145, 16, 16, 0xFFFFFF, 0},  {131, 16, 16, 0x20FF20, 0},
            {132, 16, 16, 0xFFFF20, 0},    {13085, 640, 25, 0xB0C8D8, 0}, {143, 640, 480, 0x102030, 0},
            {147, 640, 98, 0xC8B080, 0},
        };
        // Resource paths may use backslashes, which are ordinary characters in a POSIX file name;
        // without the change parent_path would find no folders to create.
        for (const pic& p : pics) {
            std::string file = platform::res::Resources().BitmapFile(p.id);
            for (char& ch : file)
                if (ch == '\\') ch = '/';
            std::filesystem::create_directories(m_dir.path() / std::filesystem::path(file).parent_path());
            WritePicture(m_dir.file(file), p.w, p.h, p.colour, p.frame);
        }
        // The gun: magenta round a dark barrel.
        platform::RgbImage gun;
        gun.width = 248, gun.height = 199;
        gun.rgb.resize(248 * 199 * 3);
        for (int y = 0; y < 199; ++y)
            for (int x = 0; x < 248; ++x) {
                // A diagonal band: at y = 100 it covers x from 101 to 159.
                const bool barrel = x + y > 200 && x + y < 260;
                uint8_t* px = &gun.rgb[(size_t(y) * 248 + x) * 3];
                px[0] = barrel ? 40 : 255, px[1] = barrel ? 40 : 0, px[2] = barrel ? 50 : 255;
            }
        std::string error;
        platform::bmp::WriteFile24(m_dir.file("data/bitmaps/SpearGun.bmp"), gun, error);
        // A box for the 3-D view.
        std::filesystem::create_directories(m_dir.path() / "data");
        // BoxData takes half sizes, so this box measures 2 x 1 x 4.
        scenetest::WriteModel(m_dir.file("data/box.model"),
                              scenetest::BoxData(1, 0.5f, 2, {"rgbF08020", "rgbF0A040", "rgbE07010", "rgbF09030",
                                                              "rgbD06010", "rgbF0B050"},
                                                 true));
    }

    CSurface* primary() const { return GlobalPtr<CGlobalInfo>::Get()->GetPrimary(); }
    CDirectInput* input() const { return GlobalPtr<CDirectInput>::Get(); }
    // The action sets of the frames to come, played back one per Poll.
    void PlayActions(const std::vector<uint64_t>& frames) {
        // The file is a 16-byte id followed by eight bytes a frame, lowest byte first: Bit(9) is
        // written as 0, 2 and six zeros.
        std::ofstream out(m_dir.file("actions.qdr"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(g_demoFileId), 16);
        for (uint64_t a : frames)
            for (int i = 0; i < 8; ++i) out.put(char(a >> (8 * i) & 255));
        // Closed before playback starts, so that buffered bytes are on disk when the file is read.
        // The name below is relative and is found through m_cwd.
        out.close();
        input()->SetDemoMode(2, "actions.qdr");
    }
    // The front buffer, as presented.
    const uint16_t* Front() const { return static_cast<const uint16_t*>(primary()->GetFront()->Pixels()); }
    // Counted in pixels, not bytes: pixel (x, y) is Front()[y * FrontPitch() + x]. The pitch may
    // exceed the visible width.
    int FrontPitch() const { return int(primary()->GetFront()->PitchPixels()); }

    // Declared first and so destroyed last, after everything that may still use the folder.
    testutil::TempDir m_dir;
    std::unique_ptr<testutil::ScopedCwd> m_cwd;
    platform::HeadlessBackend* m_backend = nullptr;
    std::unique_ptr<CAppMarrowfin> m_app;
    FakeDiver m_diver;
    FakeLevel m_level;
};

// The cast allows bits up to 63; a plain int 1 could not be shifted that far. Join several with |
// to make one frame for PlayActions.
inline uint64_t Bit(int b) { return uint64_t(1) << b; }

} // namespace playtest
