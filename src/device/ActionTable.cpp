/*
 * Holds the built-in key bindings, the live table that starts as a copy of them, and the
 * conversion of one row to and from its stored form. Edits go to the live table, while the
 * built-in rows stay constant. A label never passes through a file, so a row that is read into
 * must already carry its own.
 */
#include "device/ActionTable.h"
#include "platform/Bytes.h"

#include "platform/Input.h"

namespace {

// A row's position is not its action number: "Fire Weapon" stands at index 10 but has action 7, so
// a row has to be found by its action field.
constexpr actionDef kDefaults[kActionTableRows] = {
    {ACTION_FORWARD, "Forward", DIK_UP, 0, 0, 0},
    {ACTION_BACKWARD, "Backward", DIK_DOWN, 0, 0, 0},
    {ACTION_TURN_LEFT, "Turn Left", DIK_LEFT, 0, 0, 0},
    {ACTION_TURN_RIGHT, "Turn Right", DIK_RIGHT, 0, 0, 0},
    {ACTION_PITCH_UP, "Pitch Up", DIK_A, 0, 0, 0},
    {ACTION_PITCH_DOWN, "Pitch Down", DIK_Z, 0, 0, 0},
    {ACTION_ZOOM_IN, "Zoom In", DIK_NUMPAD8, 0, 0, 0},
    {ACTION_ZOOM_OUT, "Zoom Out", DIK_NUMPAD2, 0, 0, 0},
    {ACTION_CAMERA_LEFT, "Camera Left", DIK_NUMPAD4, 0, 0, 0},
    {ACTION_CAMERA_RIGHT, "Camera Right", DIK_NUMPAD6, 0, 0, 0},
    {ACTION_FIRE, "Fire Weapon", DIK_F, 0, 0, 1},
    {ACTION_RELOAD, "Reload Weapon", DIK_R, 0, 0, 1},
    {ACTION_FLASHER, "Flasher", DIK_1, 0, 0, 1},
    {ACTION_CROAKING, "Croaking", DIK_2, 0, 0, 1},
    {ACTION_STRUMMING, "Strumming", DIK_3, 0, 0, 1},
    {ACTION_HANDBOOK, "Handbook", DIK_F1, 0, 0, 1},
    {ACTION_PAUSE, "Pause", DIK_P, 0, 0, 1},
    {ACTION_QUIT, "Quit Game", DIK_Q, 0, 0, 1},
    {ACTION_TOGGLE_VIEW, "Toggle View", DIK_TAB, 0, 0, 1},
    {ACTION_COLLECTION, "Collection Screen", DIK_F4, 0, 0, 1},
};

} // namespace

// The rows are copied one by one. If the row count grows, the new row must be listed here too, or
// it starts as action 0 with a null label and no key.
actionDef g_actionTable[kActionTableRows] = {
    kDefaults[0],  kDefaults[1],  kDefaults[2],  kDefaults[3],  kDefaults[4],
    kDefaults[5],  kDefaults[6],  kDefaults[7],  kDefaults[8],  kDefaults[9],
    kDefaults[10], kDefaults[11], kDefaults[12], kDefaults[13], kDefaults[14],
    kDefaults[15], kDefaults[16], kDefaults[17], kDefaults[18], kDefaults[19],
};
int g_nActionCount = kActionTableRows;

const actionDef* DefaultActionTable() { return kDefaults; }

void WriteActionDef(const actionDef& row, uint8_t out[kActionDefFileSize]) {
    platform::PutLEI32(out + 0, row.action);
    platform::PutLEI32(out + 4, 0);
    platform::PutLEI32(out + 8, row.key);
    platform::PutLEI32(out + 12, row.reserved1);
    platform::PutLEI32(out + 16, row.reserved2);
    platform::PutLEI32(out + 20, row.mode);
}

bool ReadActionDef(const uint8_t* bytes, size_t size, actionDef& row) {
    // This test comes before the first assignment, which is what keeps the row whole when the
    // input is short.
    if (!bytes || size < kActionDefFileSize) return false;
    row.action = platform::GetLEI32(bytes + 0);
    row.key = platform::GetLEI32(bytes + 8);
    row.reserved1 = platform::GetLEI32(bytes + 12);
    row.reserved2 = platform::GetLEI32(bytes + 16);
    row.mode = platform::GetLEI32(bytes + 20);
    return true;
}
