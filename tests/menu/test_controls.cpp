// The menu controls by mouse and keys: buttons, radio groups, statics, edit fields, lists and
// combo boxes, with their messages and pictures.
#include "golden/GoldenImage.h"
#include "menu/MenuFixture.h"
#include "menu/controls/CtrlCombo.h"
#include "menu/controls/CtrlEdit.h"
#include "menu/controls/CtrlImageList.h"
#include "menu/controls/CtrlListBox.h"
#include "menu/controls/CtrlProgress.h"
#include "menu/controls/CtrlRadio.h"
#include "menu/controls/CtrlSlider.h"
#include "menu/controls/CtrlStatic.h"

#include <algorithm>

using namespace menutest;

namespace {

constexpr int kScreen = 9300;

std::vector<MSG> g_posted;

// A screen that notes the commands and notifications it gets.
class NotedDialog : public CDialogBitmap {
public:
    NotedDialog(int id, CWnd* parent) : CDialogBitmap(id, parent) {}
    ~NotedDialog() override = default;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND || message == CCtrlCombo::WM_COMBO_CHOSEN || message == CCtrlListBox::WM_LIST_CLICKED) {
            MSG m;
            m.message = message;
            m.wParam = wParam;
            m.lParam = lParam;
            g_posted.push_back(m);
            if (message == WM_COMMAND && m_bKeepOpen) return 0;
        }
        return CDialogBitmap::WindowProc(message, wParam, lParam);
    }
    bool m_bKeepOpen = true;
};

class MenuControlsTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        g_posted.clear();
    }
    void TearDown() override {
        m_dlg.reset();
        MenuTest::TearDown();
    }
    NotedDialog* OpenScreen(std::vector<platform::res::DialogItem> items) {
        AddTemplate(kScreen, std::move(items));
        std::filesystem::remove(File("data/9300.dlg"));
        m_dlg = std::make_unique<NotedDialog>(kScreen, m_frame.get());
        return m_dlg.get();
    }
    template <class T> T* Ctrl(int id) { return dynamic_cast<T*>(m_dlg->GetControl(id)); }
    RECT Rect(int id) {
        RECT rc;
        m_dlg->GetControl(id)->GetWindowRect(&rc);
        return rc;
    }
    void Press(int dik) {
        Script("1 key " + std::to_string(dik) + " down\n2 key " + std::to_string(dik) + " up");
        Frame(2);
    }
    void Hold(int dik, bool down) {
        Script("1 key " + std::to_string(dik) + (down ? " down" : " up"));
        Frame();
    }
    std::vector<UINT> Posted(UINT message) {
        std::vector<UINT> out;
        for (auto& m : g_posted)
            if (m.message == message) out.push_back(static_cast<UINT>(LOWORD(m.wParam)));
        return out;
    }
    uint16_t At(int x, int y) { return Back()->Pixels()[size_t(y) * Back()->PitchPixels() + x]; }

    std::unique_ptr<NotedDialog> m_dlg;
};

} // namespace

TEST_F(MenuControlsTest, RolloverOncePerButtonEntered) {
    OpenScreen({Item("Button", 1, "One", 0x50010000, 10, 10, 60, 20), Item("Button", 2, "Two", 0x50010000, 80, 10, 60, 20),
                Item("Button", 3, "Three", 0x50010000, 150, 10, 60, 20)});
    auto centre = [&](int id) {
        RECT r = Rect(id);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    for (int id : {1, 2, 3}) {
        const POINT p = centre(id);
        for (int step = 0; step < 3; ++step) { // several moves inside each button
            MoveTo(p.x + step, p.y);
            Frame();
        }
        EXPECT_EQ(m_menu->GetFocusWindow(), m_dlg->GetControl(id));
        EXPECT_TRUE(Ctrl<CCtrlButton>(id)->m_nState & kDrawHighlight);
    }
    EXPECT_EQ(SoundsPlayed(), (std::vector<std::string>{"rollover", "rollover", "rollover"}));
    EXPECT_FALSE(Ctrl<CCtrlButton>(1)->m_nState & kDrawHighlight);
    // Leaving to nowhere drops the capture; coming back is a new entry.
    MoveTo(400, 400);
    Frame();
    EXPECT_EQ(m_menu->GetCaptureWindow(), nullptr);
    MoveTo(centre(3).x, centre(3).y);
    Frame();
    EXPECT_EQ(SoundsPlayed().size(), 4u);
}

TEST_F(MenuControlsTest, RadioGroupIsBoundedByGroupAndTabStopItems) {
    OpenScreen({Item("Button", 11, "A", 0x50020009, 10, 10), Item("Button", 12, "B", 0x50000009, 10, 40),
                Item("Button", 13, "C", 0x50000009, 10, 70), Item("Button", 14, "D", 0x50010009, 10, 100),
                Item("Button", 15, "E", 0x50000009, 10, 130)});
    for (int id : {11, 13, 15}) ::SendMessage(m_dlg->GetControl(id), BM_SETCHECK, BST_CHECKED, 0);
    const RECT b = Rect(12);
    MoveTo(b.left + 2, b.top + 2);
    Script("2 button 0 down\n3 button 0 up");
    Frame(3);
    auto checked = [&](int id) { return ::SendMessage(m_dlg->GetControl(id), BM_GETCHECK, 0, 0); };
    EXPECT_EQ(checked(11), 0);
    EXPECT_EQ(checked(12), 1);
    EXPECT_EQ(checked(13), 0);
    EXPECT_EQ(checked(14), 0); // D starts the next group (tab stop) and was not checked
    EXPECT_EQ(checked(15), 1); // the other group is left alone
    // Without notify the choice confirms the screen, then the radio's own command follows.
    EXPECT_EQ(Posted(WM_COMMAND), (std::vector<UINT>{IDOK, 12}));

    // With notify: its own command, and a '*' before the checked one's text.
    g_posted.clear();
    Ctrl<CCtrlRadio>(11)->m_bNotify = TRUE;
    const RECT a = Rect(11);
    MoveTo(a.left + 2, a.top + 2);
    Script("2 button 0 down\n3 button 0 up");
    Frame(3);
    EXPECT_EQ(Posted(WM_COMMAND), (std::vector<UINT>{11, 11}));
    EXPECT_EQ(Ctrl<CCtrlRadio>(11)->GetDrawText(), "*A");
    EXPECT_EQ(checked(12), 0);
    // And by keys: Tab to a radio, Enter chooses it.
    Press(DIK_TAB);
    EXPECT_EQ(m_menu->GetFocusWindow(), m_dlg->GetControl(12));
    Press(DIK_RETURN);
    EXPECT_EQ(checked(12), 1);
    EXPECT_EQ(checked(11), 0);
    // Enter on a radio with notify chooses it and nothing more: the screen is not confirmed.
    m_menu->SetFocus(m_dlg->GetControl(11));
    g_posted.clear();
    Press(DIK_RETURN);
    EXPECT_EQ(checked(11), 1);
    EXPECT_EQ(Posted(WM_COMMAND), (std::vector<UINT>{11, 11}));
}

TEST_F(MenuControlsTest, EditTypingFollowsShiftAndCapsLock) {
    OpenScreen({Item("Edit", 21, "", 0x50810080, 10, 10, 150, 20)});
    auto* edit = Ctrl<CCtrlEdit>(21);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(m_menu->GetFocusWindow(), edit);
    Press(DIK_A);                   // a
    Hold(DIK_LSHIFT, true);
    Press(DIK_A);                   // A
    Hold(DIK_LSHIFT, false);
    m_backend->Input().capsLock = true;
    Press(DIK_A);                   // A
    Hold(DIK_LSHIFT, true);
    Press(DIK_A);                   // a
    Hold(DIK_LSHIFT, false);
    m_backend->Input().capsLock = false;
    Press(DIK_1);
    Press(DIK_SPACE);
    EXPECT_EQ(edit->GetText(), "aAAa1 "); // the blank typed last is kept
    Press(DIK_LEFT);
    Press(DIK_BACK);
    EXPECT_EQ(edit->GetText(), "aAAa");
    std::string window;
    edit->GetWindowText(window);
    EXPECT_EQ(window, "aAAa");
    // The caret blinks on the timer.
    const std::string before = edit->GetDrawText();
    m_backend->Sleep(GetCaretBlinkTime() + 1);
    DispatchPendingMessages();
    EXPECT_NE(edit->GetDrawText(), before);
    EXPECT_TRUE(edit->GetDrawText() == "aAAa_" || edit->GetDrawText() == "aAAa");
}

TEST_F(MenuControlsTest, LongTextsStayInTheirControls) {
    OpenScreen({Item("Edit", 21, "", 0x50810080, 10, 10, 80, 14), Item("ListBox", 22, "", 0x50A10101, 10, 40, 80, 40)});
    auto* edit = Ctrl<CCtrlEdit>(21);
    std::string script;
    for (int i = 0; i < 300; ++i) script += std::to_string(2 * i + 1) + " key 30 down\n" + std::to_string(2 * i + 2) + " key 30 up\n";
    Script(script);
    Frame(600);
    EXPECT_EQ(edit->GetText(), std::string(300, 'a'));

    const std::string longItem(5000, 'W');
    auto* list = m_dlg->GetControl(22);
    ASSERT_EQ(::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(longItem.c_str())), 0);
    const LRESULT len = ::SendMessage(list, LB_GETTEXTLEN, 0, 0);
    ASSERT_EQ(len, 5000);
    std::vector<char> buffer(size_t(len) + 1, 'x');
    EXPECT_EQ(::SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer.data())), 5000);
    EXPECT_EQ(std::string(buffer.data()), longItem);
    EXPECT_EQ(::SendMessage(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buffer.data())), LB_ERR);

    // Drawn, neither text reaches past its control.
    m_primary->Fill(RGB(0, 0, 0));
    const RECT e = Rect(21), l = Rect(22);
    m_dlg->GetControl(21)->Draw(e.left, e.top, e.right, e.bottom, m_primary.get(), 0);
    m_dlg->GetControl(22)->Draw(l.left, l.top, l.right, l.bottom, m_primary.get(), 0);
    for (int y = 0; y < 480; y += 2)
        for (int x = std::max<int>(e.right, l.right); x < 640; ++x) ASSERT_EQ(At(x, y), 0) << x << "," << y;
}

TEST_F(MenuControlsTest, ListOfTenInFourRowsScrollsTheSelectionIntoView) {
    OpenScreen({Item("ListBox", 31, "", 0x50A10101, 10, 10, 120, 200)});
    auto* list = Ctrl<CCtrlListBox>(31);
    const int h = MeasureRowHeight(list->GetFont()) + 2;
    const RECT r = Rect(31);
    list->SetWindowPos(nullptr, 0, 0, r.right - r.left, 4 * h + h / 2, SWP_NOMOVE | SWP_NOZORDER);
    m_menu->Activate(m_dlg.get());
    for (int i = 0; i < 10; ++i) {
        const std::string t = "Item " + std::to_string(i);
        ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
    }
    EXPECT_EQ(list->m_nVisibleRows, 4);
    EXPECT_TRUE(list->m_bMoreBelow);
    for (int sel : {1, 2}) {
        list->SetCurSel(sel);
        EXPECT_EQ(list->m_nTopIndex, 0);
    }
    list->SetCurSel(3);
    EXPECT_EQ(list->m_nTopIndex, 1); // items 1 to 4 shown, the selection on the third row
    list->SetCurSel(9);
    EXPECT_EQ(list->m_nTopIndex, 6);
    EXPECT_FALSE(list->m_bMoreBelow);
    // Keys move the selection (it has the focus) and report it as a click would, without the
    // click; a key that moves nothing reports nothing.
    Press(DIK_UP);
    EXPECT_EQ(list->m_nCurSel, 8);
    Press(DIK_DOWN);
    Press(DIK_DOWN);
    EXPECT_EQ(list->m_nCurSel, 9);
    EXPECT_EQ(Posted(CCtrlListBox::WM_LIST_CLICKED), (std::vector<UINT>{8, 9}));
    EXPECT_TRUE(SoundsPlayed().empty());
    g_posted.clear();
    // A click selects the row under the pointer and reports its index.
    const RECT now = Rect(31);
    MoveTo(now.left + 20, now.top + h + h / 2);
    Script("2 button 0 down\n3 button 0 up");
    Frame(3);
    EXPECT_EQ(list->m_nCurSel, 7);
    EXPECT_EQ(Posted(CCtrlListBox::WM_LIST_CLICKED), (std::vector<UINT>{7}));
    EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"click"});
    // Deleting keeps a selection inside the list; an index outside changes nothing.
    ::SendMessage(list, LB_DELETESTRING, 42, 0);
    EXPECT_EQ(::SendMessage(list, LB_GETCOUNT, 0, 0), 10);
    list->SetCurSel(9);
    ::SendMessage(list, LB_DELETESTRING, 9, 0);
    EXPECT_EQ(::SendMessage(list, LB_GETCURSEL, 0, 0), 8);
}

TEST_F(MenuControlsTest, ComboShowsMoreAndScrolls) {
    OpenScreen({Item("ComboBox", 41, "", 0x40020012, 10, 200, 105, 68), Item("Button", 42, "Other", 0x50010000, 250, 10)});
    auto* combo = Ctrl<CCtrlCombo>(41);
    const int h = combo->m_nItemHeight;
    ASSERT_GT(h, 0);
    EXPECT_EQ(Rect(41).bottom - Rect(41).top, h); // one row high
    // The list reaches down to the screen's bottom in whole rows.
    EXPECT_EQ(combo->m_rcList.top, h);
    EXPECT_LE(Rect(41).top + combo->m_rcList.bottom, 480);
    EXPECT_GT(Rect(41).top + combo->m_rcList.bottom + h, 480);
    const int rows = combo->m_nVisibleRows;
    for (int i = 0; i < rows + 5; ++i) {
        const std::string t = "Choice " + std::to_string(i);
        ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
        ::SendMessage(combo, CB_SETITEMDATA, WPARAM(i), 100 + i);
    }
    EXPECT_TRUE(combo->m_bMoreBelow);

    // Open it by keys (Tab to it, Enter), walk down past the last item row: the list scrolls.
    Press(DIK_TAB);
    Press(DIK_RETURN);
    ASSERT_TRUE(combo->m_bDropped);
    for (int i = 0; i < rows - 1; ++i) Press(DIK_DOWN); // the first selects item 0
    EXPECT_EQ(combo->m_nCurSel, rows - 2);
    EXPECT_EQ(combo->m_nTopIndex, 0); // the last row shows "More..."
    Press(DIK_DOWN);
    EXPECT_EQ(combo->m_nTopIndex, 1);
    // Enter confirms: the text follows, the item's data is reported.
    Press(DIK_RETURN);
    EXPECT_FALSE(combo->m_bDropped);
    EXPECT_EQ(combo->GetText(), "Choice " + std::to_string(rows - 1));
    ASSERT_EQ(Posted(CCtrlCombo::WM_COMBO_CHOSEN).size(), 1u);
    EXPECT_EQ(g_posted.back().wParam, WPARAM(100 + rows - 1));
    EXPECT_EQ(m_dlg->GetResult(), 0); // the screen was not confirmed with it

    // The pointer resting on the last visible row scrolls it by the timer.
    const RECT c = Rect(41);
    MoveTo(c.left + 5, c.top + 2);
    Script("2 button 0 down\n3 button 0 up");
    Frame(3);
    ASSERT_TRUE(combo->m_bDropped);
    EXPECT_EQ(combo->m_nTopIndex, 1); // opened from the top, the selection in view
    MoveTo(c.left + 5, c.top + combo->m_rcList.top + (rows - 1) * h + h / 2);
    Frame();
    const int top = combo->m_nTopIndex;
    for (int i = 0; i < 3; ++i) {
        m_backend->Sleep(CCtrlCombo::kScrollMs);
        DispatchPendingMessages();
    }
    EXPECT_EQ(combo->m_nTopIndex, std::min(top + 3, combo->m_list.Count() - rows + 1));
    // Tab while the list is open is the list's too: the focus and the open list stay.
    Press(DIK_TAB);
    EXPECT_TRUE(combo->m_bDropped);
    EXPECT_EQ(m_menu->GetFocusWindow(), combo);
    // Escape closes it and keeps the choice made before.
    Press(DIK_ESCAPE);
    EXPECT_FALSE(combo->m_bDropped);
    EXPECT_EQ(combo->GetText(), "Choice " + std::to_string(rows - 1));
    EXPECT_EQ(::SendMessage(combo, CB_GETCURSEL, 0, 0), rows - 1);
    EXPECT_EQ(Posted(CCtrlCombo::WM_COMBO_CHOSEN).size(), 1u);
    EXPECT_EQ(m_dlg->GetResult(), 0); // nor cancelled by the Escape the list took
}

TEST_F(MenuControlsTest, SelectStringSearchesPrefixesFromTheStart) {
    OpenScreen({Item("ComboBox", 41, "", 0x40020012, 10, 10, 105, 68)});
    auto* combo = m_dlg->GetControl(41);
    for (const char* t : {"Mask", "Fins", "Suit", "fin tips"}) ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    ::SendMessage(combo, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(::SendMessage(combo, CB_SELECTSTRING, 0, reinterpret_cast<LPARAM>("")), CB_ERR);
    EXPECT_EQ(::SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(::SendMessage(combo, CB_SELECTSTRING, 0, reinterpret_cast<LPARAM>("nothing")), CB_ERR);
    EXPECT_EQ(::SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(::SendMessage(combo, CB_SELECTSTRING, 2, reinterpret_cast<LPARAM>("FIN")), 3); // from 2 on
    EXPECT_EQ(::SendMessage(combo, CB_SELECTSTRING, 99, reinterpret_cast<LPARAM>("fin")), 1); // wraps round
    std::string text;
    combo->GetWindowText(text);
    EXPECT_EQ(text, "Fins");
    EXPECT_EQ(::SendMessage(combo, CB_GETITEMDATA, 7, 0), CB_ERR);
    ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(::SendMessage(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(::SendMessage(combo, CB_GETCURSEL, 0, 0), -1);
}

TEST_F(MenuControlsTest, EmptyStaticDrawsNothing) {
    OpenScreen({Item("Static", 51, "", 0x50020000, 10, 10, 100, 20), Item("Static", 52, "Suit", 0x50020000, 10, 40, 100, 20)});
    m_primary->Fill(RGB(200, 200, 200));
    const uint16_t grey = At(0, 0);
    const RECT a = Rect(51), b = Rect(52);
    m_dlg->GetControl(51)->Draw(a.left, a.top, a.right, a.bottom, m_primary.get(), 0);
    m_dlg->GetControl(52)->Draw(b.left, b.top, b.right, b.bottom, m_primary.get(), 0);
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) ASSERT_EQ(At(x, y), grey);
    EXPECT_NE(At(b.right - 2, b.bottom - 2), grey); // the text's backdrop darkens
}

TEST_F(MenuControlsTest, SliderProgressAndImageListValues) {
    OpenScreen({Item("msctls_trackbar32", 61, "", 0x50010000, 10, 10, 150, 20),
                Item("msctls_progress32", 62, "", 0x50000000, 10, 40, 150, 14), Item("Static", 63, "Image List:", 0x50000000, 10, 70, 40, 40)});
    auto* slider = Ctrl<CCtrlSlider>(61);
    EXPECT_EQ(slider->m_nThumbPos, 50); // the thumb starts 50 pixels in
    ::SendMessage(slider, TBM_SETPOS, TRUE, 80);
    EXPECT_EQ(::SendMessage(slider, TBM_GETPOS, 0, 0), 80);
    // Dragged by its thumb, the thumb follows the pointer within its track.
    const RECT s = Rect(61);
    MoveTo(s.left + slider->m_nThumbPos + 2, s.top + 2);
    Script("2 button 0 down");
    Frame(2);
    EXPECT_TRUE(slider->m_bDragging);
    MoveTo(s.left + 3, s.top + 2);
    Frame();
    EXPECT_EQ(::SendMessage(slider, TBM_GETPOS, 0, 0), 0);
    Script("1 button 0 up");
    Frame();
    EXPECT_FALSE(slider->m_bDragging);
    Press(DIK_TAB);
    EXPECT_EQ(m_menu->GetFocusWindow(), slider);
    Press(DIK_RIGHT);
    EXPECT_EQ(::SendMessage(slider, TBM_GETPOS, 0, 0), 10);

    auto* progress = m_dlg->GetControl(62);
    EXPECT_EQ(::SendMessage(progress, PBM_GETPOS, 0, 0), 25);
    EXPECT_EQ(::SendMessage(progress, PBM_SETPOS, 60, 0), 25);
    ::SendMessage(progress, PBM_SETRANGE32, 0, 200);
    EXPECT_EQ(::SendMessage(progress, PBM_GETPOS, 0, 0), 60);

    auto* images = Ctrl<CCtrlImageList>(63);
    images->SetFrames(2001, 3, 100);
    EXPECT_EQ(images->GetFrameCount(), 3);
    for (int i = 0; i < 4; ++i) {
        m_backend->Sleep(100);
        DispatchPendingMessages();
    }
    EXPECT_EQ(images->GetCurrentFrame(), 1);
}
