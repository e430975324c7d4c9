// Menu fonts and the dive's message line: the font registry and cache, the font dialog, the
// message texts and their frame counts, and text drawn onto a surface.
#include "device/test_display_fixture.h"

#include "device/CacheFont.h"
#include "device/DisplayText.h"
#include "platform/Crt.h"
#include "platform/res/Resources.h"

#include <set>

using platform::gfx::MakeLogFont;

namespace {

class FontRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFontRegistry(); }
    void TearDown() override {
        ResetFontRegistry();
        CFontDialog::SetHandler(nullptr);
    }
};

} // namespace

TEST_F(FontRegistryTest, SameDescriptionSameId) {
    const LOGFONTA a = MakeLogFont(-16, FW_BOLD, false, "Arial");
    LOGFONTA b = a;
    b.lfQuality = 1; // one byte differs
    EXPECT_EQ(RegisterFont(a), 0);
    EXPECT_EQ(RegisterFont(a, -1), 0);
    EXPECT_EQ(RegisterFont(b), 1);
    EXPECT_EQ(RegisterFont(b), 1);
    // A given id takes the description; that slot is then no longer free.
    const LOGFONTA c = MakeLogFont(20, FW_NORMAL, true, "Times New Roman");
    EXPECT_EQ(RegisterFont(c, 2), 2);
    EXPECT_EQ(GetRegisteredFont(2)->lfHeight, 20);
    EXPECT_EQ(RegisterFont(c), 2);
    const LOGFONTA d = MakeLogFont(30, FW_NORMAL, false, "Arial");
    EXPECT_EQ(RegisterFont(d), 3);
    EXPECT_EQ(RegisterFont(d, kFontSlots), -1);
    EXPECT_EQ(GetRegisteredFont(kFontSlots), nullptr);
    EXPECT_EQ(GetRegisteredFont(-1), nullptr);

    // Every slot used: a new description gets no id.
    for (int i = 4; i < kFontSlots; ++i) EXPECT_EQ(RegisterFont(MakeLogFont(100 + i, 0, false, "Arial")), i);
    EXPECT_EQ(RegisterFont(MakeLogFont(9999, 0, false, "Arial")), -1);
    EXPECT_EQ(RegisterFont(a), 0); // known ones still are found
}

TEST_F(FontRegistryTest, CacheCountsUsesAndChooseFont) {
    CCacheFont cache;
    EXPECT_EQ(GlobalPtr<CCacheFont>::Get(), &cache);
    const int id = RegisterFont(MakeLogFont(-14, FW_NORMAL, false, "Arial"));
    CPrivateFont* f = cache.Fetch(id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetFontId(), id);
    ASSERT_NE(f->Face(), nullptr);
    EXPECT_EQ(cache.Fetch(id), f);
    EXPECT_EQ(cache.GetCount(f), 2);
    EXPECT_EQ(cache.Release(f), -1); // still in use
    EXPECT_EQ(cache.GetCount(f), 1);
    EXPECT_EQ(cache.m_fonts.size(), 1u);
    cache.Unuse(f); // a control's release: the entry stays
    EXPECT_EQ(cache.GetCount(f), 0);
    EXPECT_EQ(cache.m_fonts.size(), 1u);
    EXPECT_EQ(cache.Fetch(id), f);
    EXPECT_EQ(cache.Release(f), id); // the last use: the entry goes, the id comes back
    EXPECT_TRUE(cache.m_fonts.empty());
    EXPECT_EQ(cache.Release(f), -1);
    LOGFONTA lf;
    EXPECT_GT(f->GetLogFont(&lf), 0); // the object itself is still good
    EXPECT_EQ(cache.Fetch(-1), nullptr);

    // The font dialog: cancelled, the font comes back unchanged.
    CPrivateFont* g = cache.Fetch(id);
    EXPECT_EQ(ChooseFont(g, 1), g);
    // Confirmed without replacing: the chosen description is registered and fetched.
    DWORD seenFlags = 0;
    LOGFONTA seenInitial;
    CFontDialog::SetHandler([&](LOGFONTA& chosen, DWORD flags) {
        seenFlags = flags;
        seenInitial = chosen;
        chosen = MakeLogFont(-22, FW_BOLD, false, "Arial");
        return true;
    });
    CPrivateFont* chosen = ChooseFont(g, 0);
    ASSERT_NE(chosen, nullptr);
    EXPECT_NE(chosen, g);
    EXPECT_EQ(seenFlags, CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT);
    EXPECT_EQ(seenInitial.lfHeight, -14);
    EXPECT_EQ(GetRegisteredFont(chosen->GetFontId())->lfHeight, -22);
    EXPECT_EQ(GetRegisteredFont(id)->lfHeight, -14);
    // Replacing: the given font leaves the cache and its slot takes the choice.
    CPrivateFont* replaced = ChooseFont(g, 1);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->GetFontId(), id);
    EXPECT_EQ(GetRegisteredFont(id)->lfHeight, -22);
    // No font given: the dialog starts empty.
    EXPECT_NE(ChooseFont(nullptr, 1), nullptr);
    EXPECT_EQ(seenFlags, CF_SCREENFONTS | CF_EFFECTS);
}

TEST(FontCache, MissingCacheRaises) {
    EXPECT_FALSE(GlobalPtr<CCacheFont>::Exists());
    CFontDialog::SetHandler([](LOGFONTA&, DWORD) { return true; });
    EXPECT_THROW(ChooseFont(nullptr, 0), GlobalPtr<CCacheFont>::error);
    CFontDialog::SetHandler(nullptr);
}

namespace {

class DisplayTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& r = platform::res::Resources();
        r.AddString(1000, "Start %s Dive");
        const char* shots[] = {"Direct hit - now recover your catch fast!",
                               "Good shot - go get it before the sharks do!",
                               "Good shot - now move it!", "You have great aim!",
                               "Go recover your fish and have it weighed!"};
        for (int i = 0; i < 5; ++i) r.AddString(401 + i, shots[i]);
        const char* hurry[] = {"Hurry next time!", "Plan your hunt better next time!",
                               "Swim faster next time!", "Move it next time!"};
        for (int i = 0; i < 4; ++i) r.AddString(700 + i, hurry[i]);
        const char* shark[] = {"Those are some hungry sharks!", "Swim faster next time!",
                               "Watch out for sharks!", "They may come after you next!"};
        for (int i = 0; i < 4; ++i) r.AddString(800 + i, shark[i]);
        crt::srand(1);
    }
    // How many calls of GetText show the message before it is gone.
    static int Shown(CDisplayText& t) {
        int n = 0;
        while (!t.GetText().empty() && n < 1000) ++n;
        return n;
    }
};

} // namespace

TEST_F(DisplayTextTest, MessagesLiveTheirFramesLessOne) {
    CDisplayText t;
    EXPECT_EQ(t.GetText(), "");
    t.ShowDiveStart("Terrain\\Catalina Island");
    EXPECT_EQ(t.m_strText, "Start Catalina Island Dive");
    EXPECT_EQ(t.m_bDiveStart, 1);
    EXPECT_EQ(t.m_nFrames, 45);
    EXPECT_EQ(Shown(t), 44);
    EXPECT_EQ(t.m_nFrames, 0);
    EXPECT_EQ(t.GetText(), "");
    t.ShowDiveStart("Coiba Island");
    EXPECT_EQ(t.m_strText, "Start Coiba Island Dive");

    t.ShowHurry();
    EXPECT_EQ(t.m_nFrames, 150);
    EXPECT_EQ(Shown(t), 149);
    t.ShowShark();
    EXPECT_EQ(Shown(t), 149);

    t.ShowFish("Calico Bass", 4.4f, 5.6f);
    EXPECT_EQ(t.m_strText, "Calico Bass - (4 - 6) lbs");
    EXPECT_EQ(t.m_nFrames, 45);
    t.ShowFish(nullptr, 1, 2); // no fish: nothing changes
    EXPECT_EQ(t.m_strText, "Calico Bass - (4 - 6) lbs");
}

TEST_F(DisplayTextTest, EventMessagesOncePerDive) {
    CDisplayText t;
    t.ShowShot();
    const std::string first = t.m_strText;
    EXPECT_EQ(t.m_bShotShown, 1);
    t.GetText();
    t.ShowShot(); // again in the same dive: no change, the count goes on
    EXPECT_EQ(t.m_strText, first);
    EXPECT_EQ(t.m_nFrames, 44);
    t.ShowDiveStart("x"); // a dive start allows the next good shot
    EXPECT_EQ(t.m_bShotShown, 0);
    t.ShowHurry();
    const std::string hurry = t.m_strText;
    t.ShowHurry();
    EXPECT_EQ(t.m_strText, hurry);
    t.ShowShark();
    const std::string shark = t.m_strText;
    t.ShowShark();
    EXPECT_EQ(t.m_strText, shark);
    t.Reset();
    EXPECT_EQ(t.m_bShotShown + t.m_bHurryShown + t.m_bSharkShown, 0);

    // Each group's entries, and only those, come up.
    std::set<std::string> shots, hurries, sharks;
    for (int i = 0; i < 400; ++i) {
        t.Reset();
        t.ShowShot();
        shots.insert(t.m_strText);
        t.ShowHurry();
        hurries.insert(t.m_strText);
        t.ShowShark();
        sharks.insert(t.m_strText);
    }
    EXPECT_EQ(shots.size(), 5u);
    EXPECT_EQ(hurries.size(), 4u);
    EXPECT_EQ(sharks.size(), 4u);
    EXPECT_TRUE(shots.count("You have great aim!"));
    EXPECT_TRUE(hurries.count("Plan your hunt better next time!"));
    EXPECT_TRUE(sharks.count("Watch out for sharks!"));
    EXPECT_FALSE(shots.count(""));
}

using SurfaceTextTest = DisplayTest;

TEST_F(SurfaceTextTest, DrawTextOnASurfaceIsTransparent) {
    CSurface s;
    Create(s, 200, 40, 0x001F);
    CFont font;
    LOGFONTA lf = MakeLogFont(-20, FW_NORMAL, false, "Arial");
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    s.DrawText("Reef & Sand", RECT{0, 0, 200, 40}, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
               RGB(255, 255, 255), &font);
    int white = 0, other = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint16_t p = At(s.GetFront(), x, y);
            white += p == 0xFFFF;
            other += p != 0xFFFF && p != 0x001F;
        }
    EXPECT_GT(white, 20);
    EXPECT_GT(other, 0);                      // blended edges
    EXPECT_EQ(At(s.GetFront(), 0, 0), 0x001F); // background kept
}
