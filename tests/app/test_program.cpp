// The built program, run as a player's machine would run it, without a window.
#include "content/lib/Content.h"
#include "platform/gfx/Png.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int runProgram(const std::string& args, const std::string& output = "/dev/null", const std::string& env = "") {
    std::string cmd = env + " MARROWFIN_NOSOUND=1 " + MF_BINARY_DIR + "/marrowfin " + args +
                      " > " + output + " 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A game root with the folders the program looks for before it starts.
void makeContentFolders(const testutil::TempDir& root) {
    for (const char* f : {"Terrain", "data", "Sounds"}) std::filesystem::create_directories(root.file(f));
}

} // namespace

TEST(Program, HeadlessRunEndsAfterItsFramesAndWritesThePicture) {
    testutil::TempDir root;
    makeContentFolders(root);
    std::string shot = root.file("x.png");
    ASSERT_EQ(runProgram("--headless --frames 30 --root " + root.str() + " --shot 10=" + shot), 0);
    platform::RgbImage image;
    std::string error;
    ASSERT_TRUE(platform::ReadPng(shot, image, error)) << error;
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    // The title screen is not a black picture.
    size_t lit = 0;
    for (uint8_t c : image.rgb) lit += c > 40;
    EXPECT_GT(lit, 1000u);
}

// Typed keys only, on a first start (each screen is built from its template and shows one
// picture more): a name for the first diver (A, N, N), Enter on the new-diver screen, the
// diver selection, the main menu ("Play") and the play menu (the campaign): the dive at the
// first location loads, and the diver is stored and current.
constexpr const char* kKeysToADive =
    "5 key 30 down\n6 key 30 up\n8 key 49 down\n9 key 49 up\n11 key 49 down\n12 key 49 up\n"
    "15 key 28 down\n16 key 28 up\n20 key 28 down\n21 key 28 up\n"
    "25 key 28 down\n26 key 28 up\n30 key 28 down\n31 key 28 up\n";

TEST(Program, KeysAloneMakeADiverAndLeaveTheMenusForADive) {
    testutil::TempDir root;
    makeContentFolders(root);
    root.write("in.txt", kKeysToADive);
    const std::string log = root.file("out.txt");
    // Settings of its own, so that no diver is there before.
    ASSERT_EQ(runProgram("--headless --verbose --frames 60 --root " + root.str() + " --input " + root.file("in.txt"), log,
                         "MARROWFIN_CONFIG_DIR=" + root.str()),
              0);
    const std::string text = testutil::readFile(log);
    EXPECT_NE(text.find("terrain\\Cali_level.script"), std::string::npos) << text;
    const std::string settings = testutil::readFile(root.file("settings.conf"));
    EXPECT_NE(settings.find("\"ann\" = binary:"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"\" = string:\"ann\""), std::string::npos) << settings;
    EXPECT_TRUE(std::filesystem::exists(root.file("game.rec"))); // written when the game ends
}

TEST(Program, ClickingQuitOnTheMainMenuAndYesEndsTheGame) {
    testutil::TempDir root;
    makeContentFolders(root);
    // A diver by keys as above up to the main menu; the pointer starts in the middle: down to
    // "Quit" (the bottom button), a click, then "&Yes" (bottom right) and a click.
    root.write("in.txt", std::string(kKeysToADive).substr(0, std::string(kKeysToADive).find("25 key")) +
                             "23 mouse 0 396\n24 button 0 down\n25 button 0 up\n"
                             "27 mouse 480 0\n28 button 0 down\n29 button 0 up\n");
    const std::string shot = root.file("late.png");
    ASSERT_EQ(runProgram("--headless --frames 100 --root " + root.str() + " --input " + root.file("in.txt") +
                             " --shot 60=" + shot,
                         "/dev/null", "MARROWFIN_CONFIG_DIR=" + root.str()),
              0);
    EXPECT_FALSE(std::filesystem::exists(shot)); // the game had ended before frame 60
}

// With a window (SDL's dummy video driver), SIGTERM and SIGINT end the game as its close
// button does: exit code 0 and the records written on the way out. Also when the game was
// started with SIGINT ignored, as a script's background job is.
TEST(Program, InterruptAndTerminateEndTheWindowedGameNormally) {
    struct Case {
        int signal;
        bool startIgnored;
    };
    for (const Case c : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGINT, true}}) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.startIgnored ? ", started ignored" : ""));
        testutil::TempDir root;
        makeContentFolders(root);
        const std::string binary = std::string(MF_BINARY_DIR) + "/marrowfin", dir = root.str();
        std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "MARROWFIN_NOSOUND=1"};
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("SDL_", 0) != 0 && std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const char* argv[] = {binary.c_str(), "--root", dir.c_str(), nullptr};
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            signal(c.signal, c.startIgnored ? SIG_IGN : SIG_DFL);
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) dup2(quiet, 2);
            execve(argv[0], const_cast<char* const*>(argv), envp.data());
            _exit(127);
        }
        // The main menu's screen file is written once the menus run.
        int status = 0;
        bool ended = false;
        auto waitFor = [&](auto done) {
            for (int i = 0; i < 200 && !done(); ++i) {
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    ended = true;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        };
        waitFor([&] { return std::filesystem::exists(root.file("data/0114.dlg")); });
        ASSERT_FALSE(ended) << "the game ended before the signal";
        kill(pid, c.signal);
        waitFor([] { return false; });
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        EXPECT_TRUE(ended) << "the game went on after the signal";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(std::filesystem::exists(root.file("game.rec")));
    }
}

TEST(Program, BadOptionsAndRootsEndWithAPlainMessage) {
    testutil::TempDir root;
    EXPECT_EQ(runProgram("--frames"), 2);
    EXPECT_EQ(runProgram("--no-such-option"), 2);
    EXPECT_EQ(runProgram("--headless --frames 5 --root " + root.file("missing")), 1);
    makeContentFolders(root);
    EXPECT_EQ(runProgram("--headless --frames 5 --root " + root.str() + " --input " + root.file("none.txt")), 1);
    EXPECT_EQ(runProgram("--help"), 0);
    EXPECT_EQ(runProgram("-h"), 0);
}

// Each thing a user must know is one plain line, and the program ends with code 1.
TEST(Program, UnusableFoldersAreNamedWithTheReason) {
    testutil::TempDir dir;
    std::string out = dir.file("out.txt");
    std::filesystem::create_directories(dir.file("empty"));
    ASSERT_EQ(runProgram("--headless --frames 5 --data-dir " + dir.file("empty") + " --user-dir " + dir.file("u"), out), 1);
    std::string text = testutil::readFile(out);
    EXPECT_NE(text.find("no game content in " + dir.file("empty") + " (missing Terrain/, data/, Sounds/)"),
              std::string::npos) << text;
    EXPECT_NE(text.find("mfcontent --out"), std::string::npos) << text;

    ASSERT_EQ(runProgram("--headless --frames 5 --root " + dir.file("nothing"), out), 1);
    text = testutil::readFile(out);
    EXPECT_NE(text.find("cannot use the game root " + dir.file("nothing") + ": No such file or directory"),
              std::string::npos) << text;

    // A user folder that is a file.
    testutil::TempDir data;
    makeContentFolders(data);
    dir.write("taken", "x");
    ASSERT_EQ(runProgram("--headless --frames 5 --data-dir " + data.str() + " --user-dir " + dir.file("taken"), out), 1);
    text = testutil::readFile(out);
    EXPECT_NE(text.find("cannot use " + dir.file("taken") + " for the game's own files"), std::string::npos) << text;
}

TEST(Program, ListsItsFoldersAndVersion) {
    testutil::TempDir dir;
    std::string out = dir.file("out.txt");
    ASSERT_EQ(runProgram("--list-dirs --data-dir /srv/mf --user-dir " + dir.file("u"), out), 0);
    std::string text = testutil::readFile(out);
    EXPECT_NE(text.find("content (read only): /srv/mf\n"), std::string::npos) << text;
    EXPECT_NE(text.find("user folder:         " + dir.file("u") + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("screenshots:         " + dir.file("u") + "/screenshots\n"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(dir.file("u"))); // listing writes nothing
    ASSERT_EQ(runProgram("--version", out), 0);
    EXPECT_EQ(testutil::readFile(out).rfind("Marrowfin ", 0), 0u);
}

// One input, three processes at once: the keys; the keys again with the heap laid out
// otherwise (no allocation cache, allocations filled, a longer environment, so the addresses
// and what fresh memory holds differ); and the first run's recording played back with no keys.
// Each frame's section, random state and picture agree.
TEST(Program, OneInputGivesTheSameDiveInEveryProcess) {
    testutil::TempDir dir;
    content::Output out(dir.file("game"));
    content::RunGenerators(out, 1, {"world", "pictures"});
    std::filesystem::create_directories(dir.file("game/Sounds"));
    // Load the gun, the first-person view, pitch down and swim, turn, fire, a lure, the
    // other lure and a pause.
    dir.write("keys.txt", "5 key 19 down\n6 key 19 up\n10 key 15 down\n11 key 15 up\n20 key 200 down\n"
                          "20 key 44 down\n60 key 44 up\n80 key 203 down\n120 key 203 up\n150 key 33 down\n"
                          "151 key 33 up\n160 key 2 down\n161 key 2 up\n200 key 205 down\n260 key 205 up\n"
                          "300 key 33 down\n301 key 33 up\n320 key 4 down\n321 key 4 up\n350 key 200 up\n"
                          "360 key 25 down\n361 key 25 up\n380 key 25 down\n381 key 25 up\n");
    auto run = [&](const std::string& name, const std::string& env, const std::string& args) {
        return env + " MARROWFIN_NOSOUND=1 " + MF_BINARY_DIR + "/marrowfin --headless --data-dir " + dir.file("game") +
               " --user-dir " + dir.file(name) + " --dive 0 --frames 420 --trace " + dir.file(name + ".trace") + " " +
               args + " > " + dir.file(name + ".out") + " 2>&1";
    };
    const std::string keys = "--input " + dir.file("keys.txt") + " /record";
    ASSERT_EQ(std::system(run("plain", "", keys).c_str()), 0) << testutil::readFile(dir.file("plain.out"));
    std::filesystem::create_directories(dir.file("played"));
    std::filesystem::copy_file(dir.file("plain/mfn.qdr"), dir.file("played/mfn.qdr"));
    const std::string both = "(" + run("shaken", "GLIBC_TUNABLES=glibc.malloc.tcache_count=0 MALLOC_PERTURB_=165 PADDING=" +
                                                     std::string(3000, 'x'), keys) +
                             " & " + run("played", "", "/play") + "; wait)";
    ASSERT_EQ(std::system(both.c_str()), 0);

    const std::string plain = testutil::readFile(dir.file("plain.trace"));
    ASSERT_NE(plain.find("\n420 1 "), std::string::npos) << "the dive did not run its 420 frames:\n" << plain.substr(0, 400);
    for (const char* other : {"shaken", "played"}) {
        std::istringstream a(plain), b(testutil::readFile(dir.file(std::string(other) + ".trace")));
        std::string la, lb;
        int lines = 0;
        while (std::getline(a, la)) {
            ASSERT_TRUE(std::getline(b, lb)) << other << " ends after " << lines << " lines";
            ASSERT_EQ(la, lb) << other << ": the first frame that differs";
            ++lines;
        }
        EXPECT_FALSE(std::getline(b, lb)) << other << " goes on after " << lines << " lines";
    }
}
