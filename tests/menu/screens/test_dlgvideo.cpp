// The video screen: clip by clip with the picture laid out by its shape, captions typed out
// with a click, unplayable clips skipped, and the music silenced while it runs.
#include "device/GameMusic.h"
#include "device/Music.h"
#include "golden/GoldenImage.h"
#include "menu/MenuFixture.h"
#include "menu/VideoClips.h"
#include "menu/controls/CtrlAVI.h"
#include "menu/screens/DlgVideo.h"
#include "menu/screens/InfoScreens.h"
#include "platform/Clock.h"
#include "platform/audio/Sound.h"
#include "platform/audio/Wav.h"

#include <fstream>

using namespace menutest;

namespace {

// Plays small solid-colour clips with caption files beside them in the video dialog, and checks
// its layout, typed captions, clicks, skipping and music cue. SetUp creates both music objects and
// the click sound before a test calls Open, which builds the dialog on m_frame and keeps it in
// m_video. RectOf and TextOf read the dialog's controls through m_video, so they need an open
// dialog. A test of caption timing sets m_start right after Open and then steps through the clip
// with At.
class DlgVideoTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        m_music = std::make_unique<CMusic>();
        m_gameMusic = std::make_unique<CGameMusic>();
        // 2205 mono samples at 22050 Hz make a click of a tenth of a second, longer than the 50 ms
        // between two typed characters.
        std::vector<int16_t> tick(2205, 3000);
        ASSERT_TRUE(platform::wav::Write16(File("Click.wav"), tick.data(), tick.size(), 1, 22050));
    }
    void TearDown() override {
        // The dialog goes first, while the music objects still exist, because destroying it gives
        // the music its cue back.
        m_video.reset();
        // A click may still be sounding when a test ends; stopping it lets the next test's playing
        // checks start from silence.
        platform::StopWavFileAsync();
        m_gameMusic.reset();
        m_music.reset();
        MenuTest::TearDown();
    }
    CDlgVideo* Open(const std::vector<std::string>& clips) {
        m_video = std::make_unique<CDlgVideo>(m_frame.get(), clips);
        return m_video.get();
    }
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before a dialog reads it.
    void WriteText(const std::string& name, const std::string& text) { std::ofstream(File(name)) << text; }
    RECT RectOf(int id) {
        RECT rc;
        m_video->GetControl(id)->GetWindowRect(&rc);
        return rc;
    }
    std::string TextOf(int id) {
        std::string s;
        m_video->GetControl(id)->GetWindowText(s);
        return s;
    }
    // Advances the clock to ms after the clip started and runs the due caption timer.
    void At(uint32_t ms) {
        // Sleeps only for what is left, so times count from the clip's start and not from the last
        // call: At(1150) after At(1100) waits 50 ms. A time already past skips the sleep, which
        // also keeps the unsigned subtraction from wrapping, but messages are still dispatched.
        const uint32_t now = platform::GetTickCount() - m_start;
        if (ms > now) platform::Sleep(ms - now);
        DispatchPendingMessages();
    }
    std::unique_ptr<CMusic> m_music;
    std::unique_ptr<CGameMusic> m_gameMusic;
    std::unique_ptr<CDlgVideo> m_video;
    uint32_t m_start = 0;
};

TEST(DlgVideoLayout, TheClipsShapeChoosesItsPlace) {
    // The expected rectangles are centred and keep the clip's proportions. 320x200 doubles to
    // 640x400 and leaves 480 - 400 = 80 lines, 40 for each band; 200x200 grows by 2.4 to 480x480
    // and leaves 160 columns, 80 for each bar.
    struct Case {
        int w, h;
        RECT rc;
    } cases[] = {
        {320, 240, {0, 0, 640, 480}},   // 4:3 fills the screen
        {640, 480, {0, 0, 640, 480}},
        {320, 200, {0, 40, 640, 440}},  // wide: bands above and below
        {200, 200, {80, 0, 560, 480}},  // square: bars at the sides
        {352, 240, {0, 22, 640, 458}},  // scaled by 640/352 = 1.818: 436 high
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const RECT rc = CDlgVideo::VideoRect(c.w, c.h);
        EXPECT_EQ(rc.left, c.rc.left);
        EXPECT_EQ(rc.top, c.rc.top);
        EXPECT_EQ(rc.right, c.rc.right);
        EXPECT_EQ(rc.bottom, c.rc.bottom);
    }
}

TEST_F(DlgVideoTest, AWideClipGetsTextBandsAboveAndBelow) {
    ASSERT_TRUE(WriteSolidClip(File("wide.avi"), 320, 200, To565(40, 90, 160), 30));
    WriteText("wide.txt", "[0,5]\nThe reef at dawn\nblank\n");
    Open({"wide.avi"});
    // The constructor has already started the first clip, so the time is taken at once; later At
    // calls are measured from here.
    m_start = platform::GetTickCount();
    ASSERT_EQ(m_video->GetClipIndex(), 0);
    const RECT video = RectOf(CDlgVideo::kVideo), top = RectOf(CDlgVideo::kTopText),
               bottom = RectOf(CDlgVideo::kBottomText);
    EXPECT_EQ(video.top, 40);
    EXPECT_EQ(video.bottom, 440);
    EXPECT_EQ(video.right - video.left, 640);
    EXPECT_EQ(top.top, 0);
    EXPECT_EQ(top.bottom, 40);
    EXPECT_EQ(bottom.top, 440);
    EXPECT_EQ(bottom.bottom, 480);
    EXPECT_EQ(top.right - top.left, 640);
    // 900 ms at 20 characters a second is 18 characters: the 16 of the caption and two spaces of
    // padding.
    At(900);
    Frame();
    EXPECT_EQ(TextOf(CDlgVideo::kTopText), "The reef at dawn  "); // typed on into its padding
    EXPECT_TRUE(golden::Match("menu_video_wide", Back()->Pixels(), 640, 480, Back()->PitchPixels(), 12, 200));
}

TEST_F(DlgVideoTest, ReadsCaptionsSkippingBadSections) {
    // Two of the four sections survive. [soon] has no numbers and is dropped with its lines, and
    // [4,1] is dropped because the next header comes after one line instead of two. The word
    // "blank" in either case gives an empty string.
    WriteText("story.txt", "; captions\n[0,3]\nblank\nHello there\n[soon]\nno\nnumbers\n[4,1]\nonly one line\n"
                           "[5,2]\nUp\nBLANK\n");
    // The clip's name is passed, and the captions come from the .txt file of the same base name.
    const auto caps = CDlgVideo::ReadCaptions("story.avi");
    ASSERT_EQ(caps.size(), 2u);
    EXPECT_EQ(caps[0].strTop, "");
    EXPECT_EQ(caps[0].strBottom, "Hello there");
    EXPECT_EQ(caps[0].nStart, 0);
    EXPECT_EQ(caps[0].nDuration, 3);
    EXPECT_EQ(caps[1].strTop, "Up");
    EXPECT_EQ(caps[1].strBottom, "");
    EXPECT_EQ(caps[1].nStart, 5);
    EXPECT_TRUE(CDlgVideo::ReadCaptions("nothing.avi").empty());
}

TEST_F(DlgVideoTest, ABlankTopShowsOnlyTheBottomTypedWithAClickPerLetter) {
    ASSERT_TRUE(WriteSolidClip(File("story.avi"), 64, 48, To565(0, 0, 0), 100));
    // The caption starts at 1 s and lasts 2 s, so the times below are 1000 ms plus the typing
    // time.
    WriteText("story.txt", "[1,2]\nblank\nHi you\n");
    Open({"story.avi"});
    m_start = platform::GetTickCount();
    At(900); // before its start
    EXPECT_EQ(TextOf(CDlgVideo::kBottomText), "");
    EXPECT_FALSE(platform::IsWavFileAsyncPlaying());

    At(1100); // 2 characters at 20 a second
    EXPECT_EQ(TextOf(CDlgVideo::kBottomText), "Hi");
    // The blank top line is typed at the same pace as the bottom one, but consists of padding
    // alone, so two spaces have appeared.
    EXPECT_EQ(TextOf(CDlgVideo::kTopText), "  ");
    EXPECT_TRUE(platform::IsWavFileAsyncPlaying());
    // The click would otherwise outlast the 50 ms to the next check and look like a click for the
    // space.
    platform::StopWavFileAsync();

    At(1150); // the space: no click
    EXPECT_EQ(TextOf(CDlgVideo::kBottomText), "Hi ");
    EXPECT_FALSE(platform::IsWavFileAsyncPlaying());

    At(1200);
    EXPECT_EQ(TextOf(CDlgVideo::kBottomText), "Hi y");
    EXPECT_TRUE(platform::IsWavFileAsyncPlaying());

    At(4100); // past start + duration: gone
    EXPECT_EQ(TextOf(CDlgVideo::kBottomText), "");
    EXPECT_EQ(TextOf(CDlgVideo::kTopText), "");
}

TEST_F(DlgVideoTest, SkipsWhatCannotPlayAndEndsAfterTheLastClip) {
    ASSERT_TRUE(WriteSolidClip(File("a.avi"), 320, 240, To565(255, 0, 0), 50));
    ASSERT_TRUE(WriteSolidClip(File("b.avi"), 64, 48, To565(0, 255, 0), 50));
    std::ofstream(File("junk.avi")) << "not a clip";
    Open({"missing.avi", "a.avi", "junk.avi", "b.avi"});
    // The index counts places in the list as given, including clips that were skipped: missing.avi
    // is 0, so a.avi is 1.
    EXPECT_EQ(m_video->GetClipIndex(), 1);
    EXPECT_EQ(m_gameMusic->GetCue(), CGameMusic::CUE_NONE); // silenced
    const RECT full = RectOf(CDlgVideo::kVideo); // 320x240 fills the screen, no bands
    EXPECT_EQ(full.left, 0);
    EXPECT_EQ(full.top, 0);
    EXPECT_EQ(full.right, 640);
    EXPECT_EQ(full.bottom, 480);
    // A picture that fills the screen leaves no band, so the top text has no height.
    EXPECT_EQ(RectOf(CDlgVideo::kTopText).bottom, 0);
    Frame();
    // A key pressed and released ends the running clip early; junk.avi at index 2 is then passed
    // over and b.avi at 3 plays.
    Script("1 key 57 down\n2 key 57 up");
    Frame(2);
    Frame(); // the blank and the next clip
    EXPECT_EQ(m_video->GetClipIndex(), 3);
    EXPECT_EQ(m_video->GetVideo()->GetVideoSize().cx, 64);
    MoveTo(100, 100);
    Frame();
    // A mouse button ends a clip as a key does. No clip follows b.avi, so the window closes with
    // result 0.
    Script("1 button 0 down\n2 button 0 up");
    Frame(3);
    EXPECT_FALSE(m_video->IsWindow());
    EXPECT_EQ(m_video->GetResult(), 0);
    // The closed dialog still exists in m_video, which is why its result could be read; the cue is
    // checked once it is destroyed.
    m_video.reset();
    EXPECT_EQ(m_gameMusic->GetNextCue(), 8); // the music comes back
}

TEST_F(DlgVideoTest, NoScreenOpensWhenNoneOfTheClipsIsThere) {
    EXPECT_EQ(OpenVideoScreen(m_frame.get(), {}), nullptr);
    EXPECT_EQ(OpenVideoScreen(m_frame.get(), {"missing.avi", "gone.avi"}), nullptr);
    ASSERT_TRUE(WriteSolidClip(File("a.avi"), 64, 48, To565(0, 0, 255)));
    // m_video takes ownership of the returned screen, so TearDown destroys it before the music
    // objects.
    m_video.reset(dynamic_cast<CDlgVideo*>(OpenVideoScreen(m_frame.get(), {"missing.avi", "a.avi"})));
    ASSERT_NE(m_video, nullptr);
    EXPECT_EQ(m_video->GetClipIndex(), 1);
}

TEST_F(DlgVideoTest, AListWithNothingPlayableEndsAtOnce) {
    // Unlike OpenVideoScreen, the constructor cannot answer with null: the object exists, but its
    // window is already closed.
    Open({"missing.avi", "also missing.avi"});
    EXPECT_FALSE(m_video->IsWindow());
    EXPECT_EQ(m_video->GetResult(), 0);
}

} // namespace
