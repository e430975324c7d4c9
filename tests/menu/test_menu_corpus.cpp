// The seed corpora of the menu file fuzz targets are made by the writers; with
// MF_REWRITE_CORPUS=1 they are written, otherwise the files must be what the writers make.
#include "menu/ControlFactory.h"
#include "menu/DialogData.h"
#include "menu/MenuSettings.h"
#include "platform/Bytes.h"
#include "support/SeedCorpus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

// Builds the seed files in memory by running sample records through the real writers, then damages
// copies by patching sizes or cutting them short. Each seed function returns file names mapped to
// contents, and the test at the end hands each map to the corpus check. The patches use fixed
// offsets, so a change to either layout must move them too.
std::string str(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

std::map<std::string, std::string> dialogSeeds() {
    std::vector<dialogDataRecord> menu;
    const char* texts[] = {"Play", "High Scores", "Options", "Quit"};
    int y = 12;
    for (const char* t : texts) {
        dialogDataRecord r;
        r.classId = classid::kButton;
        r.rc = {112, y, 526, y + 52};
        r.dwStyle = 0x50010000;
        // y runs 12, 78, 144, 210, so the ids are distinct: 1065, 1131, 1197 and 1263.
        r.nID = 1053 + y;
        r.nDrawFlags = 0x25;
        r.strText = t;
        menu.push_back(r);
        y += 66;
    }
    dialogDataRecord view;
    view.classId = classid::kD3d;
    view.rc = {10, 10, 630, 470};
    view.dwStyle = 0x50020000;
    view.nID = 1020;
    view.strText = "3-D:";
    menu.push_back(view);
    const std::string whole = str(SerializeDialogData(menu));
    std::string longCount = whole;
    // Nine records announced, five present.
    platform::PutLEI32(reinterpret_cast<uint8_t*>(longCount.data()), 9);
    std::string longText = whole;
    // Offset 48 is the first record's text size, after the count (4) and 44 bytes of the record;
    // "Play" really has 4.
    platform::PutLEI32(reinterpret_cast<uint8_t*>(longText.data()) + 4 + 44, 4000);
    // The first record ends at 4 + 48 + 4 = 56, so a cut at 70 falls 14 bytes into the second.
    return {{"menu.dlg", whole},
            {"empty_count.dlg", str(SerializeDialogData({}))},
            {"count_past_end.dlg", longCount},
            {"text_past_end.dlg", longText},
            {"cut_short.dlg", whole.substr(0, 70)}};
}

std::map<std::string, std::string> settingsSeeds() {
    menuSettings s;
    // Key -1 is the default font, 0xFFFF in the high word means a whole dialog, and otherwise the
    // high word is the dialog and the low word the control.
    s.fonts = {{-1, platform::gfx::MakeLogFont(-18, FW_BOLD, false, "Arial")},
               {int32_t(0xFFFF0000u + 114), platform::gfx::MakeLogFont(-24, FW_BOLD, false, "Arial")},
               {(121 << 16) | 1022, platform::gfx::MakeLogFont(-14, FW_NORMAL, true, "Times New Roman")}};
    // Taken before bitmaps are added, so this file ends right after the fonts.
    const std::string fontsOnly = str(SerializeMenuSettings(s));
    s.bitmaps = {{1, "MenuData\\bitmaps\\Extra.bmp"}, {2, "x"}};
    const std::string withBitmaps = str(SerializeMenuSettings(s));
    std::string longName = withBitmaps;
    // Skips the identifier (16), font count (4), three 64-byte fonts, bitmap count (4) and first
    // bitmap's id (4) to reach its name length at 220.
    platform::PutLEI32(reinterpret_cast<uint8_t*>(longName.data()) + 16 + 4 + 3 * 64 + 4 + 4, 5000);
    // The cut at 100 lies 16 bytes into the second font, which starts at 84.
    return {{"fonts_only.nfo", fontsOnly},
            {"with_bitmaps.nfo", withBitmaps},
            {"name_past_end.nfo", longName},
            {"cut_in_fonts.nfo", fontsOnly.substr(0, 100)},
            {"wrong_identifier.nfo", "X" + fontsOnly.substr(1)}};
}

} // namespace

TEST(MenuSeedCorpora, AreWhatTheWritersMake) {
    testutil::CheckOrWriteCorpus("fuzz_dialogdata", dialogSeeds());
    testutil::CheckOrWriteCorpus("fuzz_menusettings", settingsSeeds());
}
