// The menu settings file: the menu fonts (one default, the rest per dialog or per control)
// and the names of image files to register.
#pragma once

#include "platform/gfx/Font.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// {CA66FB40-BFB8-11D2-A764-0040055CC9AC} as laid out in memory.
extern const uint8_t g_menuSettingsId[16];

struct menuSettings {
    struct font {
        int32_t nKey = 0; // -1: the default font
        LOGFONTA lf;
    };
    struct bitmap {
        int32_t nSlot = 0;
        std::string strName;
    };
    std::vector<font> fonts;
    std::vector<bitmap> bitmaps;
};

enum class MenuSettingsResult {
    ok,
    notOurs,  // too short for the identifier, or another identifier
    damaged,  // a count or a length reaches past the end of the file
};

// Reads the whole file from its bytes; on anything but ok, out is left empty.
MenuSettingsResult ParseMenuSettings(const uint8_t* bytes, size_t size, menuSettings& out);
// The bytes of a settings file (used by the tests and the fuzz corpus).
std::vector<uint8_t> SerializeMenuSettings(const menuSettings& settings);
