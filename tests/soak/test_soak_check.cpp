// The soak's read-back: `mfsoak check` passes a folder of whole files and fails on any damaged,
// missing or set-aside one.
#include "device/ActionTable.h"
#include "files/saved/Controls.h"
#include "files/saved/GameRecords.h"
#include "files/saved/SavedGame.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

int check(const testutil::TempDir& root) {
    const std::string cmd = std::string(MF_BINARY_DIR) + "/tools/mfsoak check --root " + root.str() + " > " +
                            root.file("check.out") + " 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A user folder as a game leaves it: records, the settings file, a saved game, control settings.
void writeWholeFolder(const testutil::TempDir& root) {
    root.write("game.rec", text(CGameRecords::Serialize(recordTables{})));
    root.write("marrowfin.conf", "# settings\n");
    root.write("save/Soak/first.mfn", text(SerializeSavedGame(savedGame{})));
    actionDef table[kActionTableRows];
    for (int r = 0; r < kActionTableRows; ++r) table[r] = DefaultActionTable()[r];
    root.write("save/Soak/controls.bin", text(SerializeControls(table)));
}

} // namespace

TEST(SoakCheck, WholeFilesPassAndEachDamageFails) {
    {
        testutil::TempDir root;
        writeWholeFolder(root);
        EXPECT_EQ(check(root), 0);
    }
    struct Case {
        const char* what;
        void (*damage)(const testutil::TempDir&);
    };
    const Case cases[] = {
        {"records cut short", [](const testutil::TempDir& r) {
             std::filesystem::resize_file(r.file("game.rec"), std::filesystem::file_size(r.file("game.rec")) / 2);
         }},
        {"records missing", [](const testutil::TempDir& r) { std::filesystem::remove(r.file("game.rec")); }},
        {"saved game cut short", [](const testutil::TempDir& r) { r.write("save/Soak/first.mfn", "MFN"); }},
        {"control settings cut short",
         [](const testutil::TempDir& r) { std::filesystem::resize_file(r.file("save/Soak/controls.bin"), 30); }},
        {"a file set aside as damaged", [](const testutil::TempDir& r) { r.write("game.rec.bad", "x"); }},
        {"a screenshot that is no picture", [](const testutil::TempDir& r) { r.write("MFN Screen Shot 1.bmp", "BM"); }},
        {"a bad settings line", [](const testutil::TempDir& r) { r.write("marrowfin.conf", "scaling = sideways\n"); }},
    };
    for (const Case& c : cases) {
        testutil::TempDir root;
        writeWholeFolder(root);
        c.damage(root);
        EXPECT_EQ(check(root), 1) << c.what;
    }
}
