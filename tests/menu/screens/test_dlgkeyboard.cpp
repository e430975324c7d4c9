// The key-binding screen: a row waits for a key after a click, a key is bound to one row only,
// and only "&OK" keeps what was changed.
#include "device/ActionTable.h"
#include "files/saved/Controls.h"
#include "golden/GoldenImage.h"
#include "menu/screens/DlgKeyboard.h"
#include "menu/screens/DlgMessageBox.h"
#include "menu/screens/ScreensFixture.h"
#include "platform/Input.h"

using namespace screentest;

namespace {

// Rows of the built-in table.
constexpr int kPitchUp = 4, kFire = 10;

// Opens the key-binding screen on the frame window and feeds it clicks and key presses. The
// bindings live in the global g_actionTable, which the screen changes at once, so they are reset
// before and after each test to keep one test's keys out of the next.
class DlgKeyboardTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        ResetControls();
        MakeDiver("Ann");
    }
    void TearDown() override {
        // Destroying the screen can save bindings, so it goes first, while the table and the menu
        // set-up are still in place.
        m_keys.reset();
        ResetControls();
        ScreensTest::TearDown();
    }
    CDlgKeyboard* OpenKeys() {
        m_keys = std::make_unique<CDlgKeyboard>(m_frame.get());
        Frame();
        return m_keys.get();
    }
    // The press arrives in the first frame and the release in the second, so both are over on
    // return.
    void Press(int dik) {
        Script("1 key " + std::to_string(dik) + " down\n2 key " + std::to_string(dik) + " up");
        Frame(2);
    }
    std::string KeyText(int row) { return m_keys->GetControl(CDlgKeyboard::kFirstKeyText + row)->GetText(); }
    std::unique_ptr<CDlgKeyboard> m_keys;
};

TEST(DlgKeyboardNames, KeysShowTheirNameOrTheirCharacter) {
    // Key 0 means no key and shows nothing. 86 and 97 come out as the characters with those codes,
    // with 'a' raised to "A".
    const struct {
        int key;
        const char* text;
    } cases[] = {{0, ""}, {1, "ESCAPE"}, {DIK_F, "F"}, {0xC8, "UP"}, {86, "V"}, {97, "A"}};
    for (const auto& c : cases) EXPECT_EQ(CDlgKeyboard::KeyName(c.key), c.text) << c.key;
}

TEST_F(DlgKeyboardTest, EveryRowShowsItsKey) {
    OpenKeys();
    for (int r = 0; r < g_nActionCount; ++r) {
        ASSERT_NE(m_keys->GetControl(CDlgKeyboard::kFirstRadio + r), nullptr) << r;
        EXPECT_EQ(KeyText(r), TrimText(CDlgKeyboard::KeyName(g_actionTable[r].key))) << r; // shown trimmed
    }
    EXPECT_EQ(KeyText(0), "UP");
    EXPECT_TRUE(golden::Match("menu_keyboard", Back()->Pixels(), 640, 480, Back()->PitchPixels()));
}

TEST_F(DlgKeyboardTest, AKeyBoundTwiceLeavesTheOtherRowWithoutOneUntilOkIsRight) {
    OpenKeys();
    Press(DIK_Q); // no row waiting: nothing changes
    EXPECT_EQ(g_actionTable[kPitchUp].key, DIK_A);
    Click(CDlgKeyboard::kFirstRadio + kPitchUp);
    EXPECT_EQ(m_keys->GetSelected(), kPitchUp);
    EXPECT_TRUE(golden::Match("menu_keyboard_waiting", Back()->Pixels(), 640, 480, Back()->PitchPixels()));
    // F moves from row 10 to row 4: the waiting row takes it, the old owner drops to key 0 with an
    // empty text, and the selection returns to -1, meaning no row waits.
    Press(DIK_F); // Fire's key
    EXPECT_EQ(m_keys->GetSelected(), -1);
    EXPECT_EQ(g_actionTable[kPitchUp].key, DIK_F);
    EXPECT_EQ(KeyText(kPitchUp), "F");
    EXPECT_EQ(g_actionTable[kFire].key, 0);
    EXPECT_EQ(KeyText(kFire), "");

    // Fire has key 0 now, so OK brings up a message and the screen stays open.
    Click(IDOK);
    auto* box = Top<CDlgMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetControl(CDlgMessageBox::kText)->GetText(), "Not all controls are assigned");
    Click(IDOK);
    EXPECT_EQ(Top(), m_keys.get()); // still open
    EXPECT_TRUE(m_keys->IsWindow());

    Click(CDlgKeyboard::kFirstRadio + kFire);
    Press(DIK_RETURN); // Enter is bound, not taken as "&OK"
    EXPECT_EQ(g_actionTable[kFire].key, DIK_RETURN);
    EXPECT_TRUE(m_keys->IsWindow());
    Click(IDOK);
    EXPECT_EQ(m_keys->GetResult(), 1);
    m_keys.reset(); // saves
    // The defaults are put back first, so F and Enter can reach the table only from what was
    // saved.
    ResetControls();
    ASSERT_TRUE(LoadControls());
    EXPECT_EQ(g_actionTable[kPitchUp].key, DIK_F);
    EXPECT_EQ(g_actionTable[kFire].key, DIK_RETURN);
}

// Pitch-up is bound to Q and Fire is left waiting. Reset must undo both: A returns to pitch-up,
// and the later Z finds no waiting row, so Fire keeps F.
TEST_F(DlgKeyboardTest, ResetCancelsTheWaitAndShowsTheDefaults) {
    OpenKeys();
    Click(CDlgKeyboard::kFirstRadio + kPitchUp);
    Press(DIK_Q);
    Click(CDlgKeyboard::kFirstRadio + kFire);
    ASSERT_EQ(m_keys->GetSelected(), kFire);
    Click(CDlgKeyboard::kReset);
    EXPECT_EQ(m_keys->GetSelected(), -1);
    EXPECT_EQ(KeyText(kPitchUp), "A");
    Press(DIK_Z); // no longer waiting
    EXPECT_EQ(g_actionTable[kFire].key, DIK_F);
}

TEST_F(DlgKeyboardTest, BackAndMainLeaveTheSavedBindingsInForce) {
    // The cast gives both list elements the type int, which the loop needs to deduce one type.
    for (int leave : {IDCANCEL, static_cast<int>(CDlgOptionsBase::kMain)}) {
        SCOPED_TRACE(leave);
        OpenKeys();
        Click(CDlgKeyboard::kFirstRadio + kPitchUp);
        Press(DIK_Q);
        Click(CDlgKeyboard::kFirstRadio + kFire);
        // Q has already freed A, so Fire can take it without emptying another row. The table is
        // complete at this point, and the changes are dropped because of the way the screen is
        // left, not because a key is missing.
        Press(DIK_A);
        ASSERT_EQ(g_actionTable[kFire].key, DIK_A);
        Click(leave);
        EXPECT_EQ(m_keys->GetResult(), leave);
        // The old keys are back as soon as the screen is left, before it is destroyed. The second
        // pair of checks, after a reload, shows that destroying it did not save Q and A.
        EXPECT_EQ(g_actionTable[kPitchUp].key, DIK_A);
        EXPECT_EQ(g_actionTable[kFire].key, DIK_F);
        m_keys.reset();
        ResetControls();
        LoadControls();
        EXPECT_EQ(g_actionTable[kPitchUp].key, DIK_A);
        EXPECT_EQ(g_actionTable[kFire].key, DIK_F);
    }
}

} // namespace
