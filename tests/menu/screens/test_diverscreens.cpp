// The diver selection and the new-diver screen: names refused, the diver chosen and its
// equipment kept, a diver deleted.
#include "golden/GoldenImage.h"
#include "menu/controls/CtrlCombo.h"
#include "menu/screens/DlgMessageBox.h"
#include "menu/screens/DlgNewDiver.h"
#include "menu/screens/DlgQuit.h"
#include "menu/screens/DlgSelectDiver.h"
#include "menu/screens/ScreensFixture.h"

using namespace screentest;

namespace {

// Drives the diver selection and new-diver screens with simulated clicks and keys, then checks the
// screen on top, the texts shown and the stored profiles. Tests that need the selection make their
// divers first, then call OpenSelect, which builds the main menu and puts the selection on it as a
// child. Screens opened from there are found through Top. m_select is a plain pointer that is
// valid only while the selection is open.
class DiverScreensTest : public ScreensTest {
protected:
    CDlgSelectDiver* OpenSelect() {
        OpenMain(7);
        // The parent deletes this screen when it closes, so no smart pointer may hold it as well.
        m_select = new CDlgSelectDiver(m_main.get());
        Frame();
        return m_select;
    }
    std::string Text(CDialogBitmap* dlg, int id) {
        std::string t;
        dlg->GetControl(id)->GetWindowText(t);
        return t;
    }
    // Chooses an entry of a combo as a player does: open it, move down, confirm.
    void Choose(int combo, int steps) {
        // The value is an index from 0 and not a distance from the present entry: Choose(kSuit, 6)
        // picks the seventh suit whatever was selected before.
        Top()->GetControl(combo)->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(steps));
        // Posted, not sent, so the screen handles it when the next Frame delivers pending
        // messages. The combo's pointer travels in the LPARAM.
        Top()->PostMessage(CCtrlCombo::WM_COMBO_CHOSEN, 0, reinterpret_cast<LPARAM>(Top()->GetControl(combo)));
        Frame();
    }
    CDlgSelectDiver* m_select = nullptr;
};

} // namespace

TEST_F(DiverScreensTest, ANameTakenInAnyLetterCaseOrEmptyIsRefused) {
    MakeDiver("Marlin Diver");
    OpenSelect();
    Click(CDlgSelectDiver::kNewDiver);
    auto* created = Top<CDlgNewDiver>();
    ASSERT_NE(created, nullptr);
    EXPECT_NE(created->GetControl(IDCANCEL), nullptr); // a diver exists: "Cancel" stays
    EXPECT_TRUE(golden::Match("menu_new_diver", Back()->Pixels(), 640, 480, Back()->PitchPixels()));

    const struct {
        const char* name;
        const char* message;
    } refused[] = {{"", "Please enter a name"}, {"MARLIN diver", "Diver already exists"}, {"marlin diver", "Diver already exists"}};
    // Each refusal puts a message box on top, so the second IDOK click lands on the box and not on
    // the name screen. That screen must be on top again before the next name is tried.
    for (const auto& r : refused) {
        created->GetControl(CDlgNewDiver::kName)->SetWindowText(r.name);
        Click(IDOK);
        auto* box = Top<CDlgMessageBox>();
        ASSERT_NE(box, nullptr) << r.name;
        EXPECT_EQ(Text(box, CDlgMessageBox::kText), r.message);
        Click(IDOK);
        EXPECT_EQ(Top(), created);
    }
    std::vector<std::string> divers;
    ListDivers(divers);
    EXPECT_EQ(divers, std::vector<std::string>{"Marlin Diver"});

    // Male and Hard, then OK: made and shown in the selection.
    created->GetControl(CDlgNewDiver::kName)->SetWindowText("Marlin Diver 2");
    Click(CDlgNewDiver::kMale);
    Click(CDlgNewDiver::kHard);
    EXPECT_EQ(Top(), created); // the radios report, they do not confirm
    Click(IDOK);
    EXPECT_EQ(Top(), m_select);
    EXPECT_EQ(Text(m_select, CDlgSelectDiver::kDivers), "Marlin Diver 2");
    // The Male radio is stored as bFemale 0 and the Hard radio as nSkill 0.
    const diverProfile p = ReadProfile("Marlin Diver 2");
    EXPECT_EQ(p.bFemale, 0);
    EXPECT_EQ(p.nSkill, 0);
}

TEST_F(DiverScreensTest, OkMakesTheShownDiverCurrentWithItsEquipment) {
    MakeDiver("Ann");
    MakeDiver("Bob", 1);
    OpenSelect();
    // Bob was selected last by MakeDiver, so the screen opens on him. His nSex of 1 gives the "m_"
    // model and Ann's 0 gives "f_", the opposite sense to bFemale.
    EXPECT_EQ(Text(m_select, CDlgSelectDiver::kDivers), "Bob");
    EXPECT_EQ(m_select->m_strPreviewModel, ".\\m_lngtextures000");
    ASSERT_EQ(m_select->GetControl(CDlgSelectDiver::kSuit)->SendMessage(CB_GETCOUNT), 8);
    ASSERT_EQ(m_select->GetControl(CDlgSelectDiver::kMask)->SendMessage(CB_GETCOUNT), 9);
    // A start index of -1 searches the list from its first entry. The result is the entry's index,
    // or negative if nothing matches, hence the check before it goes to Choose.
    const LRESULT ann = m_select->GetControl(CDlgSelectDiver::kDivers)->SendMessage(
        CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Ann"));
    ASSERT_GE(ann, 0);
    Choose(CDlgSelectDiver::kDivers, static_cast<int>(ann));
    EXPECT_EQ(m_select->m_strPreviewModel, ".\\f_lngtextures000");
    Choose(CDlgSelectDiver::kSuit, 6);
    Choose(CDlgSelectDiver::kFins, 3);
    EXPECT_TRUE(golden::Match("menu_select_diver", Back()->Pixels(), 640, 480, Back()->PitchPixels()));
    Click(IDOK);
    // OK closes the screen (its parent deletes it) and leaves the parent on top.
    EXPECT_EQ(Top(), m_main.get());
    // The screen is gone by now, so the pointer is cleared to keep it from dangling.
    m_select = nullptr;
    EXPECT_EQ(GetCurrentDiver(), "Ann");
    const diverProfile p = ReadProfile("Ann");
    EXPECT_EQ(p.nSuit, 6);
    EXPECT_EQ(p.nFins, 3);
    // Equipment belongs to the diver shown: Ann's new suit must not reach Bob's profile.
    EXPECT_EQ(ReadProfile("Bob").nSuit, 0);
}

TEST_F(DiverScreensTest, DeletingTheLastDiverAsksForANewOne) {
    MakeDiver("Ann");
    OpenSelect();
    Click(CDlgSelectDiver::kDeleteDiver);
    auto* question = Top<CDlgQuit>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(Text(question, CDlgQuit::kText), "Are you sure you want to delete Ann");
    Click(IDCANCEL);
    EXPECT_EQ(Top(), m_select);
    std::vector<std::string> divers;
    ListDivers(divers);
    EXPECT_EQ(divers.size(), 1u);

    Click(CDlgSelectDiver::kDeleteDiver);
    Click(IDOK);
    // The vector still holds Ann from the first call, so an empty result also shows that
    // ListDivers replaces the old contents.
    ListDivers(divers);
    EXPECT_TRUE(divers.empty());
    auto* created = Top<CDlgNewDiver>();
    ASSERT_NE(created, nullptr);
    // With no diver left to go back to, the screen has no Cancel button, unlike in the first test,
    // where a diver exists.
    EXPECT_EQ(created->GetControl(IDCANCEL), nullptr);
}

// No diver is made here, so opening the main menu leads straight to the new-diver screen. Keys 30,
// 49 and 28 are A, N and Enter; without Shift the name becomes "an", and Enter confirms it. Each
// press and release has a frame of its own, hence Frame(6).
TEST_F(DiverScreensTest, NameTypedOnTheKeyboard) {
    OpenMain();
    auto* created = Top<CDlgNewDiver>();
    ASSERT_NE(created, nullptr);
    Script("1 key 30 down\n2 key 30 up\n3 key 49 down\n4 key 49 up\n5 key 28 down\n6 key 28 up");
    Frame(6);
    std::vector<std::string> divers;
    ListDivers(divers);
    EXPECT_EQ(divers, std::vector<std::string>{"an"});
}
