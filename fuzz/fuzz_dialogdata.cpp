// The dialog data file reader: any bytes are a whole file or refused, without reading out of
// bounds; a whole file's records write back to bytes that read as the same records.
#include "menu/DialogData.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool same(const dialogDataRecord& a, const dialogDataRecord& b) {
    return a.classId == b.classId && std::memcmp(&a.rc, &b.rc, sizeof a.rc) == 0 && a.dwStyle == b.dwStyle &&
           a.nID == b.nID && a.nDrawFlags == b.nDrawFlags && a.strText == b.strText;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<dialogDataRecord> records;
    if (!ParseDialogData(data, size, records)) {
        if (!records.empty()) std::abort();
        return 0;
    }
    for (const auto& r : records)
        if (r.strText.find('\0') != std::string::npos || r.strText.size() > size) std::abort();
    const std::vector<uint8_t> written = SerializeDialogData(records);
    std::vector<dialogDataRecord> again;
    if (!ParseDialogData(written.data(), written.size(), again) || again.size() != records.size()) std::abort();
    for (size_t i = 0; i < records.size(); ++i)
        if (!same(records[i], again[i])) std::abort();
    if (SerializeDialogData(again) != written) std::abort();
    return 0;
}
