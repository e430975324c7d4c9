/*
 * Converts the dive action table to and from its file form and moves it between g_actionTable and
 * the current diver's folder. Loading starts from the built-in table and lets ParseControls
 * overwrite it only with a file that passes every check. Saving goes through WriteDiverFile, which
 * uses the same parser to judge the file already there.
 */
#include "files/saved/Controls.h"
#include "platform/Bytes.h"

#include "files/saved/DiverFolder.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Files.h"
#include "platform/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

// {22469F40-4520-11D3-A765-00609707C250} as laid out in memory.
const uint8_t kControlsId[16] = {0x40, 0x9F, 0x46, 0x22, 0x20, 0x45, 0xD3, 0x11,
                                 0xA7, 0x65, 0x00, 0x60, 0x97, 0x07, 0xC2, 0x50};

namespace {

// 16 bytes of identifier and 4 of row count. With 20 rows of 24 bytes the whole file is 20 + 480 =
// 500 bytes.
constexpr size_t kHeaderSize = 20;
constexpr size_t kMaxFileSize = 64 * 1024;

// ParseControls writes into the table it is given, so a scratch copy takes the result and
// g_actionTable is not touched.
bool isWholeControls(std::string_view bytes) {
    actionDef table[kActionTableRows];
    std::copy_n(DefaultActionTable(), kActionTableRows, table);
    return ParseControls(bytes, table);
}

} // namespace

std::vector<uint8_t> SerializeControls(const actionDef (&table)[kActionTableRows]) {
    std::vector<uint8_t> out(kHeaderSize + kActionTableRows * kActionDefFileSize);
    std::memcpy(out.data(), kControlsId, 16);
    uint32_t count = kActionTableRows;
    // Shifting writes the low byte first whatever the host's byte order: 20 becomes 14 00 00 00 in
    // hex.
    for (int i = 0; i < 4; ++i)
        out[16 + i] = static_cast<uint8_t>(count >> (8 * i));
    for (int r = 0; r < kActionTableRows; ++r)
        WriteActionDef(table[r], out.data() + kHeaderSize + r * kActionDefFileSize);
    return out;
}

bool ParseControls(std::string_view text, actionDef (&table)[kActionTableRows]) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // The length is tested before the identifier and count are read, so a short or empty text is
    // never read past its end.
    if (text.size() < kHeaderSize || std::memcmp(bytes, kControlsId, 16) != 0) return false;
    if (platform::GetLEI32(bytes + 16) != kActionTableRows) return false;
    if (text.size() < kHeaderSize + kActionTableRows * kActionDefFileSize) return false;
    const actionDef* defaults = DefaultActionTable();
    // Rows are collected here and copied out only after the last one passes. A key of 300 in the
    // final row therefore leaves the caller's table as it was.
    actionDef rows[kActionTableRows];
    for (int r = 0; r < kActionTableRows; ++r) {
        // Starting from the caller's row gives a value to any field that ReadActionDef does not
        // set.
        rows[r] = table[r];
        ReadActionDef(bytes + kHeaderSize + r * kActionDefFileSize, kActionDefFileSize, rows[r]);
        // A row of another action, or a key or mode the input cannot have, is not our file.
        if (rows[r].action != defaults[r].action) return false;
        if (rows[r].key < 0 || rows[r].key > 255) return false;
        if (rows[r].mode != 0 && rows[r].mode != 1) return false;
        rows[r].label = defaults[r].label;
    }
    for (int r = 0; r < kActionTableRows; ++r)
        table[r] = rows[r];
    return true;
}

// g_actionTable is overwritten in every case, so bindings changed but not saved are lost here.
bool LoadControls() {
    actionDef table[kActionTableRows];
    std::copy_n(DefaultActionTable(), kActionTableRows, table);
    bool used = false;
    std::string folder = DiverFolder();
    if (!folder.empty()) {
        const std::string name = folder + "\\" + kControlsFileName;
        std::string bytes;
        int err = 0;
        std::string why;
        if (platform::fs::ReadWholeFile(name, bytes, kMaxFileSize, &err))
            used = ParseControls(bytes, table);
        // A file that was read but refused leaves err at 0, which is how "damaged" is told from a
        // read error. A missing file is normal for a new diver and gives no reason, so no notice.
        if (!used && err != ENOENT)
            why = err == 0 ? "damaged" : err == EFBIG ? "too large" : std::strerror(err);
        // Said once for a file, however often the keys are loaded again.
        static std::string s_reported;
        if (why.empty()) {
            // Forgetting the name once the file is good or gone means that a later failure is
            // reported again.
            s_reported.clear();
        } else if (s_reported != name) {
            s_reported = name;
            platform::log::Notice("the key settings \"" + platform::fs::HostPath(name) +
                                    "\" cannot be used (" + why +
                                    "); the built-in keys are used. " +
                                    platform::fs::KeptAsideText(name + ".bad",
                                                                "the keys are next saved"));
        }
    }
    for (int r = 0; r < kActionTableRows; ++r)
        g_actionTable[r] = table[r];
    return used;
}

bool SaveControls() {
    std::string folder = MakeDiverFolder();
    if (folder.empty()) return false;
    return WriteDiverFile(folder + "\\" + kControlsFileName, SerializeControls(g_actionTable),
                          isWholeControls);
}

// Changes only the table in memory; the diver's file keeps its old bindings until SaveControls
// runs.
void ResetControls() {
    const actionDef* defaults = DefaultActionTable();
    for (int r = 0; r < kActionTableRows; ++r)
        g_actionTable[r] = defaults[r];
}
