// The menu settings reader ("Global.nfo"): any bytes are read, refused as another file, or
// refused as damaged, without reading out of bounds; what is read writes back to bytes that
// read the same.
#include "menu/MenuSettings.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    menuSettings s;
    if (ParseMenuSettings(data, size, s) != MenuSettingsResult::ok) {
        if (!s.fonts.empty() || !s.bitmaps.empty()) std::abort();
        return 0;
    }
    for (const auto& f : s.fonts)
        if (strnlen(f.lf.lfFaceName, LF_FACESIZE) >= LF_FACESIZE) std::abort();
    const std::vector<uint8_t> written = SerializeMenuSettings(s);
    menuSettings again;
    if (ParseMenuSettings(written.data(), written.size(), again) != MenuSettingsResult::ok) std::abort();
    if (again.fonts.size() != s.fonts.size() || again.bitmaps.size() != s.bitmaps.size()) std::abort();
    for (size_t i = 0; i < s.fonts.size(); ++i)
        if (again.fonts[i].nKey != s.fonts[i].nKey ||
            std::memcmp(&again.fonts[i].lf, &s.fonts[i].lf, sizeof(LOGFONTA)) != 0)
            std::abort();
    for (size_t i = 0; i < s.bitmaps.size(); ++i)
        if (again.bitmaps[i].nSlot != s.bitmaps[i].nSlot || again.bitmaps[i].strName != s.bitmaps[i].strName)
            std::abort();
    return 0;
}
