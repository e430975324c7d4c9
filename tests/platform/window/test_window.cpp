// The window tree, message delivery, timers, focus and capture.
#include "test_window_support.h"

#include "platform/Clock.h"

using wndtest::LogWnd;
using wndtest::WindowTest;
using Lines = std::vector<std::string>;

namespace {

// Deletes itself once destroyed, like the windows a dialog template makes.
class SelfDeletingWnd : public LogWnd {
public:
    using LogWnd::LogWnd;
    // The base call must come first, because it still uses the object to log; after the delete no
    // member may be touched.
    void PostNcDestroy() override {
        LogWnd::PostNcDestroy();
        delete this;
    }
};

} // namespace

TEST_F(WindowTest, SentMessagesRunAtOncePostedOnesInOrderFromTheQueue) {
    LogWnd a(log, "a"), b(log, "b");
    ASSERT_TRUE(a.Make(nullptr));
    ASSERT_TRUE(b.Make(nullptr));
    log.clear();

    // Three messages are queued for two windows, through both the free function and the member,
    // and then one is sent. The sent one must overtake them, while the queue keeps one order
    // across windows.
    EXPECT_TRUE(PostMessage(&a, WM_USER + 1, 0, 0));
    EXPECT_TRUE(b.PostMessage(WM_USER + 2));
    EXPECT_TRUE(PostMessage(&a, WM_USER + 3, 0, 0));
    SendMessage(&b, WM_USER + 4, 0, 0);
    // The expected names put decimal digits after the 0x: WM_USER + 4 is 1028, so the line reads
    // b:0x1028. New expectations have to follow the same form.
    EXPECT_EQ(log, (Lines{"b:0x" + std::to_string(WM_USER + 4)}));

    // The result is the number of messages handed out, which the other tests use to show that
    // nothing was left waiting.
    EXPECT_EQ(DispatchPendingMessages(), 3);
    EXPECT_EQ(log, (Lines{"b:0x" + std::to_string(WM_USER + 4), "a:0x" + std::to_string(WM_USER + 1),
                          "b:0x" + std::to_string(WM_USER + 2), "a:0x" + std::to_string(WM_USER + 3)}));
    EXPECT_EQ(DispatchPendingMessages(), 0);
}

TEST_F(WindowTest, SendMessageReturnsTheHandlersResultAndNothingForNoWindow) {
    struct Answer : CWnd {
        LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
            // An answer that depends on both parameters: 20 * 2 + 2 gives 42, so a lost or swapped
            // parameter would show.
            if (m == WM_USER) return static_cast<LRESULT>(w * 2 + l);
            return CWnd::WindowProc(m, w, l);
        }
    } w;
    EXPECT_EQ(SendMessage(&w, WM_USER, 20, 2), 0); // not created yet
    ASSERT_TRUE(w.Create(nullptr, "", 0, CRect(0, 0, 1, 1), nullptr, 0));
    EXPECT_EQ(SendMessage(&w, WM_USER, 20, 2), 42);
    EXPECT_EQ(SendMessage(nullptr, WM_USER, 20, 2), 0);
    EXPECT_FALSE(PostMessage(nullptr, WM_USER, 0, 0));
}

TEST_F(WindowTest, CommandsReachTheHandlerMappedToTheControlId) {
    CWnd dialog;
    ASSERT_TRUE(dialog.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 640, 480), nullptr, 0));
    CWnd ok, back, other;
    ASSERT_TRUE(ok.Create("BUTTON", "OK", WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 5, 5), &dialog, IDOK));
    ASSERT_TRUE(back.Create("Button", "Back", WS_CHILD, CRect(0, 0, 5, 5), &dialog, 1003));
    ASSERT_TRUE(other.Create(nullptr, "", WS_CHILD, CRect(0, 0, 5, 5), &dialog, 77));
    std::vector<int> fired;
    dialog.MapCommand(IDOK, [&] { fired.push_back(IDOK); });
    dialog.MapCommand(1003, [&] { fired.push_back(1003); });

    ok.SendMessage(BM_CLICK);                                              // a button tells its parent
    dialog.PostMessage(WM_COMMAND, 1003, reinterpret_cast<LPARAM>(&back)); // or a control posts it
    dialog.SendMessage(WM_COMMAND, 4242, 0);                               // nobody mapped: ignored
    other.SendMessage(BM_CLICK);                                           // not a button: nothing
    // The posted command for 1003 is still in the queue, so only the click sent to OK has arrived.
    // The unmapped id and the click on the plain window leave no trace.
    EXPECT_EQ(fired, (std::vector<int>{IDOK}));
    DispatchPendingMessages();
    EXPECT_EQ(fired, (std::vector<int>{IDOK, 1003}));

    dialog.MapCommand(IDOK, nullptr); // unmapped again
    ok.SendMessage(BM_CLICK);
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(WindowTest, OnCommandOverrideSeesIdAndSenderAndMayDestroyItsWindow) {
    struct Screen : CWnd {
        // The low word of wParam is the control's id and lParam is the sender. Both are stored
        // before DestroyWindow; they can be read afterwards because the object is a local of the
        // test and only its window is gone.
        BOOL OnCommand(WPARAM w, LPARAM l) override {
            id = LOWORD(w);
            from = reinterpret_cast<CWnd*>(l);
            if (id == IDCANCEL) DestroyWindow();
            return TRUE;
        }
        int id = 0;
        CWnd* from = nullptr;
    } screen;
    ASSERT_TRUE(screen.Create(nullptr, "", 0, CRect(0, 0, 640, 480), nullptr, 0));
    CWnd button;
    ASSERT_TRUE(button.Create("Button", "Cancel", WS_CHILD, CRect(0, 0, 5, 5), &screen, IDCANCEL));
    button.SendMessage(BM_CLICK);
    EXPECT_EQ(screen.id, IDCANCEL);
    EXPECT_EQ(screen.from, &button);
    EXPECT_FALSE(screen.IsWindow());
    EXPECT_FALSE(button.IsWindow()); // went with its parent
}

TEST_F(WindowTest, DestroyNotifiesParentFirstTearsDownChildrenFirst) {
    LogWnd p(log, "p"), a(log, "a"), a1(log, "a1"), b(log, "b");
    ASSERT_TRUE(p.Make(nullptr));
    ASSERT_TRUE(a.Make(&p));
    ASSERT_TRUE(a1.Make(&a));
    ASSERT_TRUE(b.Make(&p));
    EXPECT_EQ(For("a1"), (Lines{"a1:NCCREATE", "a1:CREATE"}));
    log.clear();

    EXPECT_TRUE(p.DestroyWindow());
    // DESTROY goes to a parent before its children, NCDESTROY and the post step after them. Each
    // child's subtree is finished before the next child starts: a with its a1 is done before b
    // hears anything, and p closes the list.
    EXPECT_EQ(log, (Lines{"p:DESTROY", "a:DESTROY", "a1:DESTROY", "a1:NCDESTROY", "a1:post", "a:NCDESTROY",
                          "a:post", "b:DESTROY", "b:NCDESTROY", "b:post", "p:NCDESTROY", "p:post"}));
    for (CWnd* w : {static_cast<CWnd*>(&p), static_cast<CWnd*>(&a), static_cast<CWnd*>(&a1), static_cast<CWnd*>(&b)}) {
        EXPECT_FALSE(IsWindow(w));
        EXPECT_EQ(w->GetSafeHwnd(), nullptr);
        EXPECT_EQ(w->GetParent(), nullptr);
    }
    EXPECT_FALSE(p.DestroyWindow()); // once only
    log.clear();
    // The C++ objects still exist here, but without a window a post is refused and a send returns
    // 0, and neither reaches the handler.
    EXPECT_FALSE(PostMessage(&a, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(&a, WM_USER, 0, 0), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(WindowTest, ChildrenSeeTheirParentDuringItsDestroyMessage) {
    struct Parent : CWnd {
        void OnDestroy() override {
            // Counted before the base handler runs, so it shows the state in which the message
            // arrives.
            childrenAtDestroy = GetChildren().size();
            CWnd::OnDestroy();
        }
        // Starts at a value that no outcome gives, so a handler that never ran is told apart from
        // one that saw no children.
        size_t childrenAtDestroy = 99;
    } p;
    ASSERT_TRUE(p.Create(nullptr, "", 0, CRect(0, 0, 9, 9), nullptr, 0));
    CWnd c1, c2;
    ASSERT_TRUE(c1.Create(nullptr, "", WS_CHILD, CRect(0, 0, 1, 1), &p, 1));
    ASSERT_TRUE(c2.Create(nullptr, "", WS_CHILD, CRect(0, 0, 1, 1), &p, 2));
    p.DestroyWindow();
    EXPECT_EQ(p.childrenAtDestroy, 2u);
}

TEST_F(WindowTest, DeletingAWindowObjectDestroysItsWindowAndUnlinksIt) {
    CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, "", 0, CRect(0, 0, 9, 9), nullptr, 0));
    CWnd first;
    ASSERT_TRUE(first.Create(nullptr, "", WS_CHILD, CRect(0, 0, 1, 1), &parent, 1));
    auto* middle = new LogWnd(log, "m");
    ASSERT_TRUE(middle->Make(&parent, 2));
    CWnd last;
    ASSERT_TRUE(last.Create(nullptr, "", WS_CHILD, CRect(0, 0, 1, 1), &parent, 3));
    // Gives the window a timer, a waiting message and the focus, so that its destructor has one of
    // each to clear away.
    middle->SetTimer(1, 10);
    middle->PostMessage(WM_USER);
    middle->SetFocus();
    // Kept for its address only; it must not be dereferenced after the delete.
    CWnd* stale = middle;
    delete middle;

    EXPECT_FALSE(IsWindow(stale));
    EXPECT_EQ(parent.GetChildren(), (std::vector<CWnd*>{&first, &last}));
    EXPECT_EQ(first.GetWindow(GW_HWNDNEXT), &last);
    EXPECT_EQ(GetFocus(), nullptr);
    // Longer than the 10 ms of the timer, so one that was left behind would be due.
    platform::Sleep(50);
    EXPECT_EQ(DispatchPendingMessages(), 0); // its message and timer went with it
}

// A window made in the memory of a destroyed one has its HWND, but not its creation number.
TEST_F(WindowTest, AWindowMadeWhereADestroyedOneLayIsToldApartByItsCreationNumber) {
    // Placement new in one buffer makes sure that both windows get the same address, which two
    // heap allocations would not.
    alignas(CWnd) unsigned char place[sizeof(CWnd)];
    auto* first = new (place) CWnd;
    ASSERT_TRUE(first->Create(nullptr, "", 0, CRect(0, 0, 1, 1), nullptr, 0));
    const uint64_t number = first->GetCreationNumber();
    // An object made by placement new has to be ended by calling its destructor; delete would try
    // to free the buffer.
    first->~CWnd();
    auto* second = new (place) CWnd;
    ASSERT_TRUE(second->Create(nullptr, "", 0, CRect(0, 0, 1, 1), nullptr, 0));
    EXPECT_EQ(static_cast<CWnd*>(second), first);
    // The old pointer passes as a live window, since it now names the second one. The creation
    // number is what tells a holder of an old handle that its window has gone.
    EXPECT_TRUE(IsWindow(first));
    EXPECT_GT(second->GetCreationNumber(), number);
    second->~CWnd();
}

TEST_F(WindowTest, NothingReachesASelfDeletedWindow) {
    CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, "", 0, CRect(0, 0, 9, 9), nullptr, 0));
    auto* w = new SelfDeletingWnd(log, "w");
    ASSERT_TRUE(w->Make(&parent));
    // Leaves a timer, a message and the capture pointing at the window. Each would lead to freed
    // memory if it outlived the object.
    w->SetTimer(7, 20);
    w->PostMessage(WM_USER);
    w->SetCapture();
    parent.DestroyWindow(); // takes w down, which deletes itself
    EXPECT_EQ(log.back(), "w:post");
    log.clear();
    // Well past the 20 ms of the timer, so a forgotten one would fire in the next dispatch.
    platform::Sleep(100);
    EXPECT_EQ(DispatchPendingMessages(), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowTest, ChildWindowsNeedALiveParent) {
    CWnd orphan;
    EXPECT_FALSE(orphan.Create(nullptr, "", WS_CHILD, CRect(0, 0, 1, 1), nullptr, 1));
    CWnd gone;
    ASSERT_TRUE(gone.Create(nullptr, "", 0, CRect(0, 0, 1, 1), nullptr, 0));
    gone.DestroyWindow();
    // The parent object is still there but its window is destroyed, which must count as having no
    // parent.
    EXPECT_FALSE(orphan.Create(nullptr, "", WS_CHILD, CRect(0, 0, 1, 1), &gone, 1));
    EXPECT_FALSE(orphan.IsWindow());

    struct Refuses : CWnd {
        // An answer of -1 to the create message refuses the window, so Create fails and leaves
        // nothing behind.
        int OnCreate(CREATESTRUCT*) override { return -1; }
    } refuses;
    EXPECT_FALSE(refuses.Create(nullptr, "", 0, CRect(0, 0, 1, 1), nullptr, 0));
    EXPECT_FALSE(refuses.IsWindow());
}

TEST_F(WindowTest, TreeKeepsCreationOrderAndAnswersRelations) {
    CWnd dlg;
    ASSERT_TRUE(dlg.Create(nullptr, "", 0, CRect(0, 0, 640, 480), nullptr, 0));
    CWnd c[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(c[i].Create(nullptr, "", WS_CHILD, CRect(0, 0, 1, 1), &dlg, 10 + i));
    EXPECT_EQ(dlg.GetWindow(GW_CHILD), &c[0]);
    EXPECT_EQ(c[0].GetWindow(GW_HWNDNEXT), &c[1]);
    EXPECT_EQ(c[2].GetWindow(GW_HWNDNEXT), nullptr);
    EXPECT_EQ(c[1].GetWindow(GW_HWNDPREV), &c[0]);
    EXPECT_EQ(c[1].GetWindow(GW_HWNDFIRST), &c[0]);
    EXPECT_EQ(c[1].GetWindow(GW_HWNDLAST), &c[2]);
    // The ids run from 10 to 12 in creation order, so 11 is the middle child.
    EXPECT_EQ(dlg.GetDlgItem(11), &c[1]);
    EXPECT_EQ(dlg.GetDlgItem(99), nullptr);
    EXPECT_EQ(c[2].GetParent(), &dlg);
    EXPECT_TRUE(dlg.IsChild(&c[2]));
    EXPECT_FALSE(c[2].IsChild(&dlg));

    // Z order moves only when asked.
    c[0].SetWindowPos(nullptr, 5, 5, 2, 2, SWP_NOZORDER);
    EXPECT_EQ(dlg.GetChildren(), (std::vector<CWnd*>{&c[0], &c[1], &c[2]}));
    // The child list runs from top to bottom, so the bottom is its end.
    c[0].SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(dlg.GetChildren(), (std::vector<CWnd*>{&c[1], &c[2], &c[0]}));
    // The first argument names the window to go behind: c[0] lands directly after c[1].
    c[0].SetWindowPos(&c[1], 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(dlg.GetChildren(), (std::vector<CWnd*>{&c[1], &c[0], &c[2]}));
    c[2].SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(dlg.GetChildren(), (std::vector<CWnd*>{&c[2], &c[1], &c[0]}));
    CRect r;
    c[0].GetWindowRect(&r);
    EXPECT_EQ(r, CRect(5, 5, 7, 7)); // the moves above kept position and size
}

TEST_F(WindowTest, RectanglesAreInParentClientAndScreenCoordinates) {
    CWnd top, mid, leaf;
    ASSERT_TRUE(top.Create(nullptr, "", 0, CRect(0, 0, 640, 480), nullptr, 0));
    ASSERT_TRUE(mid.Create(nullptr, "", WS_CHILD, CRect(100, 50, 300, 250), &top, 1));
    ASSERT_TRUE(leaf.Create(nullptr, "", WS_CHILD, CRect(10, 20, 40, 30), &mid, 2));
    CRect r;
    leaf.GetWindowRect(&r);
    // Offsets add up along the parents: 100 + 10 and 50 + 20 give the corner 110, 70, and the size
    // of 30 by 10 stays.
    EXPECT_EQ(r, CRect(110, 70, 140, 80));
    leaf.GetClientRect(&r);
    EXPECT_EQ(r, CRect(0, 0, 30, 10));
    mid.ScreenToClient(&r); // a rectangle given in screen coordinates
    // The rectangle still holds leaf's client area, 0, 0, 30, 10. Taking away mid's corner at 100,
    // 50 gives negative values, which are allowed.
    EXPECT_EQ(r, CRect(-100, -50, -70, -40));

    CPoint p(1, 2);
    leaf.ClientToScreen(&p);
    // Leaf's corner on the screen is 110, 70, so the point 1, 2 lands on 111, 72. The window top
    // lies at 0, 0 and changes nothing below.
    EXPECT_EQ(p, CPoint(111, 72));
    top.ScreenToClient(&p);
    EXPECT_EQ(p, CPoint(111, 72));

    leaf.GetWindowRect(&r);
    mid.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(10, 20, 40, 30));
    leaf.GetClientRect(&r);
    leaf.MapWindowPoints(&mid, &r);
    EXPECT_EQ(r, CRect(10, 20, 40, 30));
    leaf.GetClientRect(&r);
    // A null target stands for the screen, so the result is the same as from GetWindowRect.
    leaf.MapWindowPoints(nullptr, &r);
    EXPECT_EQ(r, CRect(110, 70, 140, 80));
}

TEST_F(WindowTest, MovingAndResizingSendMoveAndSizeWhenTheyChange) {
    LogWnd parent(log, "p"), w(log, "w");
    ASSERT_TRUE(parent.Make(nullptr, 0, CRect(0, 0, 640, 480)));
    ASSERT_TRUE(w.Make(&parent, 1, CRect(10, 10, 30, 20)));
    log.clear();
    w.MoveWindow(10, 10, 50, 20); // same place, new size
    EXPECT_EQ(log, (Lines{"w:SIZE"}));
    log.clear();
    // SWP_NOSIZE makes the two zeros count for nothing: the size of 50 by 20 is kept, and the
    // corner 3, 4 gives 53, 24 at the far end.
    w.SetWindowPos(nullptr, 3, 4, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(log, (Lines{"w:MOVE"}));
    CRect r;
    w.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(3, 4, 53, 24));
    log.clear();
    // The same rectangle again must send neither message.
    w.MoveWindow(CRect(3, 4, 53, 24));
    EXPECT_TRUE(log.empty());
}

TEST_F(WindowTest, TextGoesThroughSetTextAndClassNamesKeepTheirUsualSpelling) {
    struct Trimming : CWnd {
        LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
            if (m == WM_SETTEXT) {
                std::string t = reinterpret_cast<const char*>(l);
                // Text made of blanks only works as well: the first search gives npos and erases
                // it all, then npos + 1 wraps round to 0 and erases nothing from an empty string.
                t.erase(0, t.find_first_not_of(' '));
                t.erase(t.find_last_not_of(' ') + 1);
                // The pointer into t holds only until this handler returns. Calling DefWindowProc
                // directly passes on the trimmed text in place of the original lParam.
                return CWnd::DefWindowProc(m, w, reinterpret_cast<LPARAM>(t.c_str()));
            }
            return CWnd::WindowProc(m, w, l);
        }
    } edit;
    CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, "", 0, CRect(0, 0, 9, 9), nullptr, 0));
    ASSERT_TRUE(edit.Create("EDIT", "  made  ", WS_CHILD, CRect(0, 0, 9, 9), &parent, 5));
    std::string text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, "  made  "); // creation sets the text without WM_SETTEXT
    edit.SetWindowText("  diver ");
    edit.GetWindowText(text);
    EXPECT_EQ(text, "diver");
    char buf[4];
    // Four bytes hold three characters and the closing zero; the zero is not counted in the
    // result.
    EXPECT_EQ(edit.GetWindowText(buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "div");
    EXPECT_EQ(edit.SendMessage(WM_GETTEXTLENGTH), 5);
    // A known class is reported in one spelling however it was given, a window made without a
    // class is called Wnd, and an unknown name is kept as it is.
    EXPECT_EQ(edit.GetClassName(), "Edit");
    EXPECT_EQ(parent.GetClassName(), "Wnd");

    CWnd custom;
    ASSERT_TRUE(custom.Create("msctls_trackbar32", "", WS_CHILD, CRect(0, 0, 1, 1), &parent, 6));
    EXPECT_EQ(custom.GetClassName(), "msctls_trackbar32");
}

TEST_F(WindowTest, StylesVisibilityAndEnabling) {
    LogWnd parent(log, "p"), w(log, "w");
    ASSERT_TRUE(parent.Make(nullptr));
    ASSERT_TRUE(w.Make(&parent, 1));
    EXPECT_TRUE(w.IsWindowVisible());
    parent.ShowWindow(SW_HIDE);
    EXPECT_FALSE(w.IsWindowVisible()); // hidden with its parent
    // Hiding the parent leaves the child's own style bit set, so showing the parent again can
    // bring the child back.
    EXPECT_TRUE(w.GetStyle() & WS_VISIBLE);
    log.clear();
    // Returns whether the window was shown before, going by its own bit: TRUE although the hidden
    // parent keeps it off the screen. The second call changes nothing and sends no message.
    EXPECT_TRUE(w.ShowWindow(SW_HIDE));
    EXPECT_FALSE(w.ShowWindow(SW_HIDE));
    EXPECT_EQ(log, (Lines{"w:SHOWWINDOW"}));

    EXPECT_TRUE(w.IsWindowEnabled());
    // Returns whether the window was disabled before the call, hence FALSE when disabling and TRUE
    // when enabling again.
    EXPECT_FALSE(w.EnableWindow(FALSE));
    EXPECT_FALSE(w.IsWindowEnabled());
    EXPECT_TRUE(w.EnableWindow(TRUE));

    EXPECT_TRUE(w.ModifyStyle(WS_VISIBLE, WS_GROUP | WS_TABSTOP));
    EXPECT_EQ(w.GetStyle(), WS_CHILD | WS_GROUP | WS_TABSTOP);
    EXPECT_FALSE(w.ModifyStyle(0, WS_GROUP)); // no change
    // Hands back the old id, 1, which Make was given.
    EXPECT_EQ(w.SetDlgCtrlID(9), 1);
    EXPECT_EQ(w.GetDlgCtrlID(), 9);
}

// ---- timers ----

TEST_F(WindowTest, TimersFireByTheClockOncePerDueTime) {
    LogWnd w(log, "w");
    ASSERT_TRUE(w.Make(nullptr));
    log.clear();
    EXPECT_NE(w.SetTimer(1, 100), 0u);
    EXPECT_EQ(DispatchPendingMessages(), 0);
    // The checks sit on the exact edge, 99 ms and then 100 ms, so they need a clock that Sleep
    // moves by exactly the given time.
    platform::Sleep(99);
    EXPECT_EQ(DispatchPendingMessages(), 0);
    platform::Sleep(1);
    EXPECT_EQ(DispatchPendingMessages(), 1);
    EXPECT_EQ(log, (Lines{"w:TIMER"}));
    EXPECT_EQ(w.lastWParam, 1u);
    platform::Sleep(350); // late: one message, not a burst to catch up
    EXPECT_EQ(DispatchPendingMessages(), 1);
    // The next period counts from the late firing and not from the old schedule. The timer fired
    // at 450 ms, so nothing comes at 549 and the next message is due at 550.
    platform::Sleep(99);
    EXPECT_EQ(DispatchPendingMessages(), 0);
    platform::Sleep(1);
    EXPECT_EQ(DispatchPendingMessages(), 1);

    EXPECT_TRUE(w.KillTimer(1));
    EXPECT_FALSE(w.KillTimer(1));
    platform::Sleep(1000);
    EXPECT_EQ(DispatchPendingMessages(), 0);
}

TEST_F(WindowTest, SettingATimerAgainRestartsItAndShortOnesAreRaisedToTenMs) {
    LogWnd w(log, "w");
    ASSERT_TRUE(w.Make(nullptr));
    w.SetTimer(UINT_PTR(-1), 150); // ids are any value, -1 included
    platform::Sleep(100);
    // Setting the same id at 100 ms moves the due time from 150 to 250. Hence nothing comes at
    // 200, and one message at 250.
    w.SetTimer(UINT_PTR(-1), 150);
    platform::Sleep(100);
    EXPECT_EQ(DispatchPendingMessages(), 0);
    platform::Sleep(50);
    EXPECT_EQ(DispatchPendingMessages(), 1);
    EXPECT_EQ(w.lastWParam, UINT_PTR(-1));
    // Stopped so that the counts below belong to the next timer alone.
    w.KillTimer(UINT_PTR(-1));

    // Id 0 is valid too, and the result is still not 0, which would mean failure.
    EXPECT_NE(w.SetTimer(0, 0), 0u);
    platform::Sleep(9);
    EXPECT_EQ(DispatchPendingMessages(), 0);
    platform::Sleep(1);
    EXPECT_EQ(DispatchPendingMessages(), 1);
}

TEST_F(WindowTest, DueTimersComeAfterPostedMessagesEarliestFirst) {
    LogWnd a(log, "a"), b(log, "b");
    ASSERT_TRUE(a.Make(nullptr));
    ASSERT_TRUE(b.Make(nullptr));
    // The longer timer is set first and the message is posted last, so the expected order can come
    // only from the rules and not from the order of these calls.
    b.SetTimer(2, 30);
    a.SetTimer(1, 20);
    platform::Sleep(40);
    b.PostMessage(WM_USER);
    log.clear();
    MSG m;
    std::vector<std::string> order;
    // Takes the messages out by hand to see their order before a handler runs. Comparing it with
    // the log then shows that each was delivered as it was taken.
    while (PeekMessage(m)) {
        order.push_back((m.hwnd == &a ? "a:" : "b:") + wndtest::MessageName(m.message));
        DispatchMessage(m);
    }
    EXPECT_EQ(order, (Lines{"b:0x" + std::to_string(WM_USER), "a:TIMER", "b:TIMER"}));
    EXPECT_EQ(log, order);
}

TEST_F(WindowTest, ATimerKilledByAnotherTimersHandlerDoesNotFire) {
    struct Killer : CWnd {
        void OnTimer(UINT_PTR id) override {
            fired.push_back(static_cast<int>(id));
            KillTimer(2);
        }
        std::vector<int> fired;
    } w;
    ASSERT_TRUE(w.Create(nullptr, "", 0, CRect(0, 0, 1, 1), nullptr, 0));
    w.SetTimer(1, 10);
    w.SetTimer(2, 20);
    // Both timers are due by now. Timer 1 goes first and kills timer 2, so a due timer must be
    // checked again when its turn comes and not be queued ahead.
    platform::Sleep(25);
    DispatchPendingMessages();
    EXPECT_EQ(w.fired, (std::vector<int>{1}));
}

// ---- focus and capture ----

TEST_F(WindowTest, FocusMovesWithKillFocusBeforeSetFocus) {
    LogWnd parent(log, "p"), a(log, "a"), b(log, "b");
    ASSERT_TRUE(parent.Make(nullptr));
    ASSERT_TRUE(a.Make(&parent, 1));
    ASSERT_TRUE(b.Make(&parent, 2));
    log.clear();

    EXPECT_EQ(a.SetFocus(), nullptr);
    EXPECT_EQ(log, (Lines{"a:SETFOCUS"}));
    // The wParam of SETFOCUS is the window that had the focus before; 0 means that there was none.
    EXPECT_EQ(a.lastWParam, 0u);
    log.clear();
    EXPECT_EQ(SetFocus(&b), &a);
    EXPECT_EQ(log, (Lines{"a:KILLFOCUS", "b:SETFOCUS"}));
    EXPECT_EQ(a.lastWParam, reinterpret_cast<WPARAM>(&b)); // the window that gets the focus
    EXPECT_EQ(b.lastWParam, reinterpret_cast<WPARAM>(&a)); // the window that had it
    EXPECT_EQ(GetFocus(), &b);
    EXPECT_EQ(CWnd::GetFocus(), &b);
    log.clear();
    EXPECT_EQ(SetFocus(&b), &b); // already there: no messages
    EXPECT_TRUE(log.empty());

    CWnd never;
    EXPECT_EQ(SetFocus(&never), nullptr); // not a window: refused
    EXPECT_EQ(GetFocus(), &b);
    EXPECT_EQ(SetFocus(nullptr), &b);
    EXPECT_EQ(log, (Lines{"b:KILLFOCUS"}));
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowTest, AKillFocusHandlerThatMovesTheFocusWins) {
    struct Sticky : CWnd {
        void OnKillFocus(CWnd*) override {
            if (redirect) {
                CWnd* r = redirect;
                // Cleared before the focus moves, so that a nested call of this handler finds
                // nothing left to do and cannot go round without end.
                redirect = nullptr;
                r->SetFocus();
            }
        }
        CWnd* redirect = nullptr;
    } a;
    LogWnd b(log, "b"), c(log, "c");
    ASSERT_TRUE(a.Create(nullptr, "", 0, CRect(0, 0, 1, 1), nullptr, 0));
    ASSERT_TRUE(b.Make(nullptr));
    ASSERT_TRUE(c.Make(nullptr));
    a.SetFocus();
    a.redirect = &c;
    log.clear();
    // Asks for b, but a's handler gives the focus to c on the way. The outer call has to notice
    // this and give up, or it would take the focus from c again.
    b.SetFocus();
    EXPECT_EQ(GetFocus(), &c);
    EXPECT_EQ(For("b"), Lines{}); // never got it
}

TEST_F(WindowTest, DestroyingTheFocusOrCaptureWindowOrItsParentClearsThem) {
    LogWnd parent(log, "p"), child(log, "c"), other(log, "o");
    ASSERT_TRUE(parent.Make(nullptr));
    ASSERT_TRUE(child.Make(&parent, 1));
    ASSERT_TRUE(other.Make(nullptr));
    child.SetFocus();
    EXPECT_EQ(child.SetCapture(), nullptr);
    // Drops the lines from creating the windows and setting the focus, so that the first entry for
    // c below comes from the destruction.
    log.clear();
    parent.DestroyWindow();
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_FALSE(For("c").empty());
    EXPECT_EQ(For("c").front(), "c:KILLFOCUS"); // told while it still exists

    other.SetCapture();
    // A null window releases the capture and returns the one that held it, as ReleaseCapture does
    // without the return value.
    EXPECT_EQ(SetCapture(nullptr), &other);
    EXPECT_EQ(GetCapture(), nullptr);
    other.SetCapture();
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(WindowTest, CaptureHoldsTheLastWindowGivenIt) {
    CWnd a, b;
    ASSERT_TRUE(a.Create(nullptr, "", 0, CRect(0, 0, 1, 1), nullptr, 0));
    ASSERT_TRUE(b.Create(nullptr, "", 0, CRect(0, 0, 1, 1), nullptr, 0));
    EXPECT_EQ(a.SetCapture(), nullptr);
    EXPECT_EQ(b.SetCapture(), &a);
    EXPECT_EQ(GetCapture(), &b);
    a.DestroyWindow(); // not the holder: capture stays
    EXPECT_EQ(GetCapture(), &b);
}

// ---- the current message and default handling ----

TEST_F(WindowTest, HandlersSeeTheCurrentMessageAndDefaultPassesItOn) {
    struct Filter : CWnd {
        LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
            const MSG* cur = GetCurrentMessage();
            // Copied whole because the pointer is good only while the message is being handled;
            // the checks read the copy afterwards. The test for null covers a call made with no
            // current message.
            if (cur && m == WM_USER) seen = *cur;
            if (m == WM_SETTEXT && blockText) return DefWindowProc(m, w, reinterpret_cast<LPARAM>("blocked"));
            return CWnd::WindowProc(m, w, l);
        }
        void OnClose() override {
            closes++;
            // Default passes the current message on to the default handling, which destroys the
            // window for WM_CLOSE. Leaving the call out is how a window refuses to close.
            if (allowClose) Default();
        }
        MSG seen;
        bool blockText = false;
        bool allowClose = false;
        int closes = 0;
    } w;
    ASSERT_TRUE(w.Create(nullptr, "", 0, CRect(0, 0, 1, 1), nullptr, 0));
    w.SendMessage(WM_USER, 5, 6);
    EXPECT_EQ(w.seen.hwnd, &w);
    EXPECT_EQ(w.seen.wParam, 5u);
    EXPECT_EQ(w.seen.lParam, 6);
    EXPECT_EQ(CWnd::GetCurrentMessage(), nullptr); // nothing outside a handler

    // Setting the text goes through WM_SETTEXT, where the handler swaps in another string before
    // the default handling stores it.
    w.blockText = true;
    w.SetWindowText("x");
    std::string t;
    w.GetWindowText(t);
    EXPECT_EQ(t, "blocked");

    w.SendMessage(WM_CLOSE);
    EXPECT_TRUE(w.IsWindow()); // the handler kept it
    w.allowClose = true;
    w.SendMessage(WM_CLOSE); // default handling destroys it
    EXPECT_FALSE(w.IsWindow());
    EXPECT_EQ(w.closes, 2);
}

TEST_F(WindowTest, ButtonsKeepTheirCheckStateAndAnswerDialogCodes) {
    CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, "", 0, CRect(0, 0, 9, 9), nullptr, 0));
    struct Case {
        const char* cls;
        DWORD style;
        LRESULT code;
    } cases[] = {
        {"Button", BS_AUTORADIOBUTTON, DLGC_RADIOBUTTON | DLGC_BUTTON},
        {"BUTTON", BS_RADIOBUTTON, DLGC_RADIOBUTTON | DLGC_BUTTON},
        {"Button", BS_PUSHBUTTON, DLGC_UNDEFPUSHBUTTON | DLGC_BUTTON},
        {"Button", BS_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON | DLGC_BUTTON},
        {"Button", BS_AUTOCHECKBOX, DLGC_BUTTON},
        {"Static", SS_CENTER, DLGC_STATIC},
        {nullptr, BS_AUTORADIOBUTTON, 0}, // the style bits mean nothing outside a button
    };
    for (const auto& c : cases) {
        // Made inside the loop, so each window is destroyed before the next one takes the same id
        // under the same parent.
        CWnd w;
        ASSERT_TRUE(w.Create(c.cls, "", WS_CHILD | c.style, CRect(0, 0, 1, 1), &parent, 1));
        EXPECT_EQ(w.SendMessage(WM_GETDLGCODE), c.code) << (c.cls ? c.cls : "(none)") << " " << c.style;
    }
    CWnd radio;
    ASSERT_TRUE(radio.Create("Button", "", WS_CHILD | BS_AUTORADIOBUTTON, CRect(0, 0, 1, 1), &parent, 2));
    EXPECT_EQ(radio.SendMessage(BM_GETCHECK), 0);
    radio.SendMessage(BM_SETCHECK, BST_CHECKED);
    EXPECT_EQ(radio.SendMessage(BM_GETCHECK), 1);
}

TEST_F(WindowTest, CursorCountShowsWhileNotNegative) {
    EXPECT_TRUE(IsCursorShown());
    // The result is the new count. It starts at 0, which still shows the cursor, and one hide
    // takes it to -1.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_FALSE(IsCursorShown());
    // Brings the count back to 0, where the test began.
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(IsCursorShown());
}
