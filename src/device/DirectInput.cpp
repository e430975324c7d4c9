/*
 * Turns the state of the devices into action bits, a pointer position and menu messages, once per
 * frame. Poll does the work in a fixed order: it clears the frame, loads a recorded action set,
 * reads the devices, adds the bound actions, moves the pointer and writes the record. The getters
 * and the message builders only read what the last Poll left, so they belong after it in a frame.
 * Edges come from comparing m_keys with m_keysPrev, which makes one Poll per frame part of the
 * contract. SetDemoMode opens the demo file that later Polls read or append to.
 */
#include "device/DirectInput.h"

#include "platform/fs/Files.h"
#include "platform/Log.h"

#include <cerrno>
#include <cstring>

int g_dikToVk[256] = {};

// SetDemoMode writes these bytes at the head of a recording and compares them before playback, so
// changing one makes existing recordings be refused.
const uint8_t g_demoFileId[16] = {0x80, 0xE9, 0xCA, 0x42, 0xB3, 0xF1, 0xD2, 0x11,
                                  0xA7, 0x65, 0x00, 0x40, 0x05, 0x5C, 0xC9, 0xAC};

namespace {

// Key code to virtual-key code. Shift and the left control key send no key messages.
const struct {
    uint8_t dik, vk;
} kDikToVkPairs[] = {
    {1, 27},    {2, 49},    {3, 50},    {4, 51},    {5, 52},    {6, 53},    {7, 54},    {8, 55},
    {9, 56},    {10, 57},   {11, 48},   {12, 45},   {13, 61},   {14, 8},    {15, 9},    {16, 81},
    {17, 87},   {18, 69},   {19, 82},   {20, 84},   {21, 89},   {22, 85},   {23, 73},   {24, 79},
    {25, 80},   {26, 91},   {27, 93},   {28, 13},   {30, 65},   {31, 83},   {32, 68},   {33, 70},
    {34, 71},   {35, 72},   {36, 74},   {37, 75},   {38, 76},   {39, 59},   {40, 39},   {41, 96},
    {43, 92},   {44, 90},   {45, 88},   {46, 67},   {47, 86},   {48, 66},   {49, 78},   {50, 77},
    {51, 44},   {52, 46},   {53, 47},   {55, 106},  {56, 164},  {57, 32},   {58, 20},   {59, 112},
    {60, 113},  {61, 114},  {62, 115},  {63, 116},  {64, 117},  {65, 118},  {66, 119},  {67, 120},
    {68, 121},  {69, 144},  {70, 145},  {71, 103},  {72, 104},  {73, 105},  {74, 109},  {75, 100},
    {76, 101},  {77, 102},  {78, 107},  {79, 97},   {80, 98},   {81, 99},   {82, 96},   {83, 46},
    {87, 122},  {88, 123},  {141, 61},  {146, 58},  {147, 95},  {156, 13},  {157, 163}, {181, 111},
    {184, 165}, {199, 36},  {200, 38},  {201, 33},  {203, 37},  {205, 39},  {207, 35},  {208, 40},
    {209, 34},  {210, 45},  {211, 46},
};
// Adding or removing a pair stops the build until this count is changed too. Codes without a pair
// stay 0 in g_dikToVk, and GetKeyMessage passes over them.
static_assert(sizeof(kDikToVkPairs) / sizeof(kDikToVkPairs[0]) == 99);

constexpr size_t kMouseBufferSize = 10;

// Shared by all instances and never null, since SetMessageSender replaces null with the default;
// SendMouseMessages therefore calls it unchecked.
CDirectInput::MessageSender g_sender = &::SendMessage;

} // namespace

void CDirectInput::SetMessageSender(MessageSender sender) { g_sender = sender ? sender : &::SendMessage; }

CDirectInput::CDirectInput() {
    m_mouseEvents.resize(kMouseBufferSize);
    ResetFrame();
    m_actions = 0;
    m_bJoystick = platform::input::JoystickAttached();
    std::memset(g_dikToVk, 0, sizeof(g_dikToVk));
    for (const auto& p : kDikToVkPairs) g_dikToVk[p.dik] = p.vk;
    GlobalPtr<CDirectInput>::Register(this);
}

CDirectInput::~CDirectInput() {
    GlobalPtr<CDirectInput>::Unregister(this);
    CloseDemoFile();
}

void CDirectInput::ResetFrame() {
    // The old state must be copied before it is cleared below, or a held key would look newly
    // pressed in each frame.
    m_mousePrev = m_mouse;
    std::memcpy(m_keysPrev, m_keys, sizeof(m_keys));
    std::memset(m_keys, 0, sizeof(m_keys));
    m_mouse = DIMOUSESTATE{};
    m_joy = DIJOYSTATE{};
    // All ones is DirectInput's value for a centred hat; zero would mean that it is pushed
    // forward.
    for (auto& pov : m_joy.rgdwPOV) pov = 0xFFFFFFFFu;
    m_nMouseEventCount = kMouseBufferSize;
    // Poll shrinks this vector to the events it got, so it is brought back to full size before the
    // next read.
    m_mouseEvents.assign(kMouseBufferSize, DIDEVICEOBJECTDATA{});
    m_actions = 0;
}

void CDirectInput::Poll() {
    ResetFrame();

    // Playback: one recorded action set a frame; nothing at the end of the file. A record cut
    // short (the recording stopped mid-write) counts as the end.
    if (m_nDemoMode == 2 && m_demoFile) {
        uint8_t rec[8];
        if (std::fread(rec, 1, 8, m_demoFile) == 8) {
            uint64_t v = 0;
            // The low byte is stored first, so the loop runs from the last byte down: a record
            // starting 05 01 with zeros after it becomes 0x105, which is actions 0, 2 and 8.
            for (int i = 7; i >= 0; --i) v = (v << 8) | rec[i];
            // The bindings below only add bits, so live keys still act during playback.
            m_actions = v;
        }
    }

    platform::input::ReadKeyboard(m_keys);
    platform::input::ReadMouse(m_mouse);
    // A controller may be plugged in or out during the run; it is read whenever present.
    m_bJoystick = platform::input::ReadJoystick(m_joy);

    // Buffered button events, only those of the primary button.
    size_t n = platform::input::TakeMouseEvents(m_mouseEvents.data(), m_nMouseEventCount);
    // The count went in as the capacity of 10 and now holds the number taken. It is set before the
    // filter below, so it can exceed the size of m_mouseEvents.
    m_nMouseEventCount = static_cast<uint32_t>(n);
    m_mouseEvents.resize(n);
    const uint32_t primary = platform::input::ButtonsSwapped() ? DIMOFS_BUTTON1 : DIMOFS_BUTTON0;
    std::vector<DIDEVICEOBJECTDATA> kept;
    for (const auto& e : m_mouseEvents)
        if (e.dwOfs == primary) kept.push_back(e);
    m_mouseEvents.swap(kept);

    for (const auto& b : m_bindings) {
        // SetBinding stores any numbers, so the ranges are enforced here: the key indexes a
        // 256-byte array, and shifting a 64-bit value by 64 or more is undefined.
        if (b.key <= 0 || b.key > 255 || b.action < 0 || b.action > 63) continue;
        bool down = (m_keys[b.key] & 0x80) != 0;
        bool wasDown = (m_keysPrev[b.key] & 0x80) != 0;
        // Mode 0 sets the action in each frame the key is down, mode 1 only in the frame it goes
        // down. A key held for three frames gives three hits in mode 0 and one in mode 1; other
        // modes give none.
        if ((down && b.mode == 0) || (down && !wasDown && b.mode == 1)) m_actions |= uint64_t{1} << b.action;
    }

    // Summed in 64 bits: a huge motion must not wrap round to the other edge.
    auto clamp = [](int64_t v, int lo, int hi) { return static_cast<int>(v < lo ? lo : (v > hi ? hi : v)); };
    // The maximum is exclusive: with 1280 the pointer stops at 1279, which GetPointer reports as
    // 639.
    m_nPointerX = clamp(int64_t{m_nPointerX} + m_mouse.lX, m_nPointerMinX, m_nPointerMaxX - 1);
    m_nPointerY = clamp(int64_t{m_nPointerY} + m_mouse.lY, m_nPointerMinY, m_nPointerMaxY - 1);

    // Recording: each frame is on disk before the next one starts.
    if (m_nDemoMode == 1 && m_demoFile) {
        uint8_t rec[8];
        // Byte i takes bits 8*i to 8*i+7, the order in which playback reads them, so action 8
        // lands in the lowest bit of rec[1].
        for (int i = 0; i < 8; ++i) rec[i] = static_cast<uint8_t>(m_actions >> (8 * i));
        errno = 0;
        bool ok = std::fwrite(rec, 1, 8, m_demoFile) == 8;
        // fclose stands to the left of && so that the file is closed even after a failed write. It
        // can also fail itself, when buffered bytes cannot be flushed.
        ok = std::fclose(m_demoFile) == 0 && ok;
        // Saved at once, because the fopen below may change errno.
        int err = errno;
        // "r+b" keeps the contents, where "wb" would erase the frames so far, but it starts at
        // offset 0, hence the seek to the end. After a failure the null pointer makes later Polls
        // skip the recording.
        m_demoFile = ok ? std::fopen(m_strDemoPath.c_str(), "r+b") : nullptr;
        if (m_demoFile) {
            std::fseek(m_demoFile, 0, SEEK_END);
        } else {
            if (ok) err = errno;
            demoProblem("the input recording stopped: cannot write \"" + m_strDemoPath + "\": " +
                        std::strerror(err ? err : EIO));
        }
    }
}

POINT CDirectInput::GetPointer() const {
    POINT p;
    p.x = m_nPointerX / m_nPointerScale;
    p.y = m_nPointerY / m_nPointerScale;
    return p;
}

void CDirectInput::SetPointer(int x, int y) {
    // Stored in the doubled units and not clamped here; the next Poll brings the position within
    // the bounds.
    m_nPointerX = x * m_nPointerScale;
    m_nPointerY = y * m_nPointerScale;
    platform::input::PlacePointer(m_nPointerX, m_nPointerY);
}

void CDirectInput::CenterPointer() {
    m_nPointerX = (m_nPointerMaxX - m_nPointerMinX) / 2;
    m_nPointerY = (m_nPointerMaxY - m_nPointerMinY) / 2;
    platform::input::PlacePointer(m_nPointerX, m_nPointerY);
}

MSG CDirectInput::GetKeyMessage() const {
    MSG msg;
    // The scan stops at the first change that has a virtual-key code. If codes 30 and 31 change in
    // the same frame, only 30 is returned.
    for (int k = 0; k < 256; ++k) {
        bool down = (m_keys[k] & 0x80) != 0;
        bool wasDown = (m_keysPrev[k] & 0x80) != 0;
        if (down == wasDown || g_dikToVk[k] == 0) continue;
        msg.message = down ? WM_KEYDOWN : WM_KEYUP;
        msg.wParam = static_cast<WPARAM>(g_dikToVk[k]);
        // Just one of the two masks applies, since down and wasDown differ here: pressing code 30
        // gives 0xA000001E and releasing it gives 0x4000001E.
        uint32_t lp = static_cast<uint32_t>(k);
        if (down) lp |= 0xA0000000u;
        if (wasDown) lp |= 0x40000000u;
        msg.lParam = static_cast<LPARAM>(lp);
        return msg;
    }
    return msg;
}

BOOL CDirectInput::SendMouseMessages(MSG& msg, int originX, int originY) const {
    POINT p = GetPointer();
    p.x -= originX;
    p.y -= originY;
    msg.pt = p;
    // Each coordinate keeps 16 bits, so a point one pixel left of the origin has 0xFFFF in the low
    // word.
    msg.lParam = MAKELPARAM(p.x, p.y);
    const bool swapped = platform::input::ButtonsSwapped();
    const int primary = swapped ? 1 : 0, secondary = swapped ? 0 : 1;
    WPARAM flags = 0;
    if (m_mouse.rgbButtons[primary] & 0x80) flags |= MK_LBUTTON;
    if (m_mouse.rgbButtons[secondary] & 0x80) flags |= MK_RBUTTON;
    if (m_mouse.rgbButtons[2] & 0x80) flags |= MK_MBUTTON;
    if (IsKeyDown(DIK_LCONTROL) || IsKeyDown(DIK_RCONTROL)) flags |= MK_CONTROL;
    if (IsKeyDown(DIK_LSHIFT) || IsKeyDown(DIK_RSHIFT)) flags |= MK_SHIFT;
    msg.wParam = flags;

    bool sent = false;
    // Motion is sent only in a frame without button events. Otherwise the button messages carry
    // the point, which already includes the motion.
    if (m_mouseEvents.empty()) {
        if (m_mouse.lX != 0 || m_mouse.lY != 0) {
            msg.message = WM_MOUSEMOVE;
            g_sender(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            sent = true;
        }
    } else {
        for (const auto& e : m_mouseEvents) {
            msg.message = e.dwData ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            g_sender(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            sent = true;
        }
    }
    return sent ? 1 : 0;
}

BOOL CDirectInput::IsUpperCase() const {
    bool shift = IsKeyDown(DIK_LSHIFT) || IsKeyDown(DIK_RSHIFT);
    return (shift != platform::input::CapsLockOn()) ? 1 : 0;
}

void CDirectInput::SetBinding(int key, int action, int mode) {
    for (auto& b : m_bindings) {
        // A key has at most one binding: setting it again overwrites the action and the mode in
        // place.
        if (b.key == key) {
            b.action = action;
            b.mode = mode;
            return;
        }
    }
    m_bindings.push_back({key, action, mode});
}

void CDirectInput::ClearBindings() { m_bindings.clear(); }

namespace {
// The demo file as the player can find it: relative names are under the working folder.
std::string shownPath(const std::string& hostPath) {
    if (!hostPath.empty() && hostPath[0] == '/') return hostPath;
    return platform::fs::GetCurrentDirectory() + "/" + hostPath;
}
} // namespace

void CDirectInput::CloseDemoFile() {
    if (m_demoFile) std::fclose(m_demoFile);
    m_demoFile = nullptr;
    m_strDemoPath.clear();
}

void CDirectInput::SetDemoMode(int mode, const std::string& name) {
    // Closing first ends an earlier recording or playback whatever the new mode is; for modes
    // other than 1 and 2 nothing more happens.
    CloseDemoFile();
    m_nDemoMode = mode;
    if (mode != 1 && mode != 2) return;
    std::string path = platform::fs::HostPath(name);
    const std::string shown = shownPath(path);
    m_bDemoReported = false;
    if (mode == 1) {
        errno = 0;
        m_demoFile = std::fopen(path.c_str(), "wb");
        bool ok = m_demoFile && std::fwrite(g_demoFileId, 1, sizeof(g_demoFileId), m_demoFile) ==
                                    sizeof(g_demoFileId);
        // Flushing now brings a write failure to light here instead of in the first recorded
        // frame.
        ok = ok && std::fflush(m_demoFile) == 0;
        if (!ok) {
            // The text is built before CloseDemoFile, whose fclose could overwrite errno.
            demoProblem("the input is not recorded: cannot write \"" + shown + "\": " +
                        std::strerror(errno ? errno : EIO));
            CloseDemoFile();
            return;
        }
        // The absolute form is kept because Poll reopens the file by this path in each frame, and
        // a change of working folder must not redirect it.
        m_strDemoPath = shown;
        return;
    }
    m_demoFile = std::fopen(path.c_str(), "rb");
    if (!m_demoFile) {
        demoProblem("nothing is played back: cannot read \"" + shown + "\": " + std::strerror(errno));
        return;
    }
    m_strDemoPath = path;
    uint8_t id[16];
    // A successful check leaves the file at offset 16, exactly where Poll reads its first record.
    if (std::fread(id, 1, sizeof(id), m_demoFile) != sizeof(id) ||
        std::memcmp(id, g_demoFileId, sizeof(id)) != 0) {
        demoProblem("nothing is played back: \"" + shown + "\" is not a recording of the input");
        CloseDemoFile();
    }
}

void CDirectInput::demoProblem(const std::string& text) {
    if (m_bDemoReported) return;
    m_bDemoReported = true;
    platform::log::Notice(text);
}

