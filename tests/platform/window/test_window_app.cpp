// The application object's loop, backend events as messages, and the frame window.
#include "test_window_support.h"

#include "platform/Clock.h"
#include "platform/res/Resources.h"
#include "platform/fs/Settings.h"

using wndtest::LogWnd;
using wndtest::WindowTest;
using Lines = std::vector<std::string>;

namespace {

// Ends the loop by itself after many idle calls, so that a fault cannot hang the tests.
struct TestApp : CWinApp {
    explicit TestApp(const char* name = "Test") : CWinApp(name) {}
    // Records the count before anything else, so a test can compare the whole run of idle calls.
    // With no handler set it answers TRUE, which asks for more idle time.
    BOOL OnIdle(LONG count) override {
        counts.push_back(count);
        // Call number 1001 posts exit code -1. No test here expects that code, so a runaway loop
        // shows as a wrong result from Run.
        if (counts.size() > 1000) PostQuitMessage(-1);
        return onIdle ? onIdle(count) : TRUE;
    }
    int ExitInstance() override {
        ++exits;
        return CWinApp::ExitInstance();
    }
    std::function<BOOL(LONG)> onIdle;
    std::vector<LONG> counts;
    int exits = 0;
};

struct MainWnd : CWnd {
    // Notes the state before the base class sees it, so the list keeps the order of arrival.
    void OnActivateApp(BOOL active, DWORD thread) override {
        activations.push_back(active);
        CWnd::OnActivateApp(active, thread);
    }
    void OnClose() override {
        ++closes;
        // Closing is left to the base class. When closable is false the call is counted but the
        // window stays.
        if (closable) CWnd::OnClose();
    }
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        // Recorded before dispatch, so a message sent from inside another is listed after it:
        // WM_CLOSE lands at index 0 and the WM_DESTROY it causes at index 1.
        messages.push_back(m);
        return CWnd::WindowProc(m, w, l);
    }
    bool Make() { return Create(nullptr, "main", WS_VISIBLE, CRect(0, 0, 640, 480), nullptr, 0) != 0; }
    std::vector<BOOL> activations;
    std::vector<UINT> messages;
    int closes = 0;
    bool closable = true;
};

// The bundle is process-wide: each test puts back what it found.
struct SavedResources {
    // Copies the whole bundle, and the destructor assigns it back. The object must therefore be
    // made before the test touches the bundle.
    SavedResources() : saved(platform::res::Resources()) {}
    ~SavedResources() { platform::res::Resources() = saved; }
    platform::res::ResourceBundle saved;
};

} // namespace

TEST_F(WindowTest, IdleRunsWhileItAsksCountingAgainFromZeroAfterEachMessage) {
    TestApp app;
    LogWnd w(log, "w");
    ASSERT_TRUE(w.Make(nullptr));
    int phase = 0;
    app.onIdle = [&](LONG count) {
        // The message posted at count 3 is handled before the next idle call, and the count then
        // starts over. That gives 0, 1, 2, 3, then 0, 1, 2, where phase 1 quits with code 7.
        if (phase == 0 && count == 3) {
            phase = 1;
            w.PostMessage(WM_USER);
        } else if (phase == 1 && count == 2) {
            PostQuitMessage(7);
        }
        return TRUE;
    };
    // Drops what making the window logged, leaving room for just what the loop dispatches.
    log.clear();
    EXPECT_EQ(app.Run(), 7);
    EXPECT_EQ(app.counts, (std::vector<LONG>{0, 1, 2, 3, 0, 1, 2}));
    EXPECT_EQ(log, (Lines{"w:0x" + std::to_string(WM_USER)}));
    // Run was called directly, without Main, so this one exit shows that Run itself calls
    // ExitInstance.
    EXPECT_EQ(app.exits, 1);
}

TEST_F(WindowTest, QuitComesAfterTheMessagesAlreadyPosted) {
    TestApp app;
    LogWnd w(log, "w");
    ASSERT_TRUE(w.Make(nullptr));
    app.onIdle = [&](LONG) {
        // The quit is posted first on purpose: the loop must still deliver the WM_USER + 1 message
        // posted after it, and must not go idle a second time.
        PostQuitMessage(3);
        w.PostMessage(WM_USER + 1);
        return TRUE;
    };
    log.clear();
    EXPECT_EQ(app.Run(), 3);
    EXPECT_EQ(log, (Lines{"w:0x" + std::to_string(WM_USER + 1)}));
    EXPECT_EQ(app.counts.size(), 1u);
}

namespace {
// Waiting lets virtual time pass, as a real wait would.
struct WaitingBackend : platform::HeadlessBackend {
    // Notes the requested wait, then moves the clock on by the same amount. If the clock stood
    // still here, the timer would never come due and the loop would go on waiting.
    void WaitEvent(uint32_t ms) override {
        waits.push_back(ms);
        Sleep(ms);
    }
    std::vector<uint32_t> waits;
};
} // namespace

TEST_F(WindowTest, AfterIdleSaysNoTheLoopWaitsForTheNextTimer) {
    auto owned = std::make_unique<WaitingBackend>();
    // Ownership moves to SetBackend below, so a plain pointer is kept to read the recorded waits.
    // It is good only while this backend stays installed.
    WaitingBackend* waiting = owned.get();
    platform::SetBackend(std::move(owned));

    TestApp app;
    struct TimerWnd : CWnd {
        void OnTimer(UINT_PTR id) override {
            firedAt = platform::GetTickCount();
            // A timer repeats until it is killed; this makes it fire once.
            KillTimer(id);
        }
        // Zero means "not fired yet". That works because the timer comes due at 50, not at 0.
        uint32_t firedAt = 0;
    } w;
    ASSERT_TRUE(w.Create(nullptr, "", 0, CRect(0, 0, 1, 1), nullptr, 0));
    w.SetTimer(1, 50);
    // The first idle call finds firedAt at 0 and answers FALSE, so the loop waits. The timer
    // message then restarts the count, and the second call, again with count 0, posts the quit.
    app.onIdle = [&](LONG) {
        if (w.firedAt) PostQuitMessage(0);
        return w.firedAt ? TRUE : FALSE;
    };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.counts, (std::vector<LONG>{0, 0})); // once before the wait, once after the timer
    // The wait is the time left to the timer: set at clock 0 for 50 ms, it gives a single wait of
    // 50.
    EXPECT_EQ(waiting->waits, (std::vector<uint32_t>{50}));
    EXPECT_EQ(w.firedAt, 50u);
}

TEST_F(WindowTest, ActivateEventsReachTheMainWindowAsActivateApp) {
    TestApp app;
    MainWnd main;
    ASSERT_TRUE(main.Make());
    app.m_pMainWnd = &main;
    backend->OpenWindow("Reef", 640, 480, false); // reports the window active at once
    // The last flag is the active state. With the TRUE reported by OpenWindow, this FALSE and the
    // TRUE scripted last, the window sees TRUE, FALSE, TRUE.
    backend->Script(0, platform::Event{platform::Event::Type::Activate, 0, 0, false, false});
    backend->Script(0, platform::Event{platform::Event::Type::Key, 30, 0, true});
    backend->Script(0, platform::Event{platform::Event::Type::MouseMotion, 0, 0, false, false, 4, 5});
    backend->Script(0, platform::Event{platform::Event::Type::MouseButton, 0, 0, true});
    backend->Script(0, platform::Event{platform::Event::Type::Activate, 0, 0, false, true});
    main.messages.clear();
    // The scripted events are due at time 0 and are handled before the first idle call, so that
    // call can end the loop.
    app.onIdle = [&](LONG) {
        PostQuitMessage(0);
        return TRUE;
    };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(main.activations, (std::vector<BOOL>{TRUE, FALSE, TRUE}));
    // Keys and the mouse stay in the input state; they make no messages.
    EXPECT_EQ(main.messages, (std::vector<UINT>{WM_ACTIVATEAPP, WM_ACTIVATEAPP, WM_ACTIVATEAPP}));
    // Shows that the key event was taken from the script and kept as state, not lost.
    EXPECT_NE(backend->Input().keys[30], 0);
}

TEST_F(WindowTest, TheCloseButtonClosesTheMainWindowWhichEndsTheLoop) {
    TestApp app;
    MainWnd main;
    ASSERT_TRUE(main.Make());
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD, CRect(0, 0, 1, 1), &main, 1));
    app.m_pMainWnd = &main;
    // The event does not end the loop directly. It becomes WM_CLOSE for the main window, whose
    // default handling destroys it, and that destruction posts the quit.
    backend->Script(0, platform::Event{platform::Event::Type::Quit});
    main.messages.clear();
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(main.closes, 1);
    // The first two messages are pinned by the checks below; what follows WM_DESTROY is left open,
    // as long as something does.
    ASSERT_GE(main.messages.size(), 3u);
    EXPECT_EQ(main.messages[0], WM_CLOSE);
    EXPECT_EQ(main.messages[1], WM_DESTROY);
    EXPECT_FALSE(main.IsWindow());
    EXPECT_FALSE(child.IsWindow());
    // The application drops its pointer when the window goes, so it is not left pointing at a
    // destroyed window.
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(app.counts.size(), 0u); // the quit came before any idle time
}

TEST_F(WindowTest, AMainWindowThatRefusesToCloseKeepsTheLoopGoing) {
    TestApp app;
    MainWnd main;
    ASSERT_TRUE(main.Make());
    main.closable = false;
    app.m_pMainWnd = &main;
    backend->Script(0, platform::Event{platform::Event::Type::Quit});
    // A refused close posts no quit, so idle calls go on from 0 to 4, where the test ends the loop
    // itself with code 2.
    app.onIdle = [&](LONG count) {
        if (count == 4) PostQuitMessage(2);
        return TRUE;
    };
    EXPECT_EQ(app.Run(), 2);
    EXPECT_EQ(main.closes, 1);
    EXPECT_TRUE(main.IsWindow());
    EXPECT_EQ(app.m_pMainWnd, &main);
}

// With m_pMainWnd unset there is no window to ask, so the event ends the loop at once with code 0.
TEST_F(WindowTest, WithoutAMainWindowTheCloseButtonEndsTheLoop) {
    TestApp app;
    backend->Script(0, platform::Event{platform::Event::Type::Quit});
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(app.counts.empty());
}

TEST_F(WindowTest, DestroyingTheMainWindowPostsTheQuitMessage) {
    TestApp app;
    MainWnd main, other;
    ASSERT_TRUE(main.Make());
    ASSERT_TRUE(other.Make());
    app.m_pMainWnd = &main;
    // Both windows are top-level, so what decides is m_pMainWnd. Destroying the other at count 0
    // lets the loop reach count 2; destroying the main one there ends it, although the handler
    // still answers TRUE.
    app.onIdle = [&](LONG count) {
        if (count == 0) other.DestroyWindow(); // not the main window: nothing
        if (count == 2) main.DestroyWindow();
        return TRUE;
    };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.counts, (std::vector<LONG>{0, 1, 2}));
}

TEST_F(WindowTest, MainRunsTheLoopOnlyWhenInitInstanceSucceeds) {
    // Run gives 11 and ExitInstance gives 5, so the result of Main tells which path it took.
    struct App : TestApp {
        BOOL InitInstance() override { return ok; }
        int Run() override {
            ++runs;
            return 11;
        }
        int ExitInstance() override {
            // Called for its counting; its result is dropped in favour of 5.
            TestApp::ExitInstance();
            return 5;
        }
        bool ok = false;
        int runs = 0;
    } app;
    // When InitInstance fails, Main skips Run, calls ExitInstance and returns its value.
    EXPECT_EQ(app.Main(), 5);
    EXPECT_EQ(app.runs, 0);
    EXPECT_EQ(app.exits, 1);
    app.ok = true;
    EXPECT_EQ(app.Main(), 11);
    EXPECT_EQ(app.runs, 1);
}

TEST_F(WindowTest, MessageBoxesGoThroughTheApplication) {
    {
        TestApp app("Reef");
        EXPECT_EQ(AfxGetApp(), &app);
        // Without an override the box reaches the backend, which records it as "title: text" and
        // answers IDOK.
        EXPECT_EQ(AfxMessageBox("Out of air", MB_ICONERROR), IDOK);
        EXPECT_EQ(backend->Messages(), (Lines{"Reef: Out of air"}));

        // Overriding DoMessageBox catches the prompt before the backend, whose list therefore
        // stays at one entry.
        struct Quiet : TestApp {
            int DoMessageBox(const std::string& p, UINT, UINT) override {
                prompts.push_back(p);
                return IDCANCEL;
            }
            Lines prompts;
        } quiet;
        EXPECT_EQ(AfxGetApp(), &quiet); // the newest one
        EXPECT_EQ(AfxMessageBox("hidden"), IDCANCEL);
        EXPECT_EQ(quiet.prompts, Lines{"hidden"});
        EXPECT_EQ(backend->Messages().size(), 1u);
    }
    // Both applications are gone by now. A message box still works without one, but its title is
    // empty, hence the leading colon in the recorded text.
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(AfxMessageBox("plain"), IDOK);
    EXPECT_EQ(backend->Messages().back(), ": plain");
}

TEST_F(WindowTest, AppNameAndRegistryKey) {
    SavedResources keep;
    // With no strings in the bundle, an application made without a name has to fall back to "App".
    platform::res::Resources().Clear();
    TestApp named("Given");
    EXPECT_EQ(named.GetAppName(), "Given");
    TestApp unnamed(nullptr);
    EXPECT_EQ(unnamed.GetAppName(), "App");
    // The name is looked up at the call, not at construction: the same object now answers with the
    // new string, cut at its first line break.
    platform::res::Resources().AddString(IDS_APP_TITLE, "Marrow Test\nmore");
    EXPECT_EQ(unnamed.GetAppName(), "Marrow Test");
    EXPECT_EQ(unnamed.GetRegistryKey(), "");

    // Setting the registry key changes process-wide settings, so the old key is read first and put
    // back at the end.
    std::string key = platform::settings::GetAppKey();
    unnamed.SetRegistryKey("Company");
    EXPECT_EQ(unnamed.GetRegistryKey(), "Company");
    EXPECT_EQ(platform::settings::GetAppKey(), "Company\\Marrow Test"); // where the profiles go
    // Splits the saved key at its first backslash, so "Company\Marrow Test" would give "Company"
    // and "Marrow Test". With no backslash the whole text is the first part and the second is
    // empty.
    size_t cut = key.find('\\');
    platform::settings::SetRegistryKey(key.substr(0, cut), cut == std::string::npos ? "" : key.substr(cut + 1));
}

// ---- frame ----

namespace {
// Shaped like the game's main frame: no style, its own class, no client edge.
struct BareFrame : CFrameWnd {
    BOOL PreCreateWindow(CREATESTRUCT& cs) override {
        // The base class goes first, so that the changes below have the last word on what it fills
        // in.
        if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
        cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
        // Replaces the whole style, including the one passed to LoadFrame, which is why GetStyle
        // gives 0 later.
        cs.style = 0;
        cs.lpszClass = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
        return TRUE;
    }
};
} // namespace

TEST_F(WindowTest, LoadFrameMakesTheTopLevelWindowTitledFromItsString) {
    SavedResources keep;
    platform::res::Resources().AddString(128, "Reef Game\nDocument");
    backend->OpenWindow("Opened", 640, 480, false);
    CFrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    EXPECT_EQ(frame.m_nIDHelp, 128u);
    // The title is the part of the string before the line break; "Document" is left out.
    EXPECT_EQ(frame.GetTitle(), "Reef Game");
    EXPECT_EQ(backend->Title(), "Reef Game");
    EXPECT_EQ(frame.GetParent(), nullptr);
    EXPECT_EQ(frame.GetStyle(), (WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE) & ~WS_CAPTION);
    CRect r;
    frame.GetClientRect(&r);
    // Client and window rectangles agree: the frame fills the 640 by 480 window and sets aside no
    // border or caption.
    EXPECT_EQ(r, CRect(0, 0, 640, 480));
    frame.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(0, 0, 640, 480));

    frame.SetWindowText("Renamed");
    EXPECT_EQ(backend->Title(), "Renamed");
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD, CRect(0, 0, 640, 480), &frame, 114));
    child.SetWindowText("screen");
    EXPECT_EQ(backend->Title(), "Renamed"); // only the top-level window names the game's window
}

TEST_F(WindowTest, LoadFrameWithoutAStringKeepsTheWindowsTitle) {
    SavedResources keep;
    platform::res::Resources().Clear();
    backend->OpenWindow("Opened", 640, 480, false);
    BareFrame frame;
    ASSERT_TRUE(frame.LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    // A missing string leaves the frame's own title empty, and that empty title is not passed on
    // to the backend.
    EXPECT_EQ(frame.GetTitle(), "");
    EXPECT_EQ(backend->Title(), "Opened");
    EXPECT_EQ(frame.GetStyle(), 0u);
    EXPECT_EQ(frame.GetExStyle(), 0u);
    // Equal arguments give an equal class name, so registering again yields the name to compare
    // with. A different class style gives a different name.
    EXPECT_EQ(frame.GetClassName(), AfxRegisterWndClass(0));
    EXPECT_NE(frame.GetClassName(), AfxRegisterWndClass(1));
    EXPECT_FALSE(frame.LoadFrame(128)); // already a window
}

// Uses the bundle as the program ships it, so it relies on the other tests having put back their
// changes.
TEST_F(WindowTest, TheGamesFrameTakesItsTitleFromTheShippedStrings) {
    CFrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    EXPECT_EQ(frame.GetTitle(), "Marrowfin");
    EXPECT_EQ(backend->Title(), "Marrowfin");
    TestApp app(nullptr);
    EXPECT_EQ(app.GetAppName(), "Marrowfin");
}
