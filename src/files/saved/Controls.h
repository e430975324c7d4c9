// The diver's key bindings: the dive action table kept in "controls.bin" in the current
// diver's folder.
//
// "controls.bin": the 16-byte identifier {22469F40-4520-11D3-A765-00609707C250} as laid out in
// memory, an int32 row count (20), then the table's rows in table order, 24 bytes each (see
// actionDef). A file is used only when it is whole: the identifier, the table's row count, all
// rows there, and every row of the table's own action with a key of 0 to 255 and a mode of 0
// or 1. The stored label words mean nothing; labels always come from the built-in table.
#pragma once

#include "device/ActionTable.h"

#include <cstdint>
#include <string_view>
#include <vector>

constexpr const char* kControlsFileName = "controls.bin";
extern const uint8_t kControlsId[16];

// The file's bytes for a table of kActionTableRows rows, and reading them back over table
// (false, table unchanged, unless the bytes are a whole file as above; bytes after the last
// row are ignored).
std::vector<uint8_t> SerializeControls(const actionDef (&table)[kActionTableRows]);
bool ParseControls(std::string_view bytes, actionDef (&table)[kActionTableRows]);

// Loads the current diver's bindings into g_actionTable. When there is no current diver or
// the file is missing or not whole, the built-in bindings are used, so "&Back" on the
// key-binding screen always returns to what was saved. True when the file was used.
bool LoadControls();
// Writes g_actionTable to the current diver's "controls.bin" (atomically: a crash or a full
// disk leaves the old file whole). A file there that is not whole is first kept as
// "controls.bin.bad"; when that copy cannot be made nothing is written. False when nothing
// was written (no current diver, or an error, reported on stderr).
bool SaveControls();
// The built-in bindings back over g_actionTable (keys, modes and labels).
void ResetControls();
