// The video control: a clip plays into a surface of its own size, stretched over the control,
// and a click or a released key stops it.
#include "menu/MenuFixture.h"
#include "menu/VideoClips.h"
#include "menu/controls/CtrlAVI.h"
#include "platform/Clock.h"

using namespace menutest;

namespace {

class CtrlAviTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        AddTemplate(7001, {Item("Static", 1078, "Video:", WS_VISIBLE, 20, 20, 100, 75)});
        m_dlg = Open(7001);
        m_avi = dynamic_cast<CCtrlAVI*>(m_dlg->GetControl(1078));
        ASSERT_NE(m_avi, nullptr);
    }
    // A colour near the expected one (the codec is lossy).
    static bool Near(uint16_t got, uint16_t want) {
        auto ch = [](uint16_t v, int shift, int mask) { return (v >> shift) & mask; };
        return std::abs(ch(got, 11, 31) - ch(want, 11, 31)) <= 2 && std::abs(ch(got, 5, 63) - ch(want, 5, 63)) <= 4 &&
               std::abs(ch(got, 0, 31) - ch(want, 0, 31)) <= 2;
    }
    uint16_t At(int x, int y) { return Back()->Pixels()[y * Back()->PitchPixels() + x]; }
    TestDialog* m_dlg = nullptr;
    CCtrlAVI* m_avi = nullptr;
};

TEST_F(CtrlAviTest, PlaysIntoASurfaceOfEachClipsSizeStretchedOverTheControl) {
    const uint16_t red = To565(255, 0, 0), blue = To565(0, 0, 255);
    ASSERT_TRUE(WriteSolidClip(File("big.avi"), 320, 240, red));
    ASSERT_TRUE(WriteSolidClip(File("small.avi"), 64, 48, blue));

    ASSERT_TRUE(m_avi->Play("big.avi"));
    EXPECT_TRUE(m_avi->IsPlaying());
    EXPECT_FALSE(m_avi->IsFinished());
    EXPECT_EQ(m_avi->GetVideoSize().cx, 320);
    EXPECT_EQ(m_avi->GetVideoSize().cy, 240);
    Frame();
    RECT rc;
    m_avi->GetWindowRect(&rc);
    EXPECT_TRUE(Near(At(rc.left, rc.top), red));
    EXPECT_TRUE(Near(At(rc.right - 1, rc.bottom - 1), red));
    EXPECT_FALSE(Near(At(rc.right + 2, rc.bottom + 2), red)); // nothing drawn outside

    ASSERT_TRUE(m_avi->Play("small.avi"));
    EXPECT_EQ(m_avi->GetFrameSurface().GetSize().cx, 64);
    EXPECT_EQ(m_avi->GetFrameSurface().GetSize().cy, 48);
    Frame();
    EXPECT_TRUE(Near(At((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2), blue));
}

TEST_F(CtrlAviTest, AClipThatCannotPlayLeavesTheControlFinished) {
    std::FILE* f = std::fopen(File("junk.avi").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("RIFF not really a clip", f);
    std::fclose(f);
    for (const char* name : {"missing.avi", "junk.avi"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(m_avi->Play(name));
        EXPECT_FALSE(m_avi->IsPlaying());
        EXPECT_TRUE(m_avi->IsFinished());
        EXPECT_EQ(m_avi->GetVideoSize().cx, 0);
    }
}

// Five pictures at ten a second: the clip runs by the tick clock, however often it is drawn.
TEST_F(CtrlAviTest, RunsToItsEndAtItsOwnRateByTheClock) {
    ASSERT_TRUE(WriteSolidClip(File("c.avi"), 32, 24, To565(0, 255, 0), 5, 10));
    ASSERT_TRUE(m_avi->Play("c.avi"));
    Frame(8); // the clock stands still: no picture after the first is due
    EXPECT_FALSE(m_avi->IsFinished());
    for (int i = 0; i < 4; ++i) {
        platform::Sleep(100);
        Frame();
    }
    EXPECT_FALSE(m_avi->IsFinished()); // 400 ms: the last picture
    platform::Sleep(100);
    Frame();
    EXPECT_TRUE(m_avi->IsFinished());
    EXPECT_TRUE(m_avi->IsPlaying()); // stopped, but open until Stop
    m_avi->Stop();
    EXPECT_FALSE(m_avi->IsPlaying());
}

TEST_F(CtrlAviTest, AKeyStopsTheClipWhenReleasedAndAClickStopsIt) {
    ASSERT_TRUE(WriteSolidClip(File("c.avi"), 32, 24, To565(0, 255, 0), 50, 10));
    ASSERT_TRUE(m_avi->Play("c.avi"));
    Script("1 key 57 down\n3 key 57 up");
    Frame(2);
    EXPECT_FALSE(m_avi->IsFinished()); // held down: still playing
    Frame();
    EXPECT_TRUE(m_avi->IsFinished());

    ASSERT_TRUE(m_avi->Play("c.avi"));
    Frame();
    EXPECT_FALSE(m_avi->IsFinished());
    MoveTo(400, 400); // anywhere: the playing clip holds the capture
    Frame();
    Script("1 button 0 down\n2 button 0 up");
    Frame(2);
    EXPECT_TRUE(m_avi->IsFinished());
}

} // namespace
