/*
 * Wraps resource lookups so that a missing picture or font record is reported and replaced, and
 * the caller can carry on drawing.
 */
#include "play/Pictures.h"

#include "device/Surface.h"
#include "platform/gfx/Font.h"
#include "platform/res/Resources.h"

#include <cstdio>

namespace play {

void LoadPicture(CSurface& surface, int nID, int nWidth, int nHeight) {
    // Only a thrown int counts as a missing picture; an exception of another type goes on to the
    // caller.
    try {
        surface.LoadBitmap(nID, 0);
        return;
    } catch (int) {
    }
    const std::string file = platform::res::Resources().BitmapFile(nID);
    std::fprintf(stderr, "Marrowfin: picture %d (%s) is missing; a plain one stands in\n", nID,
                 file.empty() ? "no file" : file.c_str());
    surface.CreateOffscreen(nWidth, nHeight, 0, 0);
    surface.Fill(RGB(96, 96, 96));
}

void LoadInfoFont(CFont& font, int nRecord) {
    const std::vector<uint8_t>* data = platform::res::Resources().FindCustom("Info", 133);
    LOGFONTA lf;
    const size_t at = static_cast<size_t>(nRecord) * platform::gfx::kLogFontBytes;
    // The whole record must fit in the data: record 2 needs three times kLogFontBytes. The sign is
    // tested before the size because the cast above turns a negative record into a huge offset.
    if (data && nRecord >= 0 && data->size() >= at + platform::gfx::kLogFontBytes) {
        lf = platform::gfx::LogFontFromBytes(data->data() + at);
    } else {
        std::fprintf(stderr, "Marrowfin: font record %d of Info 133 is missing\n", nRecord);
        lf = platform::gfx::MakeLogFont(-18, 700, false, "Arial");
    }
    font.CreateFontIndirect(&lf);
}

std::string LoadString(unsigned int nID) {
    std::string s;
    platform::res::Resources().LoadString(nID, s);
    return s;
}

} // namespace play
