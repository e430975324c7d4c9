// The input service: keyboard, mouse and joystick read once per frame; key bindings turn the
// keys into a 64-bit action set; a pointer in doubled resolution and synthetic key and mouse
// messages for the menus; and the demo file, recorded or played back one action set a frame.
#pragma once

#include "platform/GlobalPtr.h"
#include "platform/Input.h"
#include "platform/window/Window.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// DirectInput code to virtual-key code; 0 = the key sends no key message. Filled by the
// first CDirectInput.
extern int g_dikToVk[256];

// The demo file's identifier, as its first 16 bytes.
extern const uint8_t g_demoFileId[16];

class CDirectInput {
public:
    struct keyBinding {
        int32_t key = 0;    // DIK code
        int32_t action = 0; // action number
        int32_t mode = 0;   // as in the action table
    };

    // How the menu's messages are delivered: the window toolkit's SendMessage unless a test
    // installs another (null restores it).
    using MessageSender = LRESULT (*)(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);
    static void SetMessageSender(MessageSender sender);

    CDirectInput();
    virtual ~CDirectInput();
    CDirectInput(const CDirectInput&) = delete;
    CDirectInput& operator=(const CDirectInput&) = delete;

    // Reads every device and updates the actions, the pointer and the demo file.
    void Poll();

    uint64_t GetActions() const { return m_actions; }
    // The pointer in screen pixels.
    POINT GetPointer() const;
    void SetPointer(int x, int y);
    void CenterPointer();

    // This frame's key change as a message record (message 0 when none).
    MSG GetKeyMessage() const;
    // Sends this frame's mouse events to msg.hwnd, with the point relative to the origin.
    BOOL SendMouseMessages(MSG& msg, int originX, int originY) const;
    // Shift held exclusive-or Caps Lock on.
    BOOL IsUpperCase() const;

    void SetBinding(int key, int action, int mode);
    void ClearBindings();
    const std::vector<keyBinding>& GetBindings() const { return m_bindings; }

    // 0 none, 1 record, 2 play; name is the demo file (a game name, relative to the working folder).
    // A file that cannot be written or read back is reported on stderr, once.
    void SetDemoMode(int mode, const std::string& name);
    int GetDemoMode() const { return m_nDemoMode; }

    // The raw state of this frame.
    const uint8_t* GetKeys() const { return m_keys; }
    const DIMOUSESTATE& GetMouseState() const { return m_mouse; }
    const DIJOYSTATE& GetJoystickState() const { return m_joy; }
    bool HasJoystick() const { return m_bJoystick; }
    const std::vector<DIDEVICEOBJECTDATA>& GetMouseEvents() const { return m_mouseEvents; }

private:
    void ResetFrame();
    void CloseDemoFile();
    // Says what went wrong with the demo file, once per SetDemoMode.
    void demoProblem(const std::string& text);
    bool IsKeyDown(int dik) const { return (m_keys[dik] & 0x80) != 0; }

    bool m_bJoystick = false;
    uint8_t m_keys[256] = {};
    uint8_t m_keysPrev[256] = {};
    DIMOUSESTATE m_mouse;
    DIMOUSESTATE m_mousePrev;
    DIJOYSTATE m_joy;
    int m_nPointerX = 640, m_nPointerY = 480;
    int m_nPointerScale = 2;
    int m_nPointerMinX = 0, m_nPointerMinY = 0;
    int m_nPointerMaxX = 1280, m_nPointerMaxY = 960;
    std::vector<DIDEVICEOBJECTDATA> m_mouseEvents;
    uint32_t m_nMouseEventCount = 10;
    std::vector<keyBinding> m_bindings;
    uint64_t m_actions = 0;
    int m_nDemoMode = 0;
    std::FILE* m_demoFile = nullptr;
    std::string m_strDemoPath; // host path of the open demo file
    bool m_bDemoReported = false;
};
