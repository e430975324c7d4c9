// Raw input devices as the game reads them once per frame: the keyboard by DirectInput key
// codes (DIK), the mouse's relative motion, buttons and buffered button events, an optional
// joystick or game controller, the swapped-buttons setting and Caps Lock. Everything reads the
// current backend's RawInput (platform/Backend.h).
#pragma once

#include <cstddef>
#include <cstdint>

// DirectInput key codes.
constexpr int DIK_ESCAPE = 0x01;
constexpr int DIK_1 = 0x02;
constexpr int DIK_2 = 0x03;
constexpr int DIK_3 = 0x04;
constexpr int DIK_4 = 0x05;
constexpr int DIK_5 = 0x06;
constexpr int DIK_6 = 0x07;
constexpr int DIK_7 = 0x08;
constexpr int DIK_8 = 0x09;
constexpr int DIK_9 = 0x0A;
constexpr int DIK_0 = 0x0B;
constexpr int DIK_MINUS = 0x0C;
constexpr int DIK_EQUALS = 0x0D;
constexpr int DIK_BACK = 0x0E;
constexpr int DIK_TAB = 0x0F;
constexpr int DIK_Q = 0x10;
constexpr int DIK_W = 0x11;
constexpr int DIK_E = 0x12;
constexpr int DIK_R = 0x13;
constexpr int DIK_T = 0x14;
constexpr int DIK_Y = 0x15;
constexpr int DIK_U = 0x16;
constexpr int DIK_I = 0x17;
constexpr int DIK_O = 0x18;
constexpr int DIK_P = 0x19;
constexpr int DIK_LBRACKET = 0x1A;
constexpr int DIK_RBRACKET = 0x1B;
constexpr int DIK_RETURN = 0x1C;
constexpr int DIK_LCONTROL = 0x1D;
constexpr int DIK_A = 0x1E;
constexpr int DIK_S = 0x1F;
constexpr int DIK_D = 0x20;
constexpr int DIK_F = 0x21;
constexpr int DIK_G = 0x22;
constexpr int DIK_H = 0x23;
constexpr int DIK_J = 0x24;
constexpr int DIK_K = 0x25;
constexpr int DIK_L = 0x26;
constexpr int DIK_SEMICOLON = 0x27;
constexpr int DIK_APOSTROPHE = 0x28;
constexpr int DIK_GRAVE = 0x29;
constexpr int DIK_LSHIFT = 0x2A;
constexpr int DIK_BACKSLASH = 0x2B;
constexpr int DIK_Z = 0x2C;
constexpr int DIK_X = 0x2D;
constexpr int DIK_C = 0x2E;
constexpr int DIK_V = 0x2F;
constexpr int DIK_B = 0x30;
constexpr int DIK_N = 0x31;
constexpr int DIK_M = 0x32;
constexpr int DIK_COMMA = 0x33;
constexpr int DIK_PERIOD = 0x34;
constexpr int DIK_SLASH = 0x35;
constexpr int DIK_RSHIFT = 0x36;
constexpr int DIK_MULTIPLY = 0x37;
constexpr int DIK_LMENU = 0x38;
constexpr int DIK_SPACE = 0x39;
constexpr int DIK_CAPITAL = 0x3A;
constexpr int DIK_F1 = 0x3B;
constexpr int DIK_F2 = 0x3C;
constexpr int DIK_F3 = 0x3D;
constexpr int DIK_F4 = 0x3E;
constexpr int DIK_F5 = 0x3F;
constexpr int DIK_F6 = 0x40;
constexpr int DIK_F7 = 0x41;
constexpr int DIK_F8 = 0x42;
constexpr int DIK_F9 = 0x43;
constexpr int DIK_F10 = 0x44;
constexpr int DIK_NUMLOCK = 0x45;
constexpr int DIK_SCROLL = 0x46;
constexpr int DIK_NUMPAD7 = 0x47;
constexpr int DIK_NUMPAD8 = 0x48;
constexpr int DIK_NUMPAD9 = 0x49;
constexpr int DIK_SUBTRACT = 0x4A;
constexpr int DIK_NUMPAD4 = 0x4B;
constexpr int DIK_NUMPAD5 = 0x4C;
constexpr int DIK_NUMPAD6 = 0x4D;
constexpr int DIK_ADD = 0x4E;
constexpr int DIK_NUMPAD1 = 0x4F;
constexpr int DIK_NUMPAD2 = 0x50;
constexpr int DIK_NUMPAD3 = 0x51;
constexpr int DIK_NUMPAD0 = 0x52;
constexpr int DIK_DECIMAL = 0x53;
constexpr int DIK_OEM_102 = 0x56;
constexpr int DIK_F11 = 0x57;
constexpr int DIK_F12 = 0x58;
constexpr int DIK_F13 = 0x64;
constexpr int DIK_F14 = 0x65;
constexpr int DIK_F15 = 0x66;
constexpr int DIK_KANA = 0x70;
constexpr int DIK_ABNT_C1 = 0x73;
constexpr int DIK_CONVERT = 0x79;
constexpr int DIK_NOCONVERT = 0x7B;
constexpr int DIK_YEN = 0x7D;
constexpr int DIK_ABNT_C2 = 0x7E;
constexpr int DIK_NUMPADEQUALS = 0x8D;
constexpr int DIK_CIRCUMFLEX = 0x90;
constexpr int DIK_AT = 0x91;
constexpr int DIK_COLON = 0x92;
constexpr int DIK_UNDERLINE = 0x93;
constexpr int DIK_KANJI = 0x94;
constexpr int DIK_STOP = 0x95;
constexpr int DIK_AX = 0x96;
constexpr int DIK_UNLABELED = 0x97;
constexpr int DIK_NEXTTRACK = 0x99;
constexpr int DIK_NUMPADENTER = 0x9C;
constexpr int DIK_RCONTROL = 0x9D;
constexpr int DIK_MUTE = 0xA0;
constexpr int DIK_CALCULATOR = 0xA1;
constexpr int DIK_PLAYPAUSE = 0xA2;
constexpr int DIK_MEDIASTOP = 0xA4;
constexpr int DIK_VOLUMEDOWN = 0xAE;
constexpr int DIK_VOLUMEUP = 0xB0;
constexpr int DIK_WEBHOME = 0xB2;
constexpr int DIK_NUMPADCOMMA = 0xB3;
constexpr int DIK_DIVIDE = 0xB5;
constexpr int DIK_SYSRQ = 0xB7;
constexpr int DIK_RMENU = 0xB8;
constexpr int DIK_PAUSE = 0xC5;
constexpr int DIK_HOME = 0xC7;
constexpr int DIK_UP = 0xC8;
constexpr int DIK_PRIOR = 0xC9;
constexpr int DIK_LEFT = 0xCB;
constexpr int DIK_RIGHT = 0xCD;
constexpr int DIK_END = 0xCF;
constexpr int DIK_DOWN = 0xD0;
constexpr int DIK_NEXT = 0xD1;
constexpr int DIK_INSERT = 0xD2;
constexpr int DIK_DELETE = 0xD3;
constexpr int DIK_LWIN = 0xDB;
constexpr int DIK_RWIN = 0xDC;
constexpr int DIK_APPS = 0xDD;
constexpr int DIK_POWER = 0xDE;
constexpr int DIK_SLEEP = 0xDF;
constexpr int DIK_WAKE = 0xE3;
constexpr int DIK_WEBSEARCH = 0xE5;
constexpr int DIK_MAIL = 0xEC;
constexpr int DIK_MEDIASELECT = 0xED;

// Mouse state of one frame: relative motion and four buttons (bit 7 set while down).
struct DIMOUSESTATE {
    int32_t lX = 0, lY = 0, lZ = 0;
    uint8_t rgbButtons[4] = {};
};
static_assert(sizeof(DIMOUSESTATE) == 16);

// Joystick state: six axes, two sliders, four point-of-view hats (hundredths of a degree
// clockwise from north, 0xFFFFFFFF centred) and 32 buttons (bit 7 set while down).
struct DIJOYSTATE {
    int32_t lX = 0, lY = 0, lZ = 0;
    int32_t lRx = 0, lRy = 0, lRz = 0;
    int32_t rglSlider[2] = {};
    uint32_t rgdwPOV[4] = {};
    uint8_t rgbButtons[32] = {};
};
static_assert(sizeof(DIJOYSTATE) == 80);

// One buffered device event: the offset of the changed field in the device's state (mouse
// buttons: DIMOFS_BUTTON0 + n), its new value (0x80 down, 0 up), a time stamp in
// milliseconds and a sequence number.
struct DIDEVICEOBJECTDATA {
    uint32_t dwOfs = 0;
    uint32_t dwData = 0;
    uint32_t dwTimeStamp = 0;
    uint32_t dwSequence = 0;
};
static_assert(sizeof(DIDEVICEOBJECTDATA) == 16);

constexpr uint32_t DIMOFS_X = 0;
constexpr uint32_t DIMOFS_Y = 4;
constexpr uint32_t DIMOFS_Z = 8;
constexpr uint32_t DIMOFS_BUTTON0 = 12;
constexpr uint32_t DIMOFS_BUTTON1 = 13;
constexpr uint32_t DIMOFS_BUTTON2 = 14;
constexpr uint32_t DIMOFS_BUTTON3 = 15;

namespace platform::input {

// Joystick axes as the backends report them: -32768..32767, centred at 0.
constexpr int kJoyAxisCount = 8; // X, Y, Z, Rx, Ry, Rz, slider 0, slider 1

// The keyboard now: keys[k] has bit 7 set while the key with DIK code k is down, or when it
// went down since the last read (a tap between two reads is seen once).
void ReadKeyboard(uint8_t keys[256]);
// The mouse motion since the last read (taken, so each motion is read once) and the buttons
// now, a button tapped since the last read counting as down.
void ReadMouse(DIMOUSESTATE& state);
// Takes up to max buffered mouse button events, oldest first; the rest stay for the next read.
size_t TakeMouseEvents(DIDEVICEOBJECTDATA* out, size_t max);
// Whether a joystick or game controller is attached, and its state (false when none).
bool JoystickAttached();
bool ReadJoystick(DIJOYSTATE& state);
// The system setting that swaps the primary and secondary mouse buttons.
bool ButtonsSwapped();
// The system pointer: captured for the dive (hidden, held in the window, relative motion),
// free for the menus and the pier (it moves in and out of the window; over the window the
// game's pointer follows it). The user can take a captured pointer back (focus loss, Ctrl+G).
void CapturePointer(bool captured);
// Where the game put its pointer, in pointer units (two per picture pixel), so the free system
// pointer's next move continues from there.
void PlacePointer(int x, int y);
// Saves the picture on screen as the next numbered PNG in the screenshot folder and says its
// path on stderr (what F12 does); false when it could not be written.
bool SaveScreenshot();
// Whether Caps Lock is on.
bool CapsLockOn();

// The swapped-buttons setting of this machine: MARROWFIN_SWAP_BUTTONS set to 1, yes or true.
// Off by default. The SDL backend reads it at start.
bool SwapButtonsSettingFromEnvironment();

} // namespace platform::input
