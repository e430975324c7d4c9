// The input service over the headless backend: bindings, pointer, messages, demo files.
#include "device/ActionTable.h"
#include "device/DirectInput.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/TestUtil.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using platform::Event;
using platform::HeadlessBackend;

namespace {

// One call of the message sender, kept with its arguments so that a test can check what was sent
// after the service has returned.
struct SentMessage {
    CWnd* wnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Global because the sender is a plain function pointer and cannot carry a fixture with it. SetUp
// empties it, so no messages leak from one test into the next.
std::vector<SentMessage> g_sent;
LRESULT recordSend(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_sent.push_back({wnd, message, wParam, lParam});
    return 0;
}

// The one is 64 bits wide before the shift, so action numbers up to 63 work; shifting a plain int
// that far would be undefined.
uint64_t bit(int n) { return uint64_t{1} << n; }

// Drives the input service with scripted events instead of real devices. Script queues events by
// frame number, Frame delivers and polls them, and the tests then read actions, messages or
// pointer from the service.
class InputTest : public ::testing::Test {
protected:
    // The raw pointer is taken before the move, since the local owner is empty afterwards. The
    // backend is installed before the service is made, and TearDown undoes this in reverse, so the
    // service never outlives its backend.
    void SetUp() override {
        auto b = std::make_unique<HeadlessBackend>();
        hb = b.get();
        platform::SetBackend(std::move(b));
        di = std::make_unique<CDirectInput>();
        g_sent.clear();
        CDirectInput::SetMessageSender(&recordSend);
    }
    void TearDown() override {
        CDirectInput::SetMessageSender(nullptr);
        di.reset();
        platform::SetBackend(nullptr);
    }
    // One frame: the scripted events of this frame arrive, the service polls, a picture is shown.
    void Frame() {
        // The events themselves are dropped: pumping also updates the device state that Poll
        // reads, and that is what the tests look at.
        std::vector<Event> events;
        hb->PumpEvents(events);
        di->Poll();
        uint16_t px = 0;
        // Presenting is what moves the script on to its next frame; the one-pixel picture has no
        // other use. The first Frame of a test is therefore frame 0, and events marked 1 arrive in
        // the second.
        hb->Present(&px, 1, 1, 1);
    }
    // Frame numbers count from the start of the backend, not from this call, so a script added
    // later must use later numbers. A failed assertion here leaves only this helper, not the
    // calling test.
    void Script(const std::string& text) {
        std::string err;
        ASSERT_TRUE(hb->ParseScript(text, err)) << err;
    }
    // Element i holds the actions after the i-th poll of this call. With a fresh backend that
    // index equals the frame number in the script.
    std::vector<uint64_t> RunFrames(int n) {
        std::vector<uint64_t> out;
        for (int i = 0; i < n; ++i) {
            Frame();
            out.push_back(di->GetActions());
        }
        return out;
    }

    // Not owned: the platform layer holds the backend, so this pointer is stale once another
    // backend is set.
    HeadlessBackend* hb = nullptr;
    std::unique_ptr<CDirectInput> di;
};

TEST_F(InputTest, ModeZeroHoldsAndModeOneFiresOncePerPress) {
    di->SetBinding(DIK_UP, 0, 0);
    di->SetBinding(DIK_F, 7, 1);
    // Scripts name keys by decimal scan code: 200 is DIK_UP (0xC8) and 33 is DIK_F (0x21).
    Script("1 key 200 down\n1 key 33 down\n3 key 200 up\n4 key 33 up\n6 key 33 down\n");
    auto a = RunFrames(8);
    // Both keys go down in frame 1. In frame 2 both are still held, but only the mode 0 action
    // remains. F gives bit 7 again in frame 6 because it was released in frame 4.
    std::vector<uint64_t> want = {0, bit(0) | bit(7), bit(0), 0, 0, 0, bit(7), 0};
    EXPECT_EQ(a, want);
}

TEST_F(InputTest, TwoKeysDriveOneActionAndRebindingReplaces) {
    di->SetBinding(DIK_A, 4, 0);
    di->SetBinding(DIK_W, 4, 0);
    Script("1 key 30 down\n2 key 30 up\n3 key 17 down\n4 key 17 up\n");
    auto a = RunFrames(5);
    EXPECT_EQ(a, (std::vector<uint64_t>{0, bit(4), 0, bit(4), 0}));

    // Binding the same key again replaces its action and mode; no second binding is added.
    di->SetBinding(DIK_A, 9, 1);
    // Two and not three: the second binding of A took over the existing entry, which also kept its
    // place at index 0.
    ASSERT_EQ(di->GetBindings().size(), 2u);
    EXPECT_EQ(di->GetBindings()[0].action, 9);
    Script("6 key 30 down\n");
    a = RunFrames(3); // frames 5, 6, 7
    EXPECT_EQ(a, (std::vector<uint64_t>{0, bit(9), 0}));

    di->ClearBindings();
    // Key 30 is still down from frame 6, so it is released first to make frame 10 a real new
    // press. The four frames run are 8 to 11.
    Script("9 key 30 up\n10 key 30 down\n");
    a = RunFrames(4);
    EXPECT_EQ(a, (std::vector<uint64_t>(4, 0)));
}

// A key or button that goes down and up between two polls still counts as down for one poll.
TEST_F(InputTest, TapsWithinOneFrameAreSeenOnce) {
    di->SetBinding(DIK_F, 7, 1);
    di->SetBinding(DIK_UP, 0, 0);
    Script("1 key 33 down\n1 key 33 up\n3 key 200 down\n3 key 200 up\n"
           "5 button 0 down\n5 button 0 up\n");
    auto a = RunFrames(5);
    EXPECT_EQ(a, (std::vector<uint64_t>{0, bit(7), 0, bit(0), 0}));
    uint8_t keys[256];
    platform::input::ReadKeyboard(keys);
    EXPECT_EQ(keys[DIK_F], 0); // seen once, then up
    std::vector<Event> events;
    // Frame 5 is pumped by hand without a poll, so that the ReadMouse calls below are the first to
    // see the button tap. The first read reports it and uses it up, the second finds the button
    // up.
    hb->PumpEvents(events);
    DIMOUSESTATE m;
    platform::input::ReadMouse(m);
    EXPECT_EQ(m.rgbButtons[0], 0x80);
    platform::input::ReadMouse(m);
    EXPECT_EQ(m.rgbButtons[0], 0);
}

// A tick that shows several pictures (a fade, a screen built from its template) and a loop
// that pumps before each message it dispatches: the frames' key changes still reach one poll
// each, so a letter typed twice gives two presses.
TEST_F(InputTest, FramesShownAtOnceStillGiveEachPollOneFramesKeys) {
    Script("1 key 49 down\n2 key 49 up\n3 key 49 down\n4 key 49 up\n5 key 30 down\n5 key 30 up\n"
           "6 key 31 down\n");
    uint16_t px = 0;
    // Six pictures with no pump between them make the script's events of frames 1 to 6 due all at
    // once.
    for (int i = 0; i < 6; ++i) hb->Present(&px, 1, 1, 1);
    std::vector<std::pair<UINT, int>> seen;
    for (int poll = 0; poll < 8; ++poll) {
        std::vector<Event> events;
        // Only the first pump of a round may bring in new changes. If each pump applied another
        // frame, the down and up of key 49 would merge before the poll and a press would be lost.
        for (int pump = 0; pump < 3; ++pump) hb->PumpEvents(events);
        di->Poll();
        const MSG m = di->GetKeyMessage();
        // The low byte of lParam is the scan code, which tells the keys apart whatever virtual key
        // they map to.
        if (m.message) seen.emplace_back(m.message, static_cast<int>(m.lParam & 0xFF));
    }
    // The tap of key 30 within frame 5 spreads over two polls, down and then up. That makes seven
    // messages from eight polls, so one poll has nothing to report.
    const std::vector<std::pair<UINT, int>> want = {{WM_KEYDOWN, 49}, {WM_KEYUP, 49}, {WM_KEYDOWN, 49},
                                                    {WM_KEYUP, 49},   {WM_KEYDOWN, 30}, {WM_KEYUP, 30},
                                                    {WM_KEYDOWN, 31}};
    EXPECT_EQ(seen, want);
}

TEST_F(InputTest, DefaultTableBindsItsKeys) {
    // Fatal, because the loop below and the row-by-row test of the table rely on this count.
    ASSERT_EQ(g_nActionCount, 20);
    for (int r = 0; r < g_nActionCount; ++r)
        di->SetBinding(g_actionTable[r].key, g_actionTable[r].action, g_actionTable[r].mode);
    // "Fire Weapon" on F (mode 1), "Forward" on UP (mode 0), "Collection Screen" on F4.
    Script("1 key 33 down\n1 key 200 down\n1 key 62 down\n");
    auto a = RunFrames(3);
    EXPECT_EQ(a[1], bit(7) | bit(0) | bit(21));
    // All three keys are still held, but Fire Weapon and Collection Screen are mode 1 and fired in
    // the frame before; only Forward goes on.
    EXPECT_EQ(a[2], bit(0));
}

TEST_F(InputTest, PointerStartsCentredAndClampsAtTheEdges) {
    EXPECT_EQ(di->GetPointer(), (POINT{320, 240}));
    // The pointer is kept in half pixels, x from 0 to 1279 and y from 0 to 959. The overshoot at
    // an edge is thrown away, so a small move back counts at once instead of first working off the
    // excess.
    Script("1 mouse -5000 -7000\n2 mouse 1 1\n3 mouse 9000 9000\n4 mouse -1 -1\n5 mouse -1 -1\n");
    Frame();
    Frame();
    EXPECT_EQ(di->GetPointer(), (POINT{0, 0}));
    Frame(); // one pointer unit is half a pixel
    EXPECT_EQ(di->GetPointer(), (POINT{0, 0}));
    Frame();
    EXPECT_EQ(di->GetPointer(), (POINT{639, 479}));
    Frame(); // 1279 - 1 = 1278 -> still pixel 639
    EXPECT_EQ(di->GetPointer(), (POINT{639, 479}));
    // 1277 / 2 = 638 and 957 / 2 = 478, rounded down: the second unit back from the edge is the
    // one that changes the pixel.
    Frame();
    EXPECT_EQ(di->GetPointer(), (POINT{638, 478}));

    // The largest motion there is still stops at the edge.
    Script("6 mouse 2147483647 -2147483648\n");
    Frame();
    EXPECT_EQ(di->GetPointer(), (POINT{639, 0}));

    // SetPointer takes pixels, not the half-pixel units of mouse motion, so the position reads
    // back unchanged.
    di->SetPointer(100, 50);
    EXPECT_EQ(di->GetPointer(), (POINT{100, 50}));
    di->CenterPointer();
    EXPECT_EQ(di->GetPointer(), (POINT{320, 240}));
}

TEST_F(InputTest, MouseMovesAndClicksBecomeMessagesRelativeToTheOrigin) {
    // A made-up window address. It is only compared, never followed, because recordSend just
    // stores the pointer.
    auto* target = reinterpret_cast<CWnd*>(0x1234);
    MSG msg;
    msg.hwnd = target;
    Frame();
    EXPECT_FALSE(di->SendMouseMessages(msg, 0, 0)); // nothing happened
    EXPECT_TRUE(g_sent.empty());

    Script("1 mouse 20 10\n1 key 42 down\n2 button 0 down\n2 key 29 down\n3 button 0 up\n3 mouse 4 0\n"
           "4 button 1 down\n");
    Frame(); // pointer (330, 245), shift held
    EXPECT_TRUE(di->SendMouseMessages(msg, 300, 200));
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].wnd, target);
    EXPECT_EQ(g_sent[0].message, WM_MOUSEMOVE);
    // 20 and 10 units move the pointer by 10 and 5 pixels, from (320, 240) to (330, 245). Less the
    // origin (300, 200) that gives (30, 45).
    EXPECT_EQ(g_sent[0].lParam, MAKELPARAM(30, 45));
    EXPECT_EQ(g_sent[0].wParam, MK_SHIFT);
    // The caller's message is filled in as well as sent, so code that goes on to use it sees the
    // same event.
    EXPECT_EQ(msg.message, WM_MOUSEMOVE);

    g_sent.clear();
    Frame(); // left down, control too
    EXPECT_TRUE(di->SendMouseMessages(msg, 0, 0));
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].message, WM_LBUTTONDOWN);
    // The flags show the state after the event: the button just pressed is included, and shift is
    // still held from frame 1.
    EXPECT_EQ(g_sent[0].wParam, MK_LBUTTON | MK_SHIFT | MK_CONTROL);
    EXPECT_EQ(g_sent[0].lParam, MAKELPARAM(330, 245));

    g_sent.clear();
    Frame(); // button events win over the motion of the same frame
    EXPECT_TRUE(di->SendMouseMessages(msg, 0, 0));
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].message, WM_LBUTTONUP);
    EXPECT_EQ(msg.message, WM_LBUTTONUP);

    g_sent.clear();
    Frame(); // the secondary button only shows in the flags
    EXPECT_FALSE(di->SendMouseMessages(msg, 0, 0));
    EXPECT_TRUE(g_sent.empty());
    // The flags are written to the caller's message even when nothing is sent and the result is
    // false.
    EXPECT_EQ(msg.wParam, MK_RBUTTON | MK_SHIFT | MK_CONTROL);
}

TEST_F(InputTest, SwappedButtonsMakeTheRightButtonPrimary) {
    // Set before any event arrives, so physical button 1 acts as the primary one for the whole
    // script.
    hb->Input().swapButtons = true;
    MSG msg;
    Script("1 button 1 down\n2 button 1 up\n3 button 0 down\n");
    Frame();
    Frame();
    EXPECT_TRUE(di->SendMouseMessages(msg, 0, 0));
    Frame();
    EXPECT_TRUE(di->SendMouseMessages(msg, 0, 0));
    Frame();
    EXPECT_FALSE(di->SendMouseMessages(msg, 0, 0));
    ASSERT_EQ(g_sent.size(), 2u);
    EXPECT_EQ(g_sent[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(g_sent[0].wParam, MK_LBUTTON);
    EXPECT_EQ(g_sent[1].message, WM_LBUTTONUP);
    EXPECT_EQ(msg.wParam, MK_RBUTTON); // the physical left button is now the secondary
}

TEST_F(InputTest, AtMostTenButtonEventsAFrameTheRestFollow) {
    std::string script;
    // Six presses and six releases make twelve button events, two more than one poll takes.
    for (int i = 0; i < 6; ++i) script += "1 button 0 down\n1 button 0 up\n";
    Script(script);
    Frame();
    Frame();
    EXPECT_EQ(di->GetMouseEvents().size(), 10u);
    Frame();
    // The two events left over come with the next poll; they are delayed, not dropped.
    EXPECT_EQ(di->GetMouseEvents().size(), 2u);
    Frame();
    EXPECT_TRUE(di->GetMouseEvents().empty());
}

TEST_F(InputTest, KeyMessageReportsTheLowerCodeOfTwo) {
    Script("1 key 48 down\n1 key 30 down\n3 key 30 up\n4 key 42 down\n4 key 16 down\n");
    Frame();
    EXPECT_EQ(di->GetKeyMessage().message, 0u);
    Frame(); // B (0x30) and A (0x1E) together: A only
    MSG m = di->GetKeyMessage();
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>('A'));
    // The low byte is the scan code 0x1E. The high bits tell a press from a release: 0xA0 in the
    // top byte here, 0x40 for the release below.
    EXPECT_EQ(m.lParam, static_cast<LPARAM>(0xA000001Eu));
    EXPECT_EQ(m.hwnd, nullptr);
    Frame(); // B's change went with the last frame
    EXPECT_EQ(di->GetKeyMessage().message, 0u);
    Frame();
    m = di->GetKeyMessage();
    EXPECT_EQ(m.message, WM_KEYUP);
    EXPECT_EQ(m.lParam, static_cast<LPARAM>(0x4000001Eu));
    Frame(); // left shift has no virtual key: Q is reported
    m = di->GetKeyMessage();
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>('Q'));
}

TEST_F(InputTest, VirtualKeyTableFollowsTheKeyboard) {
    EXPECT_EQ(g_dikToVk[DIK_ESCAPE], VK_ESCAPE);
    EXPECT_EQ(g_dikToVk[DIK_0], '0');
    // Punctuation keys map to their plain ASCII characters.
    EXPECT_EQ(g_dikToVk[DIK_MINUS], '-');
    EXPECT_EQ(g_dikToVk[DIK_SLASH], '/');
    EXPECT_EQ(g_dikToVk[DIK_NUMPAD0], VK_NUMPAD0);
    EXPECT_EQ(g_dikToVk[DIK_F10], VK_F1 + 9);
    // The scan codes of F11 and F12 do not follow on from F10, while the virtual keys do, so a
    // table filled by one run over the function keys would miss them.
    EXPECT_EQ(g_dikToVk[DIK_F11], VK_F1 + 10);
    EXPECT_EQ(g_dikToVk[DIK_RCONTROL], VK_RCONTROL);
    EXPECT_EQ(g_dikToVk[DIK_DELETE], VK_DELETE);
    // A zero entry means the key has no virtual key of its own. Both shifts and the left control
    // are such keys, while the right control above has an entry.
    EXPECT_EQ(g_dikToVk[DIK_LSHIFT], 0);
    EXPECT_EQ(g_dikToVk[DIK_RSHIFT], 0);
    EXPECT_EQ(g_dikToVk[DIK_LCONTROL], 0);
    int count = 0;
    for (int v : g_dikToVk) count += v != 0;
    // Pins the number of filled entries, so an entry added or lost by accident shows up even if it
    // is not among those checked above.
    EXPECT_EQ(count, 99);
}

TEST_F(InputTest, UpperCaseIsShiftExclusiveOrCapsLock) {
    Frame();
    EXPECT_FALSE(di->IsUpperCase());
    // No frame runs between this and the check: caps lock is looked up when asked for, while the
    // shift key arrives through a frame.
    hb->Input().capsLock = true;
    EXPECT_TRUE(di->IsUpperCase());
    // Key 54 is the right shift. With caps lock on it turns upper case off again, and once caps
    // lock is off the held shift alone gives upper case.
    Script("1 key 54 down\n");
    Frame();
    EXPECT_FALSE(di->IsUpperCase());
    hb->Input().capsLock = false;
    EXPECT_TRUE(di->IsUpperCase());
}

TEST_F(InputTest, JoystickIsReadWhenAttached) {
    Frame();
    EXPECT_FALSE(di->HasJoystick());
    // All bits set is the DirectInput value for a centred hat, so a missing joystick reads as no
    // direction and not as 0, which would mean up.
    EXPECT_EQ(di->GetJoystickState().rgdwPOV[0], 0xFFFFFFFFu);
    Script("1 joy attach 1\n1 joy axis 0 -32768\n1 joy axis 5 1200\n1 joy button 3 down\n1 joy hat 9000\n"
           "2 joy attach 0\n");
    Frame();
    ASSERT_TRUE(di->HasJoystick());
    EXPECT_EQ(di->GetJoystickState().lX, -32768);
    // Axis 0 of the script lands in lX and axis 5 in lRz, the first and last of the six axes.
    EXPECT_EQ(di->GetJoystickState().lRz, 1200);
    EXPECT_EQ(di->GetJoystickState().rgbButtons[3], 0x80);
    EXPECT_EQ(di->GetJoystickState().rgdwPOV[0], 9000u);
    // The script moves a single hat; the other entries must stay centred.
    EXPECT_EQ(di->GetJoystickState().rgdwPOV[1], 0xFFFFFFFFu);
    EXPECT_EQ(di->GetActions(), 0u); // nothing maps the joystick to actions
    Frame();
    EXPECT_FALSE(di->HasJoystick());
}

// Builds a demo file in memory: the 16-byte identifier, then 8 bytes for each frame's actions,
// lowest byte first. The identifier can be replaced to make a file that must be refused.
std::string demoBytes(const std::vector<uint64_t>& frames, const uint8_t* id = g_demoFileId) {
    // The length is given explicitly, so a zero byte in the identifier would not cut it short.
    std::string s(reinterpret_cast<const char*>(id), 16);
    for (uint64_t v : frames)
        for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
    return s;
}

TEST_F(InputTest, DemoFilePlaysItsFramesThenNothing) {
    testutil::TempDir dir;
    testutil::ScopedCwd cwd(dir.path());
    // Bit 63 and a value with different bytes throughout show that all 64 bits survive and that
    // the byte order is right.
    std::vector<uint64_t> frames = {bit(0), 0, bit(63) | bit(7), 0x0123456789ABCDEFull};
    dir.write("mfn.qdr", demoBytes(frames));
    di->SetDemoMode(2, "MFN.QDR"); // found in any letter case
    EXPECT_EQ(di->GetDemoMode(), 2);
    auto a = RunFrames(6);
    EXPECT_EQ(a, (std::vector<uint64_t>{bit(0), 0, bit(63) | bit(7), 0x0123456789ABCDEFull, 0, 0}));
}

TEST_F(InputTest, DemoPlaybackAddsTheLiveKeyboard) {
    testutil::TempDir dir;
    testutil::ScopedCwd cwd(dir.path());
    dir.write("mfn.qdr", demoBytes({bit(1), bit(1)}));
    di->SetBinding(DIK_Q, 20, 1);
    di->SetDemoMode(2, "mfn.qdr");
    Script("1 key 16 down\n");
    // In frame 1 the live key is merged into the recorded actions. In frame 2 the recording has
    // ended and the held mode 1 key does not fire again, so nothing is left.
    EXPECT_EQ(RunFrames(3), (std::vector<uint64_t>{bit(1), bit(1) | bit(20), 0}));
}

TEST_F(InputTest, DemoFileWithAnotherIdentifierPlaysNothing) {
    testutil::TempDir dir;
    testutil::ScopedCwd cwd(dir.path());
    uint8_t other[16];
    std::memcpy(other, g_demoFileId, 16);
    // A single changed bit in the last byte is enough, which shows that the comparison covers the
    // identifier to its end.
    other[15] ^= 1;
    dir.write("mfn.qdr", demoBytes({bit(2), bit(3)}, other));
    dir.write("short.qdr", std::string(reinterpret_cast<const char*>(g_demoFileId), 10));
    // Short files and missing files play nothing either; each says so once.
    for (const char* name : {"mfn.qdr", "short.qdr", "missing.qdr"}) {
        // Capture begins before the mode is set, so the message is caught whether it comes from
        // opening the file or from a later poll.
        testing::internal::CaptureStderr();
        di->SetDemoMode(2, name);
        EXPECT_EQ(RunFrames(3), (std::vector<uint64_t>(3, 0))) << name;
        std::string said = testing::internal::GetCapturedStderr();
        // One line break in the whole output means one message, although three frames were polled.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("nothing is played back"), std::string::npos) << said;
        EXPECT_NE(said.find(dir.file(name) + "\""), std::string::npos) << said;
    }
}

TEST_F(InputTest, RecordingThatCannotBeWrittenSaysSoOnce) {
    testutil::TempDir dir;
    testutil::ScopedCwd cwd(dir.path());
    // A directory under the file's name makes opening it for writing fail.
    std::filesystem::create_directories(dir.path() / "mfn.qdr");
    const struct {
        // For each case: the name given to the service, the path its message must show, and the
        // start of the system's error text. The second case also shows that a backslash in the
        // name is turned into a slash.
        std::string name, path, cause;
    } cases[] = {
        {"mfn.qdr", dir.file("mfn.qdr"), "Is a directory"},
        {"no folder\\mfn.qdr", dir.file("no folder/mfn.qdr"), "No such file"},
        {"/dev/full", "/dev/full", "No space left"}, // opens, but nothing can be written
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        di->SetDemoMode(1, c.name);
        Script("1 key 200 down\n");
        // Several frames, since a recorder that tried and complained again at each poll would
        // print more than one line.
        RunFrames(4);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("the input is not recorded: cannot write \"" + c.path + "\": " + c.cause),
                  std::string::npos)
            << said;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "mfn.qdr"));
}

TEST_F(InputTest, RecordedDemoPlaysBackTheSameActions) {
    testutil::TempDir dir;
    testutil::ScopedCwd cwd(dir.path());
    di->SetBinding(DIK_UP, 0, 0);
    di->SetBinding(DIK_F, 7, 1);
    di->SetDemoMode(1, "mfn.qdr");
    Script("1 key 200 down\n2 key 33 down\n4 key 200 up\n");
    auto recorded = RunFrames(6);
    // Every frame is on disk as soon as it is recorded.
    std::string bytes = testutil::readFile(dir.file("mfn.qdr"));
    // 16 bytes of identifier and 8 for each of the six frames, 64 in all. The service is still
    // recording at this point, so nothing may be waiting in a buffer.
    ASSERT_EQ(bytes.size(), 16u + 8u * 6u);
    EXPECT_EQ(bytes, demoBytes(recorded));
    EXPECT_EQ(recorded[2], bit(0) | bit(7));

    // A new run in play mode reproduces them with no keyboard at all.
    di.reset();
    platform::SetBackend(std::make_unique<HeadlessBackend>());
    // Installing the new backend leaves the old pointer stale, so it must be fetched again before
    // RunFrames uses it.
    hb = static_cast<HeadlessBackend*>(&platform::GetBackend());
    di = std::make_unique<CDirectInput>();
    di->SetDemoMode(2, "mfn.qdr");
    auto played = RunFrames(7);
    // Playback ran one frame longer than the recording, and that extra frame must be empty.
    recorded.push_back(0);
    EXPECT_EQ(played, recorded);
}

TEST(ActionTable, DefaultsAndTheStoredRowLayout) {
    struct Row {
        int action;
        const char* label;
        int key;
        int mode;
    } want[] = {
        {0, "Forward", 0xC8, 0},       {1, "Backward", 0xD0, 0},     {2, "Turn Left", 0xCB, 0},
        {3, "Turn Right", 0xCD, 0},    {4, "Pitch Up", 0x1E, 0},     {5, "Pitch Down", 0x2C, 0},
        {13, "Zoom In", 0x48, 0},      {12, "Zoom Out", 0x50, 0},    {14, "Camera Left", 0x4B, 0},
        {15, "Camera Right", 0x4D, 0}, {7, "Fire Weapon", 0x21, 1},  {11, "Reload Weapon", 0x13, 1},
        {10, "Flasher", 0x02, 1},      {8, "Croaking", 0x03, 1},     {9, "Strumming", 0x04, 1},
        {18, "Handbook", 0x3B, 1},     {19, "Pause", 0x19, 1},       {20, "Quit Game", 0x10, 1},
        {16, "Toggle View", 0x0F, 1},  {21, "Collection Screen", 0x3E, 1},
    };
    // Rows are compared by position, so their order counts too; it does not follow the action
    // numbers.
    for (int r = 0; r < 20; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(DefaultActionTable()[r].action, want[r].action);
        EXPECT_STREQ(DefaultActionTable()[r].label, want[r].label);
        EXPECT_EQ(DefaultActionTable()[r].key, want[r].key);
        EXPECT_EQ(DefaultActionTable()[r].mode, want[r].mode);
        EXPECT_STREQ(g_actionTable[r].label, want[r].label);
    }

    actionDef row{7, "Fire Weapon", 0x1C, 0, 0, 1};
    uint8_t bytes[kActionDefFileSize];
    // A filler that is not zero makes any byte that WriteActionDef leaves untouched show up in the
    // comparison.
    std::memset(bytes, 0xEE, sizeof(bytes));
    WriteActionDef(row, bytes);
    // Six 4-byte words, lowest byte first: action at 0, label at 4, key at 8 and mode at 20. The
    // label is a pointer with no meaning in a file, so zero is written in its place.
    const uint8_t expect[24] = {7, 0, 0, 0, 0, 0, 0, 0, 0x1C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, expect, 24), 0);

    bytes[4] = 0x99; // the stored label word means nothing
    bytes[8] = 0x2D;
    actionDef back{0, "kept", 0, 0, 0, 0};
    // One byte short of a full row is refused, and the target row is left as it was.
    EXPECT_FALSE(ReadActionDef(bytes, 23, back));
    EXPECT_EQ(back.key, 0);
    ASSERT_TRUE(ReadActionDef(bytes, 24, back));
    EXPECT_EQ(back.action, 7);
    EXPECT_EQ(back.key, 0x2D);
    EXPECT_EQ(back.mode, 1);
    // The label stays the one the row had before reading, so a stored word can never become a bad
    // pointer.
    EXPECT_STREQ(back.label, "kept");
}

} // namespace
