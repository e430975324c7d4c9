// The menu globals: the settings file, key and mouse routing, the dialog stack and the pointer.
#include "menu/MenuSettings.h"
#include "menu/CtrlBase.h"
#include "menu/MenuFixture.h"

#include "device/ImageFiles.h"
#include "platform/Bytes.h"

#include <cstring>
#include <fstream>

using namespace menutest;

namespace {

struct Received {
    CWnd* wnd;
    UINT message;
    WPARAM wParam;
    CPoint pt;
};
std::vector<Received> g_got;

// A control that notes the input it is given.
class Recorder : public CCtrlBase {
protected:
    void OnMouseMove(UINT f, CPoint p) override { g_got.push_back({this, WM_MOUSEMOVE, f, p}); }
    void OnLButtonDown(UINT f, CPoint p) override { g_got.push_back({this, WM_LBUTTONDOWN, f, p}); }
    void OnKeyDown(UINT k, UINT, UINT) override { g_got.push_back({this, WM_KEYDOWN, k, {}}); }
    void OnChar(UINT k, UINT, UINT) override { g_got.push_back({this, WM_CHAR, k, {}}); }
};

Recorder* addRecorder(CWnd* parent, RECT rc) {
    auto* r = new Recorder();
    EXPECT_TRUE(r->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rc, parent, 7));
    return r;
}

LOGFONTA font(int height, const char* face) { return platform::gfx::MakeLogFont(height, FW_BOLD, false, face); }

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

class MenuGlobalTest : public MenuTest {
protected:
    void SetUp() override {
        m_bMakeMenu = false;
        MenuTest::SetUp();
        g_got.clear();
    }
    void TearDown() override {
        for (auto* r : m_recorders) delete r;
        m_recorders.clear();
        MenuTest::TearDown();
    }
    std::vector<CWnd*> m_recorders;
};

} // namespace

TEST_F(MenuGlobalTest, SettingsFileGivesFontsDefaultAndImageFiles) {
    menuSettings s;
    s.fonts = {{int32_t(0xFFFF0000u + 114), font(-20, "Arial")}, {-1, font(-16, "Arial")}, {-1, font(-30, "Times New Roman")},
               {(114 << 16) | 1053, font(-24, "Courier New")}};
    s.bitmaps = {{5, "MenuData\\bitmaps\\Extra.bmp"}, {6, "x"}};
    writeFile(File("menuData/Global.nfo"), SerializeMenuSettings(s));
    writeFile(File("MenuData/bitmaps/Extra.bmp"), {1, 2, 3});
    MakeMenu();
    std::filesystem::remove(File("MenuData/bitmaps/Extra.bmp"));
    // The first of two default-font records is the default font.
    ASSERT_NE(m_menu->GetDefaultFont(), nullptr);
    const LOGFONTA want = font(-16, "Arial");
    EXPECT_EQ(std::memcmp(GetRegisteredFont(m_menu->GetDefaultFont()->GetFontId()), &want, sizeof want), 0);
    EXPECT_EQ(m_menu->DialogFont(114)->GetFontId(), RegisterFont(font(-20, "Arial")));
    EXPECT_EQ(m_menu->FontFor(114, 1053)->GetFontId(), RegisterFont(font(-24, "Courier New")));
    EXPECT_EQ(m_menu->FontFor(114, 1055), m_menu->GetDefaultFont());
    // A name longer than one character was registered while its file was there (registering
    // it now would store no path).
    EXPECT_FALSE(GetImageFileName(RegisterImageFile("MenuData\\bitmaps\\Extra.bmp"), 1).empty());
}

TEST_F(MenuGlobalTest, SettingsEndingAfterTheFontsOrDamagedOrForeign) {
    menuSettings s;
    s.fonts = {{-1, font(-16, "Arial")}};
    const std::vector<uint8_t> whole = SerializeMenuSettings(s);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool fonts;
    };
    std::vector<uint8_t> longCount = whole;
    platform::PutLEI32(longCount.data() + 16, 2); // two fonts announced, one there
    std::vector<uint8_t> bitmapPastEnd = whole;
    platform::AppendLE32(bitmapPastEnd, 1);
    platform::AppendLE32(bitmapPastEnd, 3);
    platform::AppendLE32(bitmapPastEnd, 100); // a name of 100 bytes that is not there
    bitmapPastEnd.push_back('a');
    std::vector<uint8_t> negative = whole;
    platform::PutLEI32(negative.data() + 16, -1);
    std::vector<uint8_t> foreign = whole;
    foreign[0] ^= 1;
    std::vector<uint8_t> strayBytes = whole; // fewer than four bytes after the fonts
    strayBytes.push_back(0);
    strayBytes.push_back(0);
    const std::vector<Case> cases = {
        {"ends after the fonts", whole, true},   {"stray bytes after the fonts", strayBytes, true},
        {"count past the end", longCount, false}, {"bitmap name past the end", bitmapPastEnd, false},
        {"negative count", negative, false},      {"another identifier", foreign, false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(File("menuData/Global.nfo"), c.bytes);
        MakeMenu();
        EXPECT_EQ(m_menu->GetDefaultFont() != nullptr, c.fonts);
        // Colours are built in whatever the file holds.
        EXPECT_EQ(m_menu->GetColors()[0], RGB(249, 164, 6));
        EXPECT_EQ(m_menu->GetColors()[2], RGB(64, 64, 64));
        m_menu.reset();
    }
}

TEST_F(MenuGlobalTest, KeysGoToTheFocusAndTheNewestOtherListener) {
    MakeMenu();
    CWnd* dlg = m_frame.get();
    auto* older = addRecorder(dlg, {0, 0, 10, 10});
    auto* newer = addRecorder(dlg, {0, 20, 10, 30});
    auto* focus = addRecorder(dlg, {0, 40, 10, 50});
    m_recorders = {older, newer, focus};
    m_menu->Activate(dlg);
    m_menu->AddKeyListener(older);
    m_menu->AddKeyListener(newer);
    m_menu->AddKeyListener(focus);

    // Nothing has the focus: the newest listener alone gets the key (down and char).
    m_menu->SetFocus(nullptr);
    Script("1 key 30 down\n2 key 30 up");
    Frame(2);
    ASSERT_EQ(g_got.size(), 2u);
    EXPECT_EQ(g_got[0].wnd, focus);
    EXPECT_EQ(g_got[0].message, WM_KEYDOWN);
    EXPECT_EQ(g_got[0].wParam, WPARAM('A'));
    EXPECT_EQ(g_got[1].wnd, focus);
    EXPECT_EQ(g_got[1].message, WM_CHAR);
    EXPECT_EQ(g_got[1].wParam, WPARAM('A'));

    // With the newest listener focused, the next-newest listener gets the key as well.
    g_got.clear();
    m_menu->SetFocus(focus);
    Script("1 key 48 down");
    Frame();
    std::vector<CWnd*> who;
    for (auto& r : g_got)
        if (r.message == WM_KEYDOWN) who.push_back(r.wnd);
    EXPECT_EQ(who, (std::vector<CWnd*>{focus, newer}));

    // The window system's own key messages are refused.
    g_got.clear();
    ::SendMessage(newer, WM_KEYDOWN, 'B', 0);
    EXPECT_TRUE(g_got.empty());
}

TEST_F(MenuGlobalTest, CaptureTakesTheMouseWhereverThePointerIs) {
    MakeMenu();
    auto* a = addRecorder(m_frame.get(), {100, 100, 200, 150});
    auto* b = addRecorder(m_frame.get(), {300, 100, 400, 150});
    m_recorders = {a, b};
    m_menu->Activate(m_frame.get());
    MoveTo(310, 120);
    Frame();
    ASSERT_EQ(g_got.size(), 1u);
    EXPECT_EQ(g_got[0].wnd, b);
    EXPECT_EQ(std::make_pair(g_got[0].pt.x, g_got[0].pt.y), std::make_pair(LONG(10), LONG(20))); // relative to the control

    g_got.clear();
    m_menu->SetCapture(a);
    MoveTo(310, 120);
    Script("1 button 0 down");
    Frame();
    ASSERT_FALSE(g_got.empty());
    for (auto& r : g_got) {
        EXPECT_EQ(r.wnd, a);
        EXPECT_EQ(std::make_pair(r.pt.x, r.pt.y), std::make_pair(LONG(210), LONG(20)));
    }
    // The capture window gone, the control under the pointer is hit again.
    delete a;
    m_recorders = {b};
    EXPECT_EQ(m_menu->GetCaptureWindow(), nullptr);
    g_got.clear();
    MoveTo(320, 120);
    Frame();
    ASSERT_EQ(g_got.size(), 1u);
    EXPECT_EQ(g_got[0].wnd, b);
}

TEST_F(MenuGlobalTest, DialogDestroyedUnderTheTopOneLeavesTheTopCurrent) {
    MakeMenu();
    TestDialog* lower = Open(9001);
    TestDialog* top = Open(9002);
    auto* ctrl = addRecorder(top, {0, 0, 10, 10});
    m_recorders = {ctrl};
    m_menu->Activate(top);
    m_menu->SetFocus(ctrl);
    m_menu->SetCapture(ctrl);
    ASSERT_EQ(m_menu->GetDialogStack(), (std::vector<HWND>{m_frame.get(), lower, top}));
    ASSERT_EQ(m_menu->GetWindowList().size(), 1u);

    lower->DestroyWindow();
    EXPECT_EQ(m_menu->GetDialogStack(), (std::vector<HWND>{m_frame.get(), top}));
    EXPECT_EQ(m_menu->GetCurrentDialog(), top);
    EXPECT_EQ(m_menu->GetFocusWindow(), top);
    EXPECT_EQ(m_menu->GetCaptureWindow(), nullptr);
    ASSERT_EQ(m_menu->GetWindowList().size(), 1u);
    EXPECT_EQ(m_menu->GetWindowList()[0].pCtrl, ctrl);
    EXPECT_EQ(top->m_nChildClosed, 0);
    DispatchPendingMessages(); // the reactivation message reaches the top screen
    EXPECT_EQ(top->m_nChildClosed, 1);

    // The top one going too leaves the main frame current.
    top->DestroyWindow();
    EXPECT_EQ(m_menu->GetCurrentDialog(), m_frame.get());
    EXPECT_TRUE(m_menu->GetWindowList().empty());
}

TEST_F(MenuGlobalTest, PointerAtTheRightEdgeShowsItsLeftHalf) {
    MakeMenu();
    CCursor* cursor = m_menu->GetCursor();
    ASSERT_EQ(cursor->GetColumns(), 6);
    ASSERT_EQ(cursor->GetFrameCount(), 24);
    const int w = cursor->GetFrameWidth(), h = cursor->GetFrameHeight();
    ASSERT_GT(w, 1);
    m_primary->Fill(RGB(0, 0, 0));
    m_input->SetPointer(639, 100);
    cursor->Draw(m_primary.get());
    // Clamped to where half of it is still on the screen, and clipped there.
    EXPECT_EQ(m_input->GetPointer().x, 640 - w / 2);
    const RECT d = cursor->GetLastDest();
    EXPECT_EQ(d.left, 640 - w / 2);
    EXPECT_EQ(d.right, 640);
    EXPECT_EQ(d.top, 100);
    EXPECT_EQ(d.bottom, 100 + h);
    // Its top-left pixel (the hot spot's column) was drawn; nothing left of it.
    auto at = [&](int x, int y) { return Back()->Pixels()[size_t(y) * Back()->PitchPixels() + x]; };
    EXPECT_NE(at(640 - w / 2, 100), 0);
    EXPECT_EQ(at(640 - w / 2 - 1, 100), 0);

    // 12 frames a second.
    m_backend->Sleep(1000);
    cursor->Draw(m_primary.get());
    EXPECT_EQ(cursor->GetCurrentFrame(), 12);
    m_menu->ShowCursor(FALSE);
    m_primary->Fill(RGB(0, 0, 0));
    cursor->Draw(m_primary.get());
    EXPECT_EQ(at(640 - w / 2, 100), 0);
}
