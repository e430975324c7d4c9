/*
 * Turns a list of control records into the bytes of a dialog data file and back. The layout is a
 * 4-byte count, then for each record 48 fixed bytes and a text field padded with zeros to a
 * multiple of 4. Parsing accepts a file only if its records fill it exactly.
 */
#include "menu/DialogData.h"

#include "platform/Bytes.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kFixedRecord = 16 + 16 + 4 + 4 + 4 + 4; // everything before the text

} // namespace

std::string DialogDataFileName(int nTemplateId) {
    char name[32];
    std::snprintf(name, sizeof name, "data\\%04d.dlg", nTemplateId);
    return name;
}

int32_t DialogTextSize(size_t length) { return static_cast<int32_t>((length + 3) / 4 * 4); }

bool ParseDialogData(const uint8_t* bytes, size_t size, std::vector<dialogDataRecord>& out) {
    out.clear();
    if (size < 4) return false;
    const int32_t count = platform::GetLEI32(bytes);
    size_t pos = 4;
    // Checked before the vector is allocated, so a false count cannot ask for more records than
    // the file could hold: 100 bytes leave 96 after the count, room for 2 at most.
    if (count < 0 || static_cast<uint64_t>(count) * kFixedRecord > size - pos) return false;
    std::vector<dialogDataRecord> records(static_cast<size_t>(count));
    for (auto& r : records) {
        if (size - pos < kFixedRecord) return false;
        const uint8_t* p = bytes + pos;
        std::memcpy(r.classId.data(), p, 16);
        r.rc.left = platform::GetLEI32(p + 16);
        r.rc.top = platform::GetLEI32(p + 20);
        r.rc.right = platform::GetLEI32(p + 24);
        r.rc.bottom = platform::GetLEI32(p + 28);
        r.dwStyle = platform::GetLE32(p + 32);
        r.nID = platform::GetLEI32(p + 36);
        r.nDrawFlags = platform::GetLE32(p + 40);
        const int32_t textSize = platform::GetLEI32(p + 44);
        pos += kFixedRecord;
        // Compared with what is left rather than added to pos first, so a huge size cannot
        // overflow.
        if (textSize < 0 || static_cast<size_t>(textSize) > size - pos) return false;
        const char* text = reinterpret_cast<const char*>(bytes + pos);
        // Stops at the padding; a text that fills its field, such as 4 characters in 4 bytes, has
        // no zero at its end.
        r.strText.assign(text, strnlen(text, static_cast<size_t>(textSize)));
        pos += static_cast<size_t>(textSize);
    }
    if (pos != size) return false;
    out = std::move(records);
    return true;
}

std::vector<uint8_t> SerializeDialogData(const std::vector<dialogDataRecord>& records) {
    std::vector<uint8_t> out;
    platform::AppendLE32(out, static_cast<uint32_t>(records.size()));
    for (const auto& r : records) {
        out.insert(out.end(), r.classId.begin(), r.classId.end());
        platform::AppendLE32(out, static_cast<uint32_t>(r.rc.left));
        platform::AppendLE32(out, static_cast<uint32_t>(r.rc.top));
        platform::AppendLE32(out, static_cast<uint32_t>(r.rc.right));
        platform::AppendLE32(out, static_cast<uint32_t>(r.rc.bottom));
        platform::AppendLE32(out, r.dwStyle);
        platform::AppendLE32(out, static_cast<uint32_t>(r.nID));
        platform::AppendLE32(out, r.nDrawFlags);
        const int32_t textSize = DialogTextSize(r.strText.size());
        platform::AppendLE32(out, static_cast<uint32_t>(textSize));
        out.insert(out.end(), r.strText.begin(), r.strText.end());
        // Pads with zeros: a 5-character text has a stored size of 8 and gets 3.
        out.resize(out.size() + static_cast<size_t>(textSize) - r.strText.size(), 0);
    }
    return out;
}
