/*
 * Checks how ParseCommandLine divides the arguments between the program's own options and the line
 * left for the game, and which input it refuses by throwing.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(CommandLine, OwnOptionsAreTakenOffAndTheRestIsJoined) {
    const char* argv[] = {"marrowfin", "--headless", "--frames", "30", "/RECORD",
                          "--shot", "10=x.png", "--root=/tmp/g", "--shot=20=y.png"};
    // The count includes the program name. A value may be the next argument or follow an equals
    // sign, so "--shot=20=y.png" splits twice: option, then frame 20 and its path.
    auto o = ParseCommandLine(9, argv);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 30);
    EXPECT_EQ(o.root, "/tmp/g");
    ASSERT_EQ(o.shots.size(), 2u);
    EXPECT_EQ(o.shots[0].first, 10);
    EXPECT_EQ(o.shots[0].second, "x.png");
    EXPECT_EQ(o.shots[1].first, 20);
    EXPECT_EQ(o.gameLine, "/RECORD");

    const char* dirs[] = {"marrowfin", "--data-dir", "/usr/share/marrowfin", "--user-dir=/home/u/mf",
                          "--list-dirs", "--verbose", "-h"};
    o = ParseCommandLine(7, dirs);
    EXPECT_EQ(o.dataDir, "/usr/share/marrowfin");
    EXPECT_EQ(o.userDir, "/home/u/mf");
    EXPECT_TRUE(o.listDirs && o.verbose && o.help);
    EXPECT_EQ(o.gameLine, "");

    const char* two[] = {"marrowfin", "/play", "now"};
    EXPECT_EQ(ParseCommandLine(3, two).gameLine, "/play now");
}

TEST(CommandLine, BadOptionsAreRefusedInPlainWords) {
    // In order: not a number, a negative count, a shot without a path, an unknown option.
    const char* cases[][3] = {
        {"marrowfin", "--frames", "ten"},
        {"marrowfin", "--frames", "-3"},
        {"marrowfin", "--shot", "10"},
        {"marrowfin", "--bogus", "1"},
    };
    for (auto& c : cases) EXPECT_THROW(ParseCommandLine(3, c), std::runtime_error) << c[1] << " " << c[2];
    // An option that needs a value may not come last.
    const char* missing[] = {"marrowfin", "--root"};
    EXPECT_THROW(ParseCommandLine(2, missing), std::runtime_error);
}
