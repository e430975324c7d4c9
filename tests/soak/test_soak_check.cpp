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

// The length comes from the iterators, so zero bytes inside the binary files survive.
std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Returns the tool's exit code, or -1 when it did not exit normally, so a crash cannot pass for
// the 1 that reports damage. The shell creates `check.out` in the checked folder before the tool
// starts, so the check has to put up with that extra file.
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
    // Starts from the default bindings, copied row by row into an array of the test's own for the
    // writer.
    actionDef table[kActionTableRows];
    for (int r = 0; r < kActionTableRows; ++r) table[r] = DefaultActionTable()[r];
    root.write("save/Soak/controls.bin", text(SerializeControls(table)));
}

} // namespace

TEST(SoakCheck, WholeFilesPassAndEachDamageFails) {
    {
        // The undamaged folder has to pass first; otherwise the failures below could come from the
        // folder itself and not from the damage.
        testutil::TempDir root;
        writeWholeFolder(root);
        EXPECT_EQ(check(root), 0);
    }
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture and work only on the
        // folder they are given.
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
    // A new folder for each case keeps one damage from hiding behind another. The code must be
    // exactly 1, so a tool that cannot be started fails the test too.
    for (const Case& c : cases) {
        testutil::TempDir root;
        writeWholeFolder(root);
        c.damage(root);
        EXPECT_EQ(check(root), 1) << c.what;
    }
}

namespace {

// Runs `mfsoak memory` on the samples a pilot would print.
int memoryCheck(const testutil::TempDir& dir, const std::string& samples, bool rss) {
    dir.write("pilot.out", samples);
    // Resident memory is judged only when `--rss 1` is passed; without it the samples still carry
    // the figure.
    const std::string cmd = std::string(MF_BINARY_DIR) + "/tools/mfsoak memory --samples " + dir.file("pilot.out") +
                            (rss ? " --rss 1" : "") + " > " + dir.file("memory.out") + " 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A run of `dives` dives, each followed by two main-menu samples; what the game holds grows by
// `leak` KiB a dive, resident memory by `rssLeak`. The first dive at each of 4 locations grows
// the buffers and fills the texture cache: neither is a leak.
std::string run(int dives, long leak, long rssLeak) {
    // Pilot output holds other lines too, and the reader has to skip them.
    std::string out = "script: a line that is no sample\n";
    for (int d = 1; d <= dives; ++d) {
        // Warm-up ends with dive 4: `places` runs 1, 2, 3, 4 and then stays, and the mask of
        // visited locations runs 1, 3, 7, 15.
        const int places = std::min(d, 4);
        const long warm = 200 * places, texels = 500 * places;
        // Without a leak the heap levels off at 5000 + 800 + 2000 = 7800 from dive 4 on. With a
        // leak of 100 it is 8200 at dive 4 and 9800 at dive 20.
        const long heap = 5000 + warm + texels + leak * d, rss = 56000 + warm + texels + rssLeak * d;
        const unsigned long long frame = 1000ULL * d;
        const std::string mask = std::to_string((1 << places) - 1);
        // A dive holds far more than the menu, 6000 more heap and 3000 more resident memory, so
        // comparing a dive with a menu would look like a leak or hide one.
        out += "memory: " + std::to_string(frame) + " dive " + std::to_string(places - 1) + " " + mask +
               " " + std::to_string(rss + 3000) + " " + std::to_string(heap + 6000) + " " + std::to_string(texels) + "\n";
        // The second menu sample is slightly higher than the first by the same amount after every
        // dive, which must not count as growth.
        for (int m = 0; m < 2; ++m)
            out += "memory: " + std::to_string(frame + 500 + m * 100) + " menu 0 " + mask + " " +
                   std::to_string(rss + 40 * m) + " " + std::to_string(heap + 60 * m) + " " + std::to_string(texels) +
                   "\n";
    }
    return out;
}

} // namespace

TEST(SoakMemory, GrowthFromOneLikeMomentToTheNextFails) {
    // The two cases of rising resident memory use the same samples and differ only in `rss`, so
    // they show that the switch decides. With 4 dives just the last reaches the full warm-up, and
    // too little evidence must fail, not pass.
    const struct {
        const char* what;
        std::string samples;
        bool rss;
        int exit;
    } cases[] = {
        {"flat after the warm-up, the cache filling", run(20, 0, 0), true, 0},
        {"100 KiB kept a dive", run(20, 100, 0), false, 1},
        {"resident memory rising, checked", run(20, 0, 400), true, 1},
        {"resident memory rising, not checked", run(20, 0, 400), false, 0},
        {"too few main-menu samples after the warm-up", run(4, 0, 0), false, 1},
    };
    for (const auto& c : cases) {
        testutil::TempDir dir;
        // The tool's own output joins the failure message here, while `dir` still exists.
        EXPECT_EQ(memoryCheck(dir, c.samples, c.rss), c.exit) << c.what << "\n" << testutil::readFile(dir.file("memory.out"));
    }
}
