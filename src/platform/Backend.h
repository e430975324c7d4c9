// The seam between the game and the machine: a window (or none), its events, the picture,
// the clock, raw input state and the audio device. Two backends implement it: SDL and
// headless (virtual clock, scripted input, no audio device, frames kept for tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One event from the machine, already in game terms. Keys are DirectInput key codes.
struct Event {
    enum class Type {
        Quit,        // the window's close button, or the script's end
        Activate,    // the window gained focus: active = 1, or lost it: active = 0
        Key,         // key = DIK code, down
        MouseMotion, // dx, dy relative motion
        MouseButton, // button 0 left, 1 right, 2 middle; down
        JoyAttach,   // a joystick or game controller was attached (active = 1) or removed (0)
        JoyAxis,     // axis 0..7 (X, Y, Z, Rx, Ry, Rz, slider 0, slider 1) moved to value
        JoyButton,   // joystick button 0..31; down
        JoyHat,      // point-of-view hat: value in hundredths of a degree, -1 centred
    };
    Type type = Type::Quit;
    int key = 0;
    int button = 0;
    bool down = false;
    bool active = false;
    int dx = 0, dy = 0;
    int axis = 0;  // JoyAxis
    int value = 0; // JoyAxis, JoyHat
};

// One mouse button change, buffered in arrival order until the game takes it.
struct MouseButtonEvent {
    int button = 0; // 0 left, 1 right, 2 middle
    bool down = false;
    uint32_t time = 0;     // backend ticks
    uint32_t sequence = 0; // counts up across all button events
};

// A joystick or game controller as the game sees it.
struct JoystickInput {
    bool present = false;
    int32_t axes[8] = {};    // -32768..32767: X, Y, Z, Rx, Ry, Rz, slider 0, slider 1
    int32_t hat = -1;        // hundredths of a degree clockwise from up, -1 centred
    bool buttons[32] = {};
};

// Snapshot of the raw input devices, kept up to date by PumpEvents.
struct RawInput {
    uint8_t keys[256] = {};     // nonzero while the DIK key is down
    // Set when a key or button goes down and cleared when the game reads the state, so a tap
    // that goes down and up between two reads is still seen as down once.
    uint8_t keysPressed[256] = {};
    uint64_t keyboardReads = 0; // how often the game has read the keys (ReadKeyboard)
    int mouseDx = 0, mouseDy = 0; // motion since the last TakeMouseMotion
    bool mouseButtons[3] = {};
    bool mouseButtonsPressed[3] = {};
    bool capsLock = false;
    bool swapButtons = false;   // the system's swapped-buttons setting
    // Button changes since the game last took them (TakeMouseButtonEvents); at most
    // kMaxBufferedButtonEvents are kept, later ones are dropped until the game reads.
    std::vector<MouseButtonEvent> buttonEvents;
    uint32_t buttonSequence = 0;
    JoystickInput joystick;

    static constexpr size_t kMaxBufferedButtonEvents = 256;
    // Records a key change (DIK code 1..255).
    void SetKey(int dik, bool down) {
        if (dik <= 0 || dik >= 256) return;
        keys[dik] = down ? 0x80 : 0;
        if (down) keysPressed[dik] = 1;
    }
    // Everything up, taps forgotten (focus went elsewhere).
    void ReleaseAll() {
        for (int k = 0; k < 256; ++k) keys[k] = keysPressed[k] = 0;
        for (int b = 0; b < 3; ++b) mouseButtons[b] = mouseButtonsPressed[b] = false;
    }
    // Records a button change: its state and a buffered event.
    void PushButton(int button, bool down, uint32_t time) {
        if (button < 0 || button >= 3) return;
        mouseButtons[button] = down;
        if (down) mouseButtonsPressed[button] = true;
        if (buttonEvents.size() < kMaxBufferedButtonEvents)
            buttonEvents.push_back({button, down, time, buttonSequence});
        ++buttonSequence;
    }
};

// How the 640x480 picture fills the window: whole multiples of its size (sharp, bars round it;
// the default), the largest size that fits with nearest-neighbour pixels, or the largest size
// that fits, smoothed. All three keep the 4:3 shape and centre the picture.
enum class ScaleMode { Integer, Nearest, Smooth };

// Where the window sits. x, y < 0: the desktop places it; width, height <= 0: the default size.
struct WindowPlacement {
    int x = -1, y = -1;
    int width = 0, height = 0;
    bool fullscreen = false;
};

// The system pointer: free (menus: it moves in and out of the window, and the game's pointer
// follows it over the picture) or captured (the dive: hidden, held in the window, relative
// motion). Focus loss or the release key (Ctrl+G) gives a captured pointer back until the
// window is clicked again.
enum class PointerMode { Free, Captured };

// Audio is pulled: the device calls the callback from its own thread for interleaved
// stereo 16-bit samples at the rate it opened with.
using AudioCallback = std::function<void(int16_t* stereo, int frames)>;

class Backend {
public:
    virtual ~Backend() = default;

    virtual bool IsHeadless() const = 0;

    // Clock in milliseconds since the backend started; Sleep waits (headless: advances).
    virtual uint32_t Ticks() = 0;
    virtual void Sleep(uint32_t ms) = 0;

    // The one window, with a picture of width x height. Windowed unless fullscreen.
    virtual bool OpenWindow(const std::string& title, int width, int height, bool fullscreen) = 0;
    virtual void CloseWindow() = 0;
    virtual bool HasWindow() const = 0;
    virtual void SetTitle(const std::string& title) = 0;
    // The window's icon: 8-bit RGB, rows top-down (width * height * 3 bytes).
    virtual void SetIcon(const uint8_t* rgb, int width, int height) {
        (void)rgb, (void)width, (void)height;
    }
    virtual void ToggleFullscreen() = 0;
    // Display settings; the placement is used by the next OpenWindow and read back (as the
    // user left it) before the window closes.
    virtual void SetScaleMode(ScaleMode mode) { m_scaleMode = mode; }
    ScaleMode GetScaleMode() const { return m_scaleMode; }
    virtual void SetWindowPlacement(const WindowPlacement& placement) { m_placement = placement; }
    virtual WindowPlacement GetWindowPlacement() const { return m_placement; }

    // The pointer mode the game asks for (menus free, dive captured). With capture off by the
    // user's settings, a captured request still gives relative motion but leaves the pointer free.
    virtual void SetPointerMode(PointerMode mode) { m_pointerMode = mode; }
    PointerMode GetPointerMode() const { return m_pointerMode; }
    void SetCaptureAllowed(bool allowed) { m_captureAllowed = allowed; }
    bool CaptureAllowed() const { return m_captureAllowed; }

    // Where the game put its pointer (pointer units, twice the picture's pixels), so a free
    // system pointer's next move continues from there.
    virtual void SetPointerPosition(int x, int y) {
        m_pointerX = x;
        m_pointerY = y;
    }

    // Moves pending machine events into out and updates the raw input state.
    virtual void PumpEvents(std::vector<Event>& out) = 0;
    // Waits up to ms for an event (headless: returns at once).
    virtual void WaitEvent(uint32_t ms) = 0;

    // Shows a 16-bit 5-6-5 picture; pitch in pixels. Counts one presented frame.
    virtual void Present(const uint16_t* pixels, int width, int height, int pitch) = 0;
    virtual uint64_t FramesPresented() const = 0;
    // The last presented picture, tightly packed; false before the first.
    virtual bool LastPicture(std::vector<uint16_t>& pixels, int& width, int& height) const = 0;
    // Writes the last presented picture as the next numbered PNG in the screenshot folder
    // (platform/Screenshot.h) and says its path on stderr. False with a message in error.
    bool SaveScreenshot(std::string& path, std::string& error);

    virtual RawInput& Input() = 0;
    void TakeMouseMotion(int& dx, int& dy) {
        dx = Input().mouseDx;
        dy = Input().mouseDy;
        Input().mouseDx = Input().mouseDy = 0;
    }
    // Moves up to max buffered button events into out (appended), oldest first; returns how many.
    size_t TakeMouseButtonEvents(std::vector<MouseButtonEvent>& out, size_t max) {
        auto& q = Input().buttonEvents;
        size_t n = q.size() < max ? q.size() : max;
        out.insert(out.end(), q.begin(), q.begin() + static_cast<std::ptrdiff_t>(n));
        q.erase(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }

    // A plain message to the user (a message box where a window system exists).
    virtual void ShowMessage(const std::string& title, const std::string& text) = 0;

    // Audio output: false when there is no device (the game then runs silently).
    virtual bool OpenAudio(int rate, AudioCallback callback) = 0;
    virtual void CloseAudio() = 0;
    virtual bool HasAudio() const = 0;
    // Brackets changes to data the audio callback reads.
    virtual void LockAudio() = 0;
    virtual void UnlockAudio() = 0;

protected:
    ScaleMode m_scaleMode = ScaleMode::Integer;
    WindowPlacement m_placement;
    PointerMode m_pointerMode = PointerMode::Free;
    bool m_captureAllowed = true;
    int m_pointerX = 640, m_pointerY = 480; // where the game's pointer starts
};

// The process's backend. Set once at start-up; tests install a headless one.
void SetBackend(std::unique_ptr<Backend> backend);
bool HasBackend();
Backend& GetBackend(); // a headless backend is created on first use if none was set
std::unique_ptr<Backend> CreateSdlBackend();
std::unique_ptr<Backend> CreateHeadlessBackend();

} // namespace platform
