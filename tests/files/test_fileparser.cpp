/*
 * Tests a parser that reads script text made of [section] headers and value lines, with ;
 * comments. Each test writes a script into a temporary folder and reads it in order, since every
 * read moves the position on, except that a value read stops in front of a header and leaves it
 * for the next section read. An empty string stands for the end of a section, the end of the file
 * and a file that could not be opened alike.
 */
#include "files/FileParser.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class FileParserTest : public ::testing::Test {
protected:
    // A parser on a script with the given text.
    CFileParser& parse(const std::string& text) {
        // Written and opened with different case on purpose: the lookup must ignore it.
        dir.write("Terrain/test.script", text);
        // Replaces the previous parser, so a reference from an earlier call must not be used any
        // more.
        parser = std::make_unique<CFileParser>(dir.file("terrain/TEST.SCRIPT"));
        return *parser;
    }
    // Declared before the parser and therefore destroyed after it.
    testutil::TempDir dir;
    std::unique_ptr<CFileParser> parser;
};

} // namespace

TEST_F(FileParserTest, CommentsAndBlankLinesYieldNothing) {
    CFileParser& p = parse("; only comments\n\n   \t\n  ;indented comment\r\n\f\v\n");
    // Starts non-empty to show that a read without a result clears it.
    std::string s = "x";
    EXPECT_EQ(p.GetSection(s), 0);
    EXPECT_EQ(s, "");
    EXPECT_EQ(p.GetValue(s), 0);
    EXPECT_EQ(p.ReadLine(), "");
}

TEST_F(FileParserTest, SectionsAndTrimmedValues) {
    CFileParser& p = parse("junk before\n"
                           "[Fish]\n"
                           "   Wahoo  ,  40 \t\r\n"
                           "; a comment inside\n"
                           "Sailfish\n"
                           "; comments before the next header\n"
                           "\n"
                           ";another\n"
                           "[Diver]\n"
                           "speed 3\n");
    std::string s;
    // Text before the first header is skipped. The return value is the length of the name, 4 for
    // "Fish".
    EXPECT_EQ(p.GetSection(s), 4);
    EXPECT_EQ(s, "Fish");
    // Only the ends are trimmed; the blanks around the comma stay and count: 5 + 2 + 1 + 2 + 2 =
    // 12.
    EXPECT_EQ(p.GetValue(s), 12);
    EXPECT_EQ(s, "Wahoo  ,  40");
    EXPECT_EQ(p.ReadValue(), "Sailfish");
    // The header ends the section and is not consumed: the comments are skipped again.
    EXPECT_EQ(p.ReadValue(), "");
    EXPECT_EQ(p.ReadValue(), "");
    EXPECT_EQ(p.ReadSection(), "Diver");
    EXPECT_EQ(p.ReadValue(), "speed 3");
    EXPECT_EQ(p.ReadValue(), "");
    EXPECT_EQ(p.ReadSection(), "");
}

TEST_F(FileParserTest, BracketLinesThatAreNotHeaders) {
    CFileParser& p = parse("[first]\n"
                           "a\n"
                           "[not] a header\n"
                           "b\n"
                           "[unclosed\n"
                           "[]\n");
    EXPECT_EQ(p.ReadSection(), "first");
    EXPECT_EQ(p.ReadValue(), "a");
    // A value read stops at any line starting with '['...
    EXPECT_EQ(p.ReadValue(), "");
    // ReadLine does not stop at a bracket, so it gets past the line that held up ReadValue.
    EXPECT_EQ(p.ReadLine(), "[not] a header");
    EXPECT_EQ(p.ReadValue(), "b");
    EXPECT_EQ(p.ReadValue(), "");
    // ...and a section search skips those that are not whole headers. "[]" names the empty
    // section, which reads like the end.
    EXPECT_EQ(p.ReadSection(), "");
    EXPECT_EQ(p.ReadLine(), "");

    CFileParser& q = parse("[a] b\n[second]\nv\n");
    EXPECT_EQ(q.ReadSection(), "second");
    EXPECT_EQ(q.ReadValue(), "v");

    // Looks only at the first character: no closing bracket is needed, but a leading blank is
    // enough to fail.
    EXPECT_TRUE(CFileParser::IsSection("[x"));
    EXPECT_TRUE(CFileParser::IsSection("[x]"));
    EXPECT_FALSE(CFileParser::IsSection(""));
    EXPECT_FALSE(CFileParser::IsSection(" [x]"));
}

TEST_F(FileParserTest, LongLinesComeInPiecesOf2047) {
    // 2051 characters come back as one piece of 2047 and one of 4.
    std::string longLine(2047, 'a');
    longLine += "bbbb";
    // Exactly 2047 characters and its line end: the line end is a blank piece of its own.
    std::string exact(2047, 'c');
    CFileParser& p = parse("[s]\n" + longLine + "\n" + exact + "\nlast\n");
    EXPECT_EQ(p.ReadSection(), "s");
    EXPECT_EQ(p.ReadValue(), std::string(2047, 'a'));
    EXPECT_EQ(p.ReadValue(), "bbbb");
    EXPECT_EQ(p.ReadValue(), exact);
    // The blank piece left over from the exact line is skipped like any blank line.
    EXPECT_EQ(p.ReadValue(), "last");
}

TEST(FileParser, WithoutAFileEveryReadIsEmpty) {
    testutil::TempDir dir;
    // No name, a missing file and a folder must behave the same.
    for (const std::string& name : {std::string(), dir.file("missing.script"), dir.str()}) {
        CFileParser p(name);
        EXPECT_EQ(p.ReadLine(), "");
        EXPECT_EQ(p.ReadValue(), "");
        EXPECT_EQ(p.ReadSection(), "");
        std::string s = "x";
        EXPECT_EQ(p.GetValue(s), 0);
        EXPECT_EQ(s, "");
    }
}

TEST_F(FileParserTest, FolderOrMissingFileReadsAsNoFileAndSaysWhy) {
    std::filesystem::create_directories(dir.path() / "Terrain" / "folder.script");
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a parser
    // that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(dir.file("Terrain/pipe.script").c_str(), 0600), 0);
    for (const char* name : {"terrain/FOLDER.script", "terrain/none.script", "terrain/pipe.script"}) {
        CFileParser p(dir.file(name));
        EXPECT_FALSE(p.IsOpen()) << name;
        EXPECT_EQ(p.ReadLine(), "");
        // The message shows the folder as spelled on disk, Terrain, although the name asked for
        // terrain.
        EXPECT_NE(p.Error().find("cannot read \"" + dir.str() + "/Terrain/"), std::string::npos)
            << p.Error();
    }
    EXPECT_NE(CFileParser(dir.file("terrain/folder.script")).Error().find("Is a directory"),
              std::string::npos);
    EXPECT_TRUE(parse("[A]\n").Error().empty());
}
