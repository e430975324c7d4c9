// Menu screens: controls from the template or the dialog data file, the file as a cache that
// is made again when it cannot be used, results, the shared background.
#include "menu/ControlFactory.h"
#include "menu/DialogData.h"
#include "menu/MenuFixture.h"
#include "menu/controls/CtrlAVI.h"
#include "menu/controls/CtrlButton.h"
#include "menu/controls/CtrlD3d.h"
#include "menu/controls/CtrlEdit.h"
#include "menu/controls/CtrlStatic.h"
#include "platform/Bytes.h"

#include <fstream>

using namespace menutest;
using platform::res::DialogItem;

namespace {

// Opens menu screens on a five-item template and checks both the live controls and the bytes of
// the data file that opening leaves behind. The first opening builds from the template and writes
// the file; later ones use the file if it parses, and otherwise build from the template and write
// the file again. Tests therefore open once to get a good file, change its bytes or the template,
// and open again. The last tests follow closing, the background shared by live screens, and the
// menu's window list.
constexpr int kScreen = 9100;

// A file that cannot be opened gives an empty vector, the same as a file of no bytes.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
// are there when the next screen opens.
void writeBytes(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

class DialogTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // Both Static items share a window class yet become different controls, so the class name
        // alone does not decide the type.
        AddTemplate(kScreen, {Item("Static", 1028, "3-D:", 0x40820000), Item("Static", 1078, "Video:", 0x50020201),
                              Item("Button", 1053, "Play", 0x50010F00), Item("Edit", 1025, "", 0x50810080),
                              Item("SysTreeView32", 1099, "unknown", 0x50000000)});
    }
    // The file is named after the screen number, so this path has to change together with kScreen.
    std::string DataFile() { return File("data/9100.dlg"); }
    // EXPECT is used because the ASSERT macros need a function returning void. After a failed
    // parse the caller still gets a vector, so its size must be checked before indexing.
    std::vector<dialogDataRecord> Records() {
        auto bytes = readBytes(DataFile());
        std::vector<dialogDataRecord> r;
        EXPECT_TRUE(ParseDialogData(bytes.data(), bytes.size(), r));
        return r;
    }
};

} // namespace

TEST_F(DialogTest, TemplateBuildsControlsAndWritesTheirClassIds) {
    TestDialog* d = Open(kScreen);
    const auto& c = d->GetControls();
    ASSERT_EQ(c.size(), 4u); // the unknown class gives no control
    EXPECT_NE(dynamic_cast<CCtrlD3d*>(c[0]), nullptr);
    EXPECT_NE(dynamic_cast<CCtrlAVI*>(c[1]), nullptr);
    EXPECT_NE(dynamic_cast<CCtrlButton*>(c[2]), nullptr);
    EXPECT_NE(dynamic_cast<CCtrlEdit*>(c[3]), nullptr);
    // The first edit, list or video control has the menu focus: here the video.
    EXPECT_EQ(m_menu->GetFocusWindow(), c[1]);
    EXPECT_EQ(m_menu->GetCurrentDialog(), d);
    EXPECT_EQ(m_menu->GetWindowList().size(), 4u);

    const auto r = Records();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].classId, classid::kD3d);
    EXPECT_EQ(r[1].classId, classid::kAVI);
    EXPECT_EQ(r[2].classId, classid::kButton);
    EXPECT_EQ(r[3].classId, classid::kEdit);
    // Spelled out byte by byte, since the id is stored in data files: a changed constant would
    // otherwise still agree with itself here.
    const ClassId button = {0x61, 0x70, 0x83, 0x53, 0x48, 0x4A, 0xD3, 0x11,
                            0xA7, 0x65, 0x00, 0x60, 0x97, 0x07, 0xC2, 0x50};
    EXPECT_EQ(classid::kButton, button);
    EXPECT_EQ(r[2].nID, 1053);
    // The low half of the template's 0x50010F00, which holds button style bits, is dropped and
    // 0x50010000 is stored. The centring bits 0x0F00 come back as the draw flags below, 0x25.
    EXPECT_EQ(r[2].dwStyle, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    EXPECT_EQ(r[2].nDrawFlags, UINT(DT_CENTER | DT_VCENTER | DT_SINGLELINE));
    // DT_VCENTER (4) and DT_SINGLELINE (0x20) without DT_CENTER, so the edit's text starts at the
    // left.
    EXPECT_EQ(r[3].nDrawFlags, 0x24u);
    EXPECT_EQ(r[1].strText, "Video:");
    // The file holds pixels, not the template's dialog units, so the expected rectangle goes
    // through the same conversion.
    RECT pixels = platform::res::DialogUnitsToPixels(platform::res::Resources().FindDialog(kScreen)[0], 10, 10, 80, 20);
    EXPECT_EQ(r[2].rc.left, pixels.left);
    EXPECT_EQ(r[2].rc.bottom, pixels.bottom);
}

TEST_F(DialogTest, DataFileIsReadInsteadOfTheTemplate) {
    Open(kScreen);
    const auto first = readBytes(DataFile());
    // "Play" is four characters: stored in four bytes, no terminator, and read back whole.
    const auto r = Records();
    size_t pos = 4;
    // Records vary in length: 48 fixed bytes, the last four being the text size, then the text.
    // "Video:" thus advances 48 + 6 = 54 bytes. The start value 4 skips the record count.
    for (int i = 0; i < 2; ++i) pos += 48 + size_t(platform::GetLEI32(first.data() + pos + 44));
    EXPECT_EQ(platform::GetLEI32(first.data() + pos + 44), 4);
    EXPECT_EQ(std::string(first.begin() + long(pos) + 48, first.begin() + long(pos) + 52), "Play");

    // The template changed: a second screen still comes from the file, the same controls.
    platform::res::Resources().AddDialog(MakeTemplate(kScreen, {}));
    TestDialog* again = Open(kScreen);
    ASSERT_EQ(again->GetControls().size(), 4u);
    EXPECT_EQ(again->GetControls()[2]->GetText(), "Play");
    EXPECT_NE(dynamic_cast<CCtrlAVI*>(again->GetControls()[1]), nullptr);
    EXPECT_EQ(readBytes(DataFile()), first); // and the file was not written again

    // A file with count 0: no controls, the template is not consulted.
    writeBytes(DataFile(), {0, 0, 0, 0});
    // The template was emptied above; with a button in it again, a screen without controls can
    // only have come from the file.
    AddTemplate(kScreen, {Item("Button", 1, "OK", 0x50010000)});
    TestDialog* empty = Open(kScreen);
    EXPECT_TRUE(empty->GetControls().empty());
}

TEST_F(DialogTest, UnusableDataFileIsMadeAgainFromTheTemplate) {
    Open(kScreen);
    const auto good = readBytes(DataFile());
    std::vector<uint8_t> longCount = good;
    platform::PutLEI32(longCount.data(), 5);
    std::vector<uint8_t> hugeText = good;
    // Close enough to the largest 32-bit integer that adding the 48 fixed bytes in signed
    // arithmetic would overflow, so a bounds check must not form that sum.
    platform::PutLEI32(hugeText.data() + 4 + 44, 0x7FFFFFF0);
    std::vector<uint8_t> negativeText = good;
    // A negative size would pass a check that only compares it with the bytes left.
    platform::PutLEI32(negativeText.data() + 4 + 44, -4);
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The cut at 30 bytes keeps the count and 26 of the first record's 48 fixed bytes.
    const std::vector<Case> cases = {{"count past the end", longCount},
                                     {"text past the end", hugeText},
                                     {"negative text size", negativeText},
                                     {"bytes after the records", trailing},
                                     {"cut in a record", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
                                     {"empty", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(DataFile(), c.bytes);
        TestDialog* d = Open(kScreen);
        EXPECT_EQ(d->GetControls().size(), 4u);
        // Equal bytes show that the bad file was replaced and that the writer gives the same
        // output for the same template.
        EXPECT_EQ(readBytes(DataFile()), good);
    }
}

TEST_F(DialogTest, UnwritableDataFolderLeavesTheScreenWorking) {
    // The folder has to go, not just the file, because a missing file would simply be written
    // again.
    std::filesystem::remove_all(File("data"));
    TestDialog* d = Open(kScreen);
    EXPECT_EQ(d->GetControls().size(), 4u);
    EXPECT_FALSE(std::filesystem::exists(DataFile()));
}

TEST_F(DialogTest, BackCommandEndsWithItsResultAndTheOpenerCollects) {
    AddTemplate(9101, {Item("Button", 1003, "&Back", 0x4000010B)});
    TestDialog* opener = Open(kScreen);
    TestDialog* child = Open(9101, opener);
    EXPECT_EQ(opener->GetChild(), child);
    EXPECT_EQ(m_menu->GetCurrentDialog(), child);
    auto* back = dynamic_cast<CCtrlButton*>(child->GetControls()[0]);
    ASSERT_NE(back, nullptr);
    ::SendMessage(back, BM_CLICK, 0, 0);
    // The opener learns of the closing from a posted message, so its count rises only once the
    // queue has run.
    DispatchPendingMessages();
    // The window is gone but the object is still held in m_dialogs, so its result can be read.
    EXPECT_EQ(child->GetResult(), 1003);
    EXPECT_FALSE(child->IsWindow());
    EXPECT_EQ(m_menu->GetCurrentDialog(), opener);
    EXPECT_EQ(opener->m_nChildClosed, 1);
    EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"click"});
}

TEST_F(DialogTest, LastScreenReleasesTheBackground) {
    TestDialog* a = Open(kScreen);
    Open(kScreen, a);
    ASSERT_NE(CDialogBitmap::GetBackgroundSurface(), nullptr);
    EXPECT_EQ(CDialogBitmap::GetLiveCount(), 2);
    // Newest first, so the child goes before its opener; one live screen is enough to keep the
    // background.
    m_dialogs.pop_back();
    EXPECT_NE(CDialogBitmap::GetBackgroundSurface(), nullptr);
    m_dialogs.pop_back();
    EXPECT_EQ(CDialogBitmap::GetBackgroundSurface(), nullptr);
    EXPECT_EQ(CDialogBitmap::GetLiveCount(), 0);
    Open(kScreen);
    EXPECT_NE(CDialogBitmap::GetBackgroundSurface(), nullptr);
}

TEST_F(DialogTest, RemovedControlLeavesTheWindowList) {
    TestDialog* d = Open(kScreen);
    CCtrlBase* play = d->GetControl(1053);
    ASSERT_NE(play, nullptr);
    d->RemoveControl(play);
    EXPECT_EQ(d->GetControls().size(), 3u);
    EXPECT_EQ(d->GetControl(1053), nullptr);
    ASSERT_EQ(m_menu->GetWindowList().size(), 3u);
    // The size check shows that one entry went; this shows it was the right one.
    for (const auto& m : m_menu->GetWindowList()) EXPECT_NE(m.pCtrl->GetID(), 1053);
}
