// Pictures of every control in its states on a menu background, with placeholder bitmaps
// written for the test (the game's own menu art is made by the content generator).
#include "golden/GoldenImage.h"
#include "menu/MenuFixture.h"
#include "menu/controls/CtrlButton.h"
#include "menu/controls/CtrlCombo.h"
#include "menu/controls/CtrlEdit.h"
#include "menu/controls/CtrlImageList.h"
#include "menu/controls/CtrlListBox.h"
#include "menu/controls/CtrlProgress.h"
#include "menu/controls/CtrlRadio.h"
#include "menu/controls/CtrlSlider.h"
#include "menu/controls/CtrlStatic.h"
#include "platform/gfx/Bmp.h"
#include "support/Pictures.h"

#include <functional>

using namespace menutest;

namespace {

// Draws placeholder bitmaps by formula, builds a menu on them and compares the drawn back buffer
// with stored golden pictures. SetUp writes the art before it makes the menu that the tests use.
// Each test then adds a template under kScreen, opens it in m_dlg and brings the controls into
// known states, directly, by messages or by scripted pointer input, before it draws and compares.
// Ctrl looks controls up in m_dlg, so the dialog must exist before the first call.
constexpr int kScreen = 9400;

struct RGBc {
    int r, g, b;
};

class ControlPicturesTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // Placeholder art, drawn by rule.
        Bitmap(13003, 640, 480, [](int x, int y) { return RGBc{8 + y / 12, 30 + y / 8, 60 + y / 5 + ((x / 32 + y / 32) & 1) * 6}; });
        Bitmap(180, 64, 64, [](int x, int y) {
            const bool edge = x < 2 || y < 2 || x > 61 || y > 61;
            return edge ? RGBc{90, 140, 160} : RGBc{20, 60, 80};
        });
        // A triangle pointing down: row 5 is dark from x 4 to 12, row 8 from 7 to 9, and row 9
        // holds the tip at x 8. From row 10 on the two slanted bounds have crossed and nothing
        // more is dark.
        Bitmap(141, 16, 16, [](int x, int y) { return (y > 4 && y < 12 && x > y - 2 && x < 18 - y) ? RGBc{20, 20, 20} : RGBc{190, 190, 190}; });
        Bitmap(142, 16, 16, [](int x, int y) { return (y > 4 && y < 12 && x > y - 2 && x < 18 - y) ? RGBc{250, 250, 250} : RGBc{90, 90, 90}; });
        Bitmap(144, 64, 16, [](int, int y) { return RGBc{220 - y * 3, 215 - y * 3, 200 - y * 3}; });
        Bitmap(148, 12, 20, [](int x, int y) {
            if ((x < 2 || x > 9) && (y < 2 || y > 17)) return RGBc{255, 0, 255};
            return RGBc{240, 190, 90};
        });
        Bitmap(149, 64, 6, [](int, int y) { return y == 0 || y == 5 ? RGBc{30, 30, 30} : RGBc{150, 150, 160}; });
        // A light frame three pixels wide on each side: x 0 to 2 and 37 to 39, y 0 to 2 and 13 to
        // 15. The dark inside is 34 by 10.
        Bitmap(151, 40, 16, [](int x, int y) { return (x < 3 || y < 3 || x > 36 || y > 12) ? RGBc{200, 200, 210} : RGBc{10, 10, 10}; });
        Bitmap(154, 64, 8, [](int x, int) { return RGBc{200 + x / 2, 120, 20}; });
        Bitmap(155, 64, 8, [](int, int) { return RGBc{50, 50, 60}; });
        // Widest in rows 19 and 20, which are white from x 0 to 19; below them x + y < 40 narrows
        // it again, to x 0 to 8 in row 31.
        Bitmap(2001, 32, 32, [](int x, int y) { return (x <= y && x + y < 40) ? RGBc{255, 255, 255} : RGBc{255, 0, 255}; });
        // The base SetUp has already made a menu. It is replaced once the files are written, so
        // whatever the new one loads while being made comes from this art.
        m_menu.reset();
        MakeMenu();
    }
    // Asks colour for each pixel and packs the answer as 0xRRGGBB, so {255, 0, 255} becomes
    // 0xFF00FF. The clamp keeps a component above 255 or below 0 from spilling into its
    // neighbours' bits.
    void Bitmap(int id, int w, int h, const std::function<RGBc(int, int)>& colour) {
        const platform::RgbImage img = testutil::RgbImageOf(w, h, [&](int x, int y) {
            const RGBc c = colour(x, y);
            return uint32_t(std::clamp(c.r, 0, 255)) << 16 | uint32_t(std::clamp(c.g, 0, 255)) << 8 |
                   uint32_t(std::clamp(c.b, 0, 255));
        });
        std::string name = platform::res::Resources().BitmapFile(id);
        // Where a backslash is an ordinary file name character, parent_path would not see the
        // folders in the name.
        std::replace(name.begin(), name.end(), '\\', '/');
        std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
        std::string error;
        // ASSERT_TRUE leaves by a plain return, so this helper has to stay void.
        ASSERT_TRUE(platform::bmp::WriteFile24(File(name), img, error)) << error;
    }
    void TearDown() override {
        // The dialog was built with m_frame as its parent, so it goes before the base takes the
        // fixture down.
        m_dlg.reset();
        MenuTest::TearDown();
    }
    template <class T> T* Ctrl(int id) { return dynamic_cast<T*>(m_dlg->GetControl(id)); }
    std::unique_ptr<TestDialog> m_dlg;
};

} // namespace

TEST_F(ControlPicturesTest, EveryControlInItsStates) {
    AddTemplate(kScreen, {
        Item("Button", 1, "Button", 0x50010F00, 10, 8, 90, 16),
        Item("Button", 2, "Highlighted", 0x50010F00, 110, 8, 90, 16),
        Item("Button", 3, "&Pressed", 0x50010F00, 210, 8, 90, 16),
        Item("Button", 11, "Female", 0x50020009, 10, 32, 60, 14),
        Item("Button", 12, "Male", 0x50000009, 80, 32, 60, 14),
        Item("Static", 21, "Left static", 0x50020000, 160, 32, 90, 14),
        Item("Static", 22, "Centred static", 0x50020201, 260, 32, 110, 14),
        Item("Static", 23, "", 0x50020000, 380, 32, 40, 14),
        Item("Static", 24, "Paragraph:", 0x50020000, 10, 56, 200, 60),
        Item("Edit", 31, "", 0x50810080, 220, 56, 120, 16),
        Item("ListBox", 41, "", 0x50A10101, 220, 80, 120, 60),
        Item("ComboBox", 51, "", 0x40020012, 10, 130, 105, 68),
        Item("msctls_trackbar32", 61, "", 0x50010000, 10, 160, 150, 16),
        Item("msctls_progress32", 71, "", 0x50000000, 10, 190, 150, 12),
        Item("Static", 81, "Image List:", 0x50000000, 360, 56, 40, 40),
    });
    m_dlg = std::make_unique<TestDialog>(kScreen, m_frame.get());
    ::SendMessage(m_dlg->GetControl(1), WM_SETFOCUS, 0, 0);
    ::SendMessage(m_dlg->GetControl(1), WM_KILLFOCUS, 0, 0);
    // Button 1 has just gained and lost the focus, so it shows how a button looks afterwards,
    // while button 2 keeps the focus for the picture.
    m_menu->SetFocus(m_dlg->GetControl(2));
    Ctrl<CCtrlButton>(3)->m_nState |= kDrawPressed;
    // With notify on, a checked radio puts '*' before its text, so this one reads "*Female" beside
    // the plain "Male".
    Ctrl<CCtrlRadio>(11)->m_bNotify = TRUE;
    ::SendMessage(m_dlg->GetControl(11), BM_SETCHECK, BST_CHECKED, 0);
    // The text is replaced only after creation, because "Paragraph:" in the template is what makes
    // this static a paragraph.
    m_dlg->GetControl(24)->SetWindowText("A paragraph of text wraps at the words and sits in the middle of its box.");
    auto* edit = Ctrl<CCtrlEdit>(31);
    edit->SetWindowText("Marina");
    // The caret blinks on a timer; setting its phase by hand keeps the picture independent of the
    // time.
    edit->m_bCaretOn = TRUE;
    auto* list = m_dlg->GetControl(41);
    for (const char* t : {"Catalina Island", "Coiba Island", "Aliwal Shoal", "Niihau Island", "Guadalupe Island", "Great Barrier Reef"})
        ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    Ctrl<CCtrlListBox>(41)->SetCurSel(1);
    auto* combo = m_dlg->GetControl(51);
    for (const char* t : {"Red mask", "Blue mask", "Clear mask"}) ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    ::SendMessage(combo, CB_SETCURSEL, 1, 0);
    ::SendMessage(m_dlg->GetControl(61), TBM_SETPOS, TRUE, 30);
    ::SendMessage(m_dlg->GetControl(71), PBM_SETPOS, 60, 0);
    // A single frame, so the picture cannot depend on how far an animation has run.
    Ctrl<CCtrlImageList>(81)->SetFrames(144, 1, 0);
    m_input->SetPointer(600, 440);
    m_menu->DoFrame();
    EXPECT_TRUE(golden::Match("menu_controls", Back()->Pixels(), 640, 480, Back()->PitchPixels()));
}

TEST_F(ControlPicturesTest, OpenComboWithMore) {
    AddTemplate(kScreen, {Item("Static", 1, "Mask", 0x50020200, 7, 198, 51, 12), Item("ComboBox", 2, "", 0x40020012, 60, 198, 105, 68)});
    m_dlg = std::make_unique<TestDialog>(kScreen, m_frame.get());
    auto* combo = Ctrl<CCtrlCombo>(2);
    // Three items more than there are rows, so the list cannot show them all: with 8 rows it gets
    // "Mask 1" to "Mask 11". Index 2, chosen below, is "Mask 3".
    for (int i = 0; i < combo->m_nVisibleRows + 3; ++i) {
        const std::string t = "Mask " + std::to_string(i + 1);
        ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
    }
    ::SendMessage(combo, CB_SETCURSEL, 2, 0);
    RECT rc;
    combo->GetWindowRect(&rc);
    MoveTo(rc.left + 4, rc.top + 3);
    // The button goes down and is not released, so the picture is taken with the list open and the
    // button still held. Two frames are needed to reach the script's step 2.
    Script("2 button 0 down");
    Frame(2);
    // Checked before the compare, so a list that stayed closed fails here and not as a puzzling
    // picture difference.
    ASSERT_TRUE(combo->m_bDropped);
    ASSERT_TRUE(combo->m_bMoreBelow);
    EXPECT_TRUE(golden::Match("menu_combo_open", Back()->Pixels(), 640, 480, Back()->PitchPixels()));
}
