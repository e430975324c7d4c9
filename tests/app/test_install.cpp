// The installed game, as a user gets it: installed into a staging folder, its content made
// read-only, run from another folder with a fresh home. Everything it writes lands in the
// user's folders and nothing under the content.
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

int run(const std::string& cmd) {
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every file and folder under root with its size and change time.
std::map<std::string, std::pair<uintmax_t, long long>> snapshot(const fs::path& root) {
    std::map<std::string, std::pair<uintmax_t, long long>> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        uintmax_t size = e.is_regular_file() ? e.file_size() : 0;
        out[fs::relative(e.path(), root).string()] = {size, e.last_write_time().time_since_epoch().count()};
    }
    return out;
}

} // namespace

TEST(Install, InstalledGameRunsAnywhereAndWritesOnlyToTheUsersFolders) {
    testutil::TempDir t;
    const std::string bin = MF_BINARY_DIR, src = MF_SOURCE_DIR;
    ASSERT_EQ(run(bin + "/tools/mfcontent --out " + t.file("content") + " > /dev/null"), 0);
    ASSERT_EQ(run("DESTDIR=" + t.file("stage") + " sh " + src + "/dist/install.sh " + bin + " " + t.file("content") +
                  " /usr > /dev/null"),
              0);
    const fs::path usr = t.path() / "stage/usr";
    EXPECT_TRUE(fs::exists(usr / "bin/marrowfin"));
    EXPECT_TRUE(fs::exists(usr / "share/applications/marrowfin.desktop"));
    EXPECT_TRUE(fs::exists(usr / "share/icons/hicolor/128x128/apps/marrowfin.png"));
    EXPECT_TRUE(fs::exists(usr / "share/man/man6/marrowfin.6"));
    const fs::path data = usr / "share/marrowfin";
    ASSERT_TRUE(fs::is_directory(data / "Terrain"));
    EXPECT_FALSE(fs::exists(data / ".content-stamp"));

    ASSERT_EQ(run("chmod -R a-w " + data.string()), 0);
    auto before = snapshot(data);
    fs::create_directories(t.path() / "elsewhere");
    const std::string home = t.file("home");
    const std::string env = "env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_STATE_HOME -u MARROWFIN_CONFIG_DIR "
                            "HOME=" + home + " MARROWFIN_NOSOUND=1 ";
    // A dive started and ended, so the game has something to write.
    t.write("in.txt", "3 key 28 down\n4 key 28 up\n30 key 1 down\n31 key 1 up\n40 key 88 down\n");
    int code = run("cd " + t.file("elsewhere") + " && " + env + (usr / "bin/marrowfin").string() +
                   " --headless --frames 60 --input " + t.file("in.txt") + " > " + t.file("out.txt") + " 2>&1");
    run("chmod -R u+w " + data.string()); // so the folder can be removed afterwards
    ASSERT_EQ(code, 0) << testutil::readFile(t.file("out.txt"));

    EXPECT_TRUE(fs::exists(home + "/.local/share/marrowfin/game.rec"));
    EXPECT_TRUE(fs::exists(home + "/.local/share/marrowfin/screenshots/marrowfin-0001.png"));
    EXPECT_TRUE(fs::exists(home + "/.config/marrowfin/marrowfin.conf"));
    EXPECT_TRUE(fs::exists(home + "/.local/state/marrowfin/marrowfin.log"));
    EXPECT_TRUE(fs::is_empty(t.path() / "elsewhere"));
    EXPECT_EQ(snapshot(data), before) << "the game wrote under its content folder";
}
