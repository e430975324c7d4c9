// The display: start-up of the display object, the primary chain and its fallbacks, flips
// that reach the backend, the Z buffer, bitmaps by id, screenshots and the --shot picture.
#include "device/test_display_fixture.h"

#include "device/ImageFiles.h"
#include "device/ScreenShot.h"
#include "platform/gfx/Bmp.h"
#include "platform/gfx/Png.h"
#include "platform/res/Resources.h"
#include "support/TestUtil.h"

#include <filesystem>

using platform::gfx::Guid;
using platform::gfx::Surface;

namespace {

// A bitmap file on disk: w x h, pixel (x, y) = colour fn(x, y).
template <class Fn> void WriteBitmap(const std::string& hostPath, int w, int h, Fn fn) {
    platform::RgbImage img;
    img.width = w;
    img.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF c = fn(x, y);
            img.rgb.push_back(uint8_t(GetRValue(c)));
            img.rgb.push_back(uint8_t(GetGValue(c)));
            img.rgb.push_back(uint8_t(GetBValue(c)));
        }
    std::string error;
    ASSERT_TRUE(platform::bmp::WriteFile24(hostPath, img, error)) << error;
}

} // namespace

using DisplayStartTest = DisplayTest;

TEST_F(DisplayStartTest, DisplayObjectModeAndDevice) {
    EXPECT_EQ(GlobalPtr<CDirectDraw>::Get(), m_dd.get());
    EXPECT_EQ(m_dd->m_bPrimaryDriver, 1);
    EXPECT_EQ(m_dd->GetDD4()->CooperativeLevel(), DDSCL_NORMAL);
    EXPECT_EQ(m_dd->SetMode(nullptr, 640, 480, 16), DD_OK);
    EXPECT_EQ(m_dd->m_bModeSet, 1);
    EXPECT_EQ(m_dd->GetDD4()->CooperativeLevel(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE);
    EXPECT_EQ(m_dd->GetDD4()->ModeWidth(), 640u);
    // Only 16 bits per pixel.
    CDirectDraw* dd = m_dd.get();
    dd->m_bModeSet = 0;
    EXPECT_TRUE(FAILED(dd->SetMode(nullptr, 640, 480, 32)));
    EXPECT_EQ(dd->m_bModeSet, 0);
    // The hardware device is preferred over the software one.
    EXPECT_EQ(m_dd->Find3DDevice(), platform::gfx::kHalDeviceGuid);
    // More than 8 MiB of video memory by default: the services owner asks for two back buffers.
    DWORD total = 0;
    m_dd->GetDD4()->GetAvailableVidMem(nullptr, &total, nullptr);
    EXPECT_GT(total, 0x800000u);

    m_dd.reset();
    EXPECT_FALSE(GlobalPtr<CDirectDraw>::Exists());
    CSurface s;
    EXPECT_THROW(s.CreateOffscreen(4, 4, 0, 0), GlobalPtr<CDirectDraw>::error);
}

TEST_F(DisplayStartTest, ConfiguredDriverChoice) {
    m_dd.reset();
    auto setScreen = [](std::vector<uint8_t> v) {
        ASSERT_TRUE(platform::settings::WriteProfileBinary("Options", "Screen", v.data(), v.size()));
    };
    // An all-zero value is no choice.
    setScreen(std::vector<uint8_t>(20, 0));
    {
        CDirectDraw dd;
        EXPECT_EQ(dd.m_bPrimaryDriver, 1);
    }
    // The display's own driver by its id: used, and it is not the default one.
    const Guid& g = platform::gfx::kDisplayDriverGuid;
    std::vector<uint8_t> id = {uint8_t(g.data1),       uint8_t(g.data1 >> 8), uint8_t(g.data1 >> 16),
                               uint8_t(g.data1 >> 24), uint8_t(g.data2),      uint8_t(g.data2 >> 8),
                               uint8_t(g.data3),       uint8_t(g.data3 >> 8)};
    id.insert(id.end(), g.data4, g.data4 + 8);
    setScreen(id);
    {
        CDirectDraw dd;
        EXPECT_EQ(dd.m_bPrimaryDriver, 0);
        CSurface primary;
        ASSERT_EQ(primary.CreatePrimary(1), 1);
        primary.GetBack()->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, 0x4444);
        dd.FlipToGDI(0); // only the default driver shows the window system's surface
        EXPECT_EQ(At(primary.GetFront(), 0, 0), 0);
    }
    // A driver that does not exist: the display cannot start.
    setScreen({1, 2, 3});
    try {
        CDirectDraw dd;
        ADD_FAILURE() << "no error raised";
    } catch (int e) {
        EXPECT_EQ(e, 1);
    }
    EXPECT_FALSE(GlobalPtr<CDirectDraw>::Exists());
    // The value is only read.
    std::vector<uint8_t> still;
    ASSERT_TRUE(platform::settings::GetProfileBinary("Options", "Screen", still));
    EXPECT_EQ(still, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(DisplayStartTest, PrimaryChainFallsBackFromTwoBackBuffersToNone) {
    struct Case {
        int driverLimit;
        uint64_t videoMemory;
        int backBuffers;
    };
    const uint64_t buffer = 640 * 480 * 2;
    const Case cases[] = {
        {3, 16u << 20, 2},
        {1, 16u << 20, 1},
        {0, 16u << 20, 0},
        {3, 3 * buffer, 2},
        {3, 2 * buffer + 10, 1},
        {3, buffer + 10, 0},
    };
    for (const Case& c : cases) {
        platform::gfx::DisplayConfig().maxBackBuffers = c.driverLimit;
        platform::gfx::DisplayConfig().videoMemory = c.videoMemory;
        CSurface primary;
        ASSERT_EQ(primary.CreatePrimary(2), 1);
        EXPECT_EQ(primary.GetBackBufferCount(), c.backBuffers) << c.driverLimit << " " << c.videoMemory;
        EXPECT_EQ(primary.GetBack() != nullptr, c.backBuffers > 0);
        EXPECT_EQ(primary.GetSize().cx, 640);
        EXPECT_EQ(primary.GetSize().cy, 480);
        EXPECT_EQ(CSurface::GetPrimaryChain(), &primary);
    }
    EXPECT_EQ(CSurface::GetPrimaryChain(), nullptr);
    // Not even a single surface fits.
    platform::gfx::DisplayConfig().videoMemory = 1000;
    CSurface none;
    EXPECT_EQ(none.CreatePrimary(2), 0);
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(DisplayStartTest, WithoutBackBuffersFlipAndCopyDoNothing) {
    platform::gfx::DisplayConfig().maxBackBuffers = 0;
    CSurface primary;
    ASSERT_EQ(primary.CreatePrimary(2), 1);
    ASSERT_EQ(primary.GetBack(), nullptr);
    primary.FillRect(primary.GetRect(), RGB(255, 0, 0));
    EXPECT_EQ(primary.Flip(), 0);
    primary.CopyFrontToBack(1);
    EXPECT_EQ(At(primary.GetFront(), 100, 100), 0xF800);
    // The front surface is the screen: a flip shows it as it is.
    ASSERT_EQ(m_backend->LastWidth(), 640);
    EXPECT_EQ(m_backend->LastFrame()[100 * 640 + 100], 0xF800);
}

TEST_F(DisplayStartTest, FlipRotatesTheChainAndPresentsTheFrontBuffer) {
    CSurface primary;
    ASSERT_EQ(primary.CreatePrimary(2), 1);
    ASSERT_EQ(primary.GetBackBufferCount(), 2);
    const uint64_t before = m_backend->FramesPresented();
    // Three frames: each drawn into the back buffer, then flipped.
    for (uint16_t v : {0x1111, 0x2222, 0x3333}) {
        primary.GetBack()->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, v);
        ASSERT_EQ(primary.Flip(), 0);
        EXPECT_EQ(At(primary.GetFront(), 5, 5), v);
        EXPECT_EQ(m_backend->LastFrame()[5 * 640 + 5], v);
        EXPECT_EQ(m_backend->LastHeight(), 480);
    }
    EXPECT_EQ(m_backend->FramesPresented(), before + 3);
    // With two back buffers, the buffer shown two frames ago comes back as the back buffer.
    EXPECT_EQ(At(primary.GetBack(), 5, 5), 0x1111);
    // Flipping to the window system keeps the picture.
    m_dd->FlipToGDI(1);
    EXPECT_EQ(At(primary.GetFront(), 5, 5), 0x3333);
    m_dd->FlipToGDI(0); // flips the chain once more
    EXPECT_EQ(At(primary.GetFront(), 5, 5), 0x1111);
}

TEST_F(DisplayStartTest, CopyFrontToBackOnEveryBuffer) {
    for (int backs : {1, 2}) {
        platform::gfx::DisplayConfig().maxBackBuffers = backs;
        CSurface primary;
        ASSERT_EQ(primary.CreatePrimary(2), 1);
        ASSERT_EQ(primary.GetBackBufferCount(), backs);
        // Different pictures in every buffer, then a marked front buffer.
        for (uint16_t v : {0x0101, 0x0202, 0x0303}) {
            primary.GetBack()->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, v);
            primary.Flip();
        }
        Set(primary.GetFront(), 7, 3, 0xBEEF);
        const uint16_t front = At(primary.GetFront(), 0, 0);

        // Only the back buffer.
        primary.CopyFrontToBack(0);
        EXPECT_EQ(At(primary.GetBack(), 7, 3), 0xBEEF);

        primary.CopyFrontToBack(1);
        // Every buffer now shows the front picture, whichever comes round.
        for (int i = 0; i <= backs + 1; ++i) {
            EXPECT_EQ(At(primary.GetFront(), 7, 3), 0xBEEF) << backs << " " << i;
            EXPECT_EQ(At(primary.GetFront(), 0, 0), front);
            EXPECT_EQ(At(primary.GetBack(), 7, 3), 0xBEEF);
            primary.Flip();
        }
    }
}

TEST_F(DisplayStartTest, ZBufferOnTheRenderTarget) {
    CD3DSurface chain;
    ASSERT_EQ(chain.CreatePrimary(1), 1);
    Surface* z = chain.GetZBuffer();
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(GetZBufferBitMask(), 0xFFFFu);
    EXPECT_EQ(chain.GetRenderTarget(), chain.GetBack());
    EXPECT_EQ(chain.GetBack()->AttachedZBuffer(), z);
    EXPECT_EQ(chain.GetFront()->AttachedZBuffer(), nullptr);
    EXPECT_TRUE(chain.GetDesc().caps.caps & DDSCAPS_3DDEVICE);
    platform::gfx::PixelFormat pf;
    z->GetPixelFormat(pf);
    EXPECT_EQ(pf.flags, DDPF_ZBUFFER);
    EXPECT_EQ(pf.bitCount, 16u);
    EXPECT_EQ(pf.zMask, 0xFFFFu);
    EXPECT_EQ(z->Width(), 640);
    EXPECT_EQ(At(z, 320, 240), 0);
    // The Z buffer stays with the back buffer surface across flips.
    chain.Flip();
    EXPECT_EQ(chain.GetBack()->AttachedZBuffer(), z);

    // Made again: the old chain and Z buffer go, a new pair comes.
    ASSERT_EQ(chain.CreatePrimary(2), 1);
    EXPECT_NE(chain.GetZBuffer(), nullptr);
    EXPECT_EQ(chain.GetBack()->AttachedZBuffer(), chain.GetZBuffer());

    // No back buffer: the Z buffer belongs to the front surface the device draws into.
    platform::gfx::DisplayConfig().maxBackBuffers = 0;
    CD3DSurface single;
    ASSERT_EQ(single.CreatePrimary(2), 1);
    EXPECT_EQ(single.GetRenderTarget(), single.GetFront());
    EXPECT_EQ(single.GetFront()->AttachedZBuffer(), single.GetZBuffer());
}

TEST_F(DisplayStartTest, ImageFileIdsAndLoadingBitmaps) {
    testutil::TempDir dir;
    testutil::ScopedCwd cwd(dir.path());
    std::filesystem::create_directories(dir.path() / "MenuData");
    WriteBitmap(dir.file("MenuData/Reef.bmp"), 5, 3, [](int x, int y) {
        return x == 4 && y == 2 ? RGB(255, 0, 0) : RGB(0, 0, 255);
    });

    const int id = RegisterImageFile("MenuData\\Reef.bmp");
    EXPECT_GE(id, 1);
    // Found through the file manager: by the name as given, or in a data folder.
    m_files->AddPath(dir.str() + "\\MenuData\\");
    const int byFolder = RegisterImageFile("Reef.bmp");
    EXPECT_EQ(GetImageFileName(byFolder, 1), m_files->FindFile("Reef.bmp"));
    EXPECT_FALSE(GetImageFileName(byFolder, 1).empty());
    EXPECT_GT(byFolder, id); // a new id (ids that bitmap resources use are stepped over)
    EXPECT_EQ(RegisterImageFile("MENUDATA\\reef.BMP"), id); // letter case does not matter
    EXPECT_EQ(GetImageFileName(id, 1), "MenuData\\Reef.bmp");
    const int missing = RegisterImageFile("MenuData\\Nowhere.bmp");
    EXPECT_GT(missing, byFolder);
    EXPECT_EQ(GetImageFileName(missing, 1), "");
    EXPECT_EQ(GetImageFileName(99999, 1), "");
    EXPECT_EQ(GetImageFileName(99999, 0), "Internal ID 99999");

    // Loaded by its id, at its size, through the surface's own context.
    CSurface s;
    EXPECT_EQ(s.LoadBitmap(id, 0), 1);
    EXPECT_EQ(s.GetSize().cx, 5);
    EXPECT_EQ(s.GetSize().cy, 3);
    EXPECT_EQ(At(s.GetFront(), 0, 0), 0x001F);
    EXPECT_EQ(At(s.GetFront(), 4, 2), 0xF800);
    CSurface byConstructor(id);
    EXPECT_EQ(At(byConstructor.GetFront(), 4, 2), 0xF800);
    CSurface fromFolder(byFolder);
    EXPECT_EQ(fromFolder.GetSize().cx, 5);
    CSurface sys;
    EXPECT_EQ(sys.LoadBitmap(id, 1), 1);
    EXPECT_TRUE(sys.GetDesc().caps.caps & DDSCAPS_SYSTEMMEMORY);

    // Neither a resource nor a registered file, or a registered file that is not there.
    for (int bad : {missing, 99999}) {
        try {
            s.LoadBitmap(bad, 0);
            ADD_FAILURE() << bad;
        } catch (int e) {
            EXPECT_EQ(e, 1);
        }
        EXPECT_TRUE(s.IsEmpty());
    }

    // A bitmap resource is tried first; image-file ids step over the ids resources use.
    WriteBitmap(dir.file("Pier.bmp"), 2, 2, [](int, int) { return RGB(0, 255, 0); });
    auto& res = platform::res::Resources();
    const int next = RegisterImageFile("ProbeForNextId.bmp") + 1;
    res.AddBitmap(next, "Pier.bmp");
    res.AddBitmap(next + 1, "Pier.bmp");
    const int after = RegisterImageFile("AfterTheResources.bmp");
    EXPECT_GT(after, next + 1);
    EXPECT_TRUE(res.BitmapFile(after & 0xFFFF).empty());
    EXPECT_EQ(s.LoadBitmap(next, 0), 1);
    EXPECT_EQ(At(s.GetFront(), 1, 1), 0x07E0);
    EXPECT_EQ(GetImageFileName(next, 1), ""); // not an image-file id

    // The file manager must exist.
    m_files.reset();
    EXPECT_THROW(RegisterImageFile("Elsewhere.bmp"), GlobalPtr<CMgrFile>::error);
}

// A texture-like surface that lends no device context.
class CNoContextSurface : public CSurface {
public:
    HRESULT CreateFromDesc(platform::gfx::SurfaceDesc& desc) override {
        desc.caps.caps = (desc.caps.caps & ~DDSCAPS_OFFSCREENPLAIN) | DDSCAPS_TEXTURE;
        return CSurface::CreateFromDesc(desc);
    }
};

TEST_F(DisplayStartTest, BitmapIntoASurfaceWithoutContextGoesThroughStaging) {
    testutil::TempDir dir;
    testutil::ScopedCwd cwd(dir.path());
    WriteBitmap(dir.file("fin.bmp"), 4, 4, [](int x, int y) { return RGB(x * 60, y * 60, 255); });
    const int id = RegisterImageFile("fin.bmp");
    platform::gfx::DisplayConfig().noDCCaps = DDSCAPS_TEXTURE;
    CNoContextSurface tex;
    EXPECT_EQ(tex.LoadBitmap(id, 0), 0); // not through its own context...
    ASSERT_FALSE(tex.IsEmpty());
    EXPECT_TRUE(tex.GetDesc().caps.caps & DDSCAPS_TEXTURE);
    EXPECT_EQ(At(tex.GetFront(), 3, 2), platform::Pack565(180, 120, 255)); // ...but loaded
    // Without a context the key colour cannot be set into the surface: the key is the pixel
    // at (0, 0) as it is.
    tex.SetColorKey(RGB(255, 0, 255));
    EXPECT_EQ(tex.GetFront()->ColorKeyValue(), At(tex.GetFront(), 0, 0));

    // The file goes away between the first read and the staging one: the error comes out,
    // and later loads still go through staging.
    class CFileGoneSurface : public CNoContextSurface {
    public:
        std::string m_path;
        HRESULT CreateFromDesc(platform::gfx::SurfaceDesc& desc) override {
            std::filesystem::remove(m_path);
            return CNoContextSurface::CreateFromDesc(desc);
        }
    } gone;
    gone.m_path = dir.file("fin.bmp");
    EXPECT_THROW(gone.LoadBitmap(id, 0), int);
    WriteBitmap(dir.file("fin.bmp"), 4, 4, [](int, int) { return RGB(0, 255, 0); });
    CNoContextSurface again;
    EXPECT_EQ(again.LoadBitmap(id, 0), 0);
    EXPECT_EQ(At(again.GetFront(), 1, 1), 0x07E0);
}

TEST_F(DisplayStartTest, ScreenShotIsA24BitBottomUpFile) {
    testutil::TempDir dir;
    testutil::ScopedCwd cwd(dir.path());
    EXPECT_FALSE(WriteScreenShot("MFN Screen Shot 1.bmp")); // no primary chain yet
    CSurface primary;
    ASSERT_EQ(primary.CreatePrimary(1), 1);
    primary.Fill(0);
    Set(primary.GetFront(), 0, 0, 0xF800);          // top-left red
    Set(primary.GetFront(), 639, 479, 0x001F);      // bottom-right blue
    Set(primary.GetFront(), 1, 0, 15 << 11);        // red 15 of 31
    Set(primary.GetFront(), 2, 0, 0xFFFF);
    ASSERT_TRUE(WriteScreenShot("MFN Screen Shot 7.bmp"));
    const std::string f = testutil::readFile(dir.file("MFN Screen Shot 7.bmp"));
    ASSERT_EQ(f.size(), 921654u);
    auto u32 = [&](size_t p) {
        return uint32_t(uint8_t(f[p])) | (uint32_t(uint8_t(f[p + 1])) << 8) |
               (uint32_t(uint8_t(f[p + 2])) << 16) | (uint32_t(uint8_t(f[p + 3])) << 24);
    };
    EXPECT_EQ(f.substr(0, 2), "BM");
    EXPECT_EQ(u32(2), 921654u);
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 640u);
    EXPECT_EQ(u32(22), 480u);
    EXPECT_EQ(uint8_t(f[28]), 24);
    EXPECT_EQ(u32(30), 0u);
    EXPECT_EQ(u32(34), 921600u);
    // The last row of the file is the top of the screen; pixels are blue, green, red.
    const size_t top = 54 + 479 * 640 * 3;
    EXPECT_EQ(uint8_t(f[top + 2]), 255); // red
    EXPECT_EQ(uint8_t(f[top + 0]), 0);
    EXPECT_EQ(uint8_t(f[top + 5]), 255 * 15 / 31); // 123
    EXPECT_EQ(uint8_t(f[top + 6]), 255);           // white is full white
    EXPECT_EQ(uint8_t(f[top + 7]), 255);
    EXPECT_EQ(uint8_t(f[top + 8]), 255);
    EXPECT_EQ(uint8_t(f[54 + 639 * 3]), 255); // the first row holds the bottom-right blue
    // It reads back as the screen.
    platform::Image565 img;
    std::string error;
    ASSERT_TRUE(platform::bmp::ReadFile(dir.file("MFN Screen Shot 7.bmp"), img, error)) << error;
    EXPECT_EQ(img.pixels[0], 0xF800);
    EXPECT_EQ(img.pixels[2], 0xFFFF);
    EXPECT_EQ(img.pixels[479 * 640 + 639], 0x001F);
    // A folder that cannot be written: no file, no error raised.
    EXPECT_FALSE(WriteScreenShot("no such folder\\shot.bmp"));
}

TEST_F(DisplayStartTest, BitmapAndTextOnTheBackBufferFlippedAndWrittenAsPng) {
    testutil::TempDir dir;
    // A picture: a sea gradient with a yellow fish-shaped blob on magenta (keyed out).
    WriteBitmap(dir.file("fish.bmp"), 64, 32, [](int x, int y) {
        const int dx = x - 32, dy = y - 16;
        return dx * dx / 4 + dy * dy < 200 ? RGB(250, 210, 20) : RGB(255, 0, 255);
    });
    CD3DSurface primary;
    ASSERT_EQ(primary.CreatePrimary(2), 1);
    for (int y = 0; y < 480; y += 8)
        primary.FillRect(RECT{0, y, 640, y + 8}, RGB(0, 40 + y / 4, 90 + y / 4));
    {
        testutil::ScopedCwd cwd(dir.path());
        CSurface fish(RegisterImageFile("fish.bmp"));
        fish.SetColorKey(RGB(255, 0, 255));
        primary.BltFast(&fish, fish.GetRect(), 100, 200);
        primary.Blt(&fish, fish.GetRect(), RECT{300, 150, 556, 278}); // stretched 4x
        primary.BltFast(&fish, fish.GetRect(), 600, 440);             // clipped at the corner
    }
    CFont font;
    LOGFONTA lf = platform::gfx::MakeLogFont(-28, FW_BOLD, false, "Arial");
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    primary.DrawText("Start Catalina Island Dive", RECT{0, 20, 640, 80},
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE, RGB(249, 164, 6), &font);
    primary.DrawText("Paused", RECT{0, 400, 640, 480}, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                     RGB(255, 255, 255), nullptr);
    ASSERT_EQ(primary.Flip(), 0);

    // What the backend was handed is the front buffer.
    ASSERT_EQ(m_backend->LastWidth(), 640);
    EXPECT_EQ(m_backend->LastFrame()[210 * 640 + 132], At(primary.GetFront(), 132, 210));
    EXPECT_EQ(At(primary.GetFront(), 132, 216), platform::Pack565(250, 210, 20)); // fish body
    EXPECT_EQ(At(primary.GetFront(), 100, 200), At(primary.GetFront(), 99, 200)); // keyed out

    const std::filesystem::path out = std::filesystem::path(MF_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(out);
    const std::string png = (out / "display_scene.png").string();
    std::string error;
    ASSERT_TRUE(WriteFrontBufferPng(png, error)) << error;
    platform::RgbImage back;
    ASSERT_TRUE(platform::ReadPng(png, back, error)) << error;
    ASSERT_EQ(back.width, 640);
    ASSERT_EQ(back.height, 480);
    const uint8_t* body = &back.rgb[(216 * 640 + 132) * 3];
    EXPECT_GE(body[0], 245);
    EXPECT_GE(body[1], 205);
    EXPECT_LE(body[2], 30);
    // The title's orange lies in the band it was drawn in.
    int orange = 0;
    for (int y = 20; y < 80; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint8_t* p = &back.rgb[(y * 640 + x) * 3];
            orange += p[0] > 240 && p[1] > 150 && p[1] < 175 && p[2] < 20;
        }
    EXPECT_GT(orange, 200);
}
