// The "controls.bin" reader: any bytes are a whole file or refused without reading out of
// bounds and without touching the table; a whole file gives keys and modes the input can use,
// the built-in labels, and writes back to bytes that read the same.
#include "files/saved/Controls.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const actionDef* defaults = DefaultActionTable();
    actionDef table[kActionTableRows];
    std::copy_n(defaults, kActionTableRows, table);
    table[3].key = 0x77; // so that a refused file is seen to leave the table alone
    if (!ParseControls(bytes, table)) {
        if (table[3].key != 0x77) std::abort();
        for (int r = 0; r < kActionTableRows; ++r)
            if (r != 3 && (table[r].key != defaults[r].key || table[r].mode != defaults[r].mode))
                std::abort();
        return 0;
    }
    for (int r = 0; r < kActionTableRows; ++r) {
        const actionDef& a = table[r];
        if (a.action != defaults[r].action || a.key < 0 || a.key > 255 || (a.mode != 0 && a.mode != 1) ||
            a.label != defaults[r].label)
            std::abort();
    }
    std::vector<uint8_t> written = SerializeControls(table);
    actionDef again[kActionTableRows];
    std::copy_n(defaults, kActionTableRows, again);
    std::string_view w(reinterpret_cast<const char*>(written.data()), written.size());
    if (!ParseControls(w, again) || SerializeControls(again) != written) std::abort();
    return 0;
}
