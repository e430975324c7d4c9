// The dialog data file: a screen's controls as records (class id, rectangle, style, id, draw
// flags, text), written from the dialog template on first use and read instead of it later.
#pragma once

#include "platform/WinTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A class id as its 16 bytes in memory (Data1, Data2 and Data3 little-endian).
using ClassId = std::array<uint8_t, 16>;

struct dialogDataRecord {
    ClassId classId{};
    RECT rc{};
    uint32_t dwStyle = 0;
    int32_t nID = 0;
    uint32_t nDrawFlags = 0;
    std::string strText; // up to the first zero byte of the stored field
};

// "data\%04d.dlg" of a template id.
std::string DialogDataFileName(int nTemplateId);

// Reads a whole file. False when it is not one: too short for its count or for a record, a
// negative count or text size, or bytes left over after the last record (a file of another
// layout). out is then empty.
bool ParseDialogData(const uint8_t* bytes, size_t size, std::vector<dialogDataRecord>& out);
std::vector<uint8_t> SerializeDialogData(const std::vector<dialogDataRecord>& records);
// The stored size of a text: its length rounded up to a multiple of 4.
int32_t DialogTextSize(size_t length);
