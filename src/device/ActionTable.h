// The dive action table: the game's actions with their names, keys and modes. The dive and
// pier input bind its rows; the key-binding screen edits it; "controls.bin" stores it per diver.
#pragma once

#include <cstddef>
#include <cstdint>

// One row. In memory the label is a pointer; in files a row is 24 bytes (see below).
struct actionDef {
    int32_t action = 0;          // bit index in the action set
    const char* label = nullptr; // the action's name on the key-binding screen
    int32_t key = 0;             // DirectInput key code, 1 to 255; 0 = no key
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    int32_t mode = 0; // 0: active while the key is down; 1: only in the frame it goes down
};

constexpr int kActionTableRows = 20;
extern actionDef g_actionTable[kActionTableRows];
extern int g_nActionCount; // 20

// Action numbers (bits of the action set) of the table's rows.
enum : int {
    ACTION_FORWARD = 0,
    ACTION_BACKWARD = 1,
    ACTION_TURN_LEFT = 2,
    ACTION_TURN_RIGHT = 3,
    ACTION_PITCH_UP = 4,
    ACTION_PITCH_DOWN = 5,
    ACTION_FIRE = 7,
    ACTION_CROAKING = 8,
    ACTION_STRUMMING = 9,
    ACTION_FLASHER = 10,
    ACTION_RELOAD = 11,
    ACTION_ZOOM_OUT = 12,
    ACTION_ZOOM_IN = 13,
    ACTION_CAMERA_LEFT = 14,
    ACTION_CAMERA_RIGHT = 15,
    ACTION_TOGGLE_VIEW = 16,
    ACTION_HANDBOOK = 18,
    ACTION_PAUSE = 19,
    ACTION_QUIT = 20,
    ACTION_COLLECTION = 21,
};

// A row as stored in files: action, a label word (written 0, ignored when read), key, two
// reserved words, mode; each a 32-bit little-endian integer.
constexpr size_t kActionDefFileSize = 24;
void WriteActionDef(const actionDef& row, uint8_t out[kActionDefFileSize]);
// Reads a stored row over row, keeping row's label. False (row unchanged) if fewer than
// 24 bytes are given.
bool ReadActionDef(const uint8_t* bytes, size_t size, actionDef& row);

// The table as built into the program (the defaults).
const actionDef* DefaultActionTable();
