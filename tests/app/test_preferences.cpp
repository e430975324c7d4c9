// The user's settings file: defaults written with comments, values read, the window kept.
#include "app/Preferences.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

// The file does not exist at first, so the first load creates it and the second must find it.
TEST(Preferences, FirstStartWritesTheDefaultsThatReadBackTheSame) {
    testutil::TempDir dir;
    std::vector<std::string> warnings;
    bool created = false;
    Preferences p = LoadPreferences(dir.file("marrowfin.conf"), warnings, created);
    EXPECT_TRUE(created);
    EXPECT_TRUE(warnings.empty());
    std::string text = testutil::readFile(dir.file("marrowfin.conf"));
    EXPECT_NE(text.find("# integer: whole multiples"), std::string::npos);
    EXPECT_NE(text.find("scaling = integer\n"), std::string::npos);
    // Reuses the flag that the first load set to true, so the check below also proves that a load
    // clears it.
    Preferences back = LoadPreferences(dir.file("marrowfin.conf"), warnings, created);
    EXPECT_FALSE(created);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(back.scaling, p.scaling);
    EXPECT_EQ(back.soundVolume, 100);
    EXPECT_TRUE(back.captureMouse);
}

// Good lines around a bad one still count: a bad value costs only its own setting and one warning.
TEST(Preferences, ValuesAreReadAndBadOnesReportedByLine) {
    std::vector<std::string> w;
    Preferences p = ParsePreferences("# mine\n display = FullScreen \nscaling=smooth\nmusic_volume = 30\n"
                                     "sound_volume = 130\ncapture_mouse = no\nwindow_width = wide\n"
                                     "colour = blue\nscreenshots = /tmp/pics\n",
                                     "marrowfin.conf", w);
    // Blanks around name and value are dropped and the value's case is ignored.
    EXPECT_TRUE(p.fullscreen);
    EXPECT_EQ(p.scaling, platform::ScaleMode::Smooth);
    EXPECT_EQ(p.musicVolume, 30);
    EXPECT_EQ(p.soundVolume, 100); // out of range: the default
    EXPECT_FALSE(p.captureMouse);
    // "wide" is not a number, so the width stays at its default, 0.
    EXPECT_EQ(p.window.width, 0);
    EXPECT_EQ(p.screenshots, "/tmp/pics");
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0], "marrowfin.conf:5: \"130\" is no value for sound_volume; the default is used");
    EXPECT_EQ(w[1], "marrowfin.conf:7: \"wide\" is no value for window_width; the default is used");
    EXPECT_EQ(w[2], "marrowfin.conf:8: unknown setting \"colour\"");
}

TEST(Preferences, SavingTheWindowKeepsTheUsersOwnLines) {
    testutil::TempDir dir;
    dir.write("marrowfin.conf", "# my comment\nscaling = nearest\nwindow_x = 5   \n# tail\n");
    platform::WindowPlacement w;
    w.x = 100;
    w.y = 50;
    w.width = 1280;
    w.height = 960;
    w.fullscreen = true;
    std::string error;
    ASSERT_TRUE(SaveWindowPreferences(dir.file("marrowfin.conf"), w, error)) << error;
    std::string text = testutil::readFile(dir.file("marrowfin.conf"));
    // A search limited to position 0 matches only at the start of the text. The window_x line is
    // replaced where it stood, losing its trailing blanks, and settings the file lacked may only
    // follow the tail comment.
    EXPECT_EQ(text.rfind("# my comment\nscaling = nearest\nwindow_x = 100\n# tail\n", 0), 0u) << text;
    std::vector<std::string> warnings;
    // Parsing the result shows that the added lines are valid settings and that the user's own
    // scaling survived.
    Preferences p = ParsePreferences(text, "", warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(p.scaling, platform::ScaleMode::Nearest);
    EXPECT_EQ(p.window.y, 50);
    EXPECT_EQ(p.window.width, 1280);
    EXPECT_EQ(p.window.height, 960);
    EXPECT_TRUE(p.fullscreen);
}
