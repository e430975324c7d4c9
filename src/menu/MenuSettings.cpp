#include "menu/MenuSettings.h"

#include "platform/Bytes.h"

#include <cstring>

const uint8_t g_menuSettingsId[16] = {0x40, 0xFB, 0x66, 0xCA, 0xB8, 0xBF, 0xD2, 0x11,
                                      0xA7, 0x64, 0x00, 0x40, 0x05, 0x5C, 0xC9, 0xAC};

namespace {

constexpr size_t kFontRecord = 4 + platform::gfx::kLogFontBytes;

} // namespace

MenuSettingsResult ParseMenuSettings(const uint8_t* bytes, size_t size, menuSettings& out) {
    out = {};
    if (size < 16 || std::memcmp(bytes, g_menuSettingsId, 16) != 0) return MenuSettingsResult::notOurs;
    size_t pos = 16;
    auto left = [&] { return size - pos; };
    menuSettings read;
    if (left() < 4) return MenuSettingsResult::damaged;
    const int32_t fontCount = platform::GetLEI32(bytes + pos);
    pos += 4;
    if (fontCount < 0 || static_cast<uint64_t>(fontCount) * kFontRecord > left()) return MenuSettingsResult::damaged;
    read.fonts.resize(static_cast<size_t>(fontCount));
    for (auto& f : read.fonts) {
        f.nKey = platform::GetLEI32(bytes + pos);
        f.lf = platform::gfx::LogFontFromBytes(bytes + pos + 4);
        f.lf.lfFaceName[LF_FACESIZE - 1] = 0; // a name filling all 32 bytes is cut, not read on
        pos += kFontRecord;
    }
    // The bitmap list is optional: a file may end after the fonts (a stray byte or three too).
    if (left() >= 4) {
        const int32_t bitmapCount = platform::GetLEI32(bytes + pos);
        pos += 4;
        // Each record takes at least 9 bytes; a count beyond that cannot be right.
        if (bitmapCount < 0 || static_cast<uint64_t>(bitmapCount) * 9 > left()) return MenuSettingsResult::damaged;
        for (int32_t i = 0; i < bitmapCount; ++i) {
            if (left() < 8) return MenuSettingsResult::damaged;
            menuSettings::bitmap b;
            b.nSlot = platform::GetLEI32(bytes + pos);
            const int32_t n = platform::GetLEI32(bytes + pos + 4);
            pos += 8;
            if (n < 0 || static_cast<uint64_t>(n) + 1 > left()) return MenuSettingsResult::damaged;
            const char* name = reinterpret_cast<const char*>(bytes + pos);
            b.strName.assign(name, strnlen(name, static_cast<size_t>(n)));
            pos += static_cast<size_t>(n) + 1;
            read.bitmaps.push_back(std::move(b));
        }
    }
    out = std::move(read);
    return MenuSettingsResult::ok;
}

std::vector<uint8_t> SerializeMenuSettings(const menuSettings& settings) {
    std::vector<uint8_t> out(g_menuSettingsId, g_menuSettingsId + 16);
    platform::AppendLE32(out, static_cast<uint32_t>(settings.fonts.size()));
    for (const auto& f : settings.fonts) {
        platform::AppendLE32(out, static_cast<uint32_t>(f.nKey));
        uint8_t lf[platform::gfx::kLogFontBytes];
        platform::gfx::LogFontToBytes(f.lf, lf);
        out.insert(out.end(), lf, lf + sizeof lf);
    }
    if (settings.bitmaps.empty()) return out;
    platform::AppendLE32(out, static_cast<uint32_t>(settings.bitmaps.size()));
    for (const auto& b : settings.bitmaps) {
        platform::AppendLE32(out, static_cast<uint32_t>(b.nSlot));
        platform::AppendLE32(out, static_cast<uint32_t>(b.strName.size()));
        out.insert(out.end(), b.strName.begin(), b.strName.end());
        out.push_back(0);
    }
    return out;
}
