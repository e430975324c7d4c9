// Dialogs built from templates, and data exchange of texts and radio groups.
#include "test_window_support.h"

#include "platform/res/Resources.h"

using wndtest::WindowTest;
using platform::res::DialogItem;
using platform::res::DialogTemplate;

namespace {

// Mixes the cases the tests need: class names in capitals, empty texts, an id of -1 and an item
// lacking WS_CHILD. Positions and sizes are in dialog units, not pixels.
DialogTemplate NewDiverTemplate() {
    DialogTemplate t;
    t.id = 116;
    t.style = WS_POPUP | WS_CHILD | WS_CAPTION;
    t.x = 0, t.y = 0, t.cx = 428, t.cy = 294;
    t.caption = "New Diver";
    t.fontFace = "MS Sans Serif";
    t.fontPointSize = 8;
    auto add = [&](const char* cls, const char* text, DWORD style, int x, int y, int cx, int cy, int id) {
        DialogItem i;
        i.className = cls, i.text = text, i.style = style;
        i.x = x, i.y = y, i.cx = cx, i.cy = cy, i.id = id;
        t.items.push_back(i);
    };
    add("BUTTON", "OK", 0x50010001, 320, 238, 101, 49, 1);
    add("STATIC", "Name", 0x50020000, 7, 7, 171, 37, -1);
    add("EDIT", "", 0x50810080, 7, 51, 171, 42, 1021);
    add("BUTTON", "Female", 0x50020009, 7, 135, 113, 69, 1065);
    add("BUTTON", "Male", 0x10000009, 7, 218, 113, 69, 1066); // no WS_CHILD in the template
    add("msctls_trackbar32", "", 0x50010000, 199, 53, 113, 69, 1017);
    return t;
}

// Holds a copy of the bundle for the length of a test; make it before adding a dialog.
struct SavedResources {
    SavedResources() : saved(platform::res::Resources()) {}
    ~SavedResources() { platform::res::Resources() = saved; }
    platform::res::ResourceBundle saved;
};

} // namespace

TEST_F(WindowTest, ADialogFromATemplateListsItsItemsAsChildWindows) {
    DialogTemplate t = NewDiverTemplate();
    struct Probe : CDialog {
        BOOL OnInitDialog() override {
            // Counted inside OnInitDialog to show that the item windows already exist when it
            // runs, so a dialog can set up its controls there.
            childrenAtInit = GetChildren().size();
            return TRUE;
        }
        size_t childrenAtInit = 0;
    } dlg;
    ASSERT_TRUE(dlg.CreateIndirect(t));
    EXPECT_EQ(dlg.childrenAtInit, t.items.size());
    EXPECT_EQ(dlg.GetParent(), nullptr);
    EXPECT_FALSE(dlg.IsWindowVisible()); // the template does not ask to be shown
    std::string caption;
    dlg.GetWindowText(caption);
    EXPECT_EQ(caption, "New Diver");
    CRect r;
    dlg.GetClientRect(&r);
    // The template's size describes the client area, so the converted size is compared with the
    // client rectangle, with nothing taken off for the caption.
    RECT full = platform::res::DialogUnitsToPixels(t, 0, 0, 428, 294);
    EXPECT_EQ(r.Width(), full.right - full.left);
    EXPECT_EQ(r.Height(), full.bottom - full.top);

    // The template's "BUTTON" comes back as "Button": class names match regardless of case, and
    // the window reports the registered spelling.
    const char* classes[] = {"Button", "Static", "Edit", "Button", "Button", "msctls_trackbar32"};
    std::vector<CWnd*> kids = dlg.GetChildren();
    ASSERT_EQ(kids.size(), t.items.size());
    // Children are listed in template order, so one index serves both lists. Tab order and radio
    // groups rest on the same order.
    for (size_t i = 0; i < kids.size(); ++i) {
        const DialogItem& item = t.items[i];
        CWnd* w = kids[i];
        SCOPED_TRACE(item.text);
        EXPECT_EQ(w->GetClassName(), classes[i]);
        std::string text;
        w->GetWindowText(text);
        EXPECT_EQ(text, item.text);
        // WS_CHILD is added to items that lack it: the Male button's 0x10000009 becomes
        // 0x50000009.
        EXPECT_EQ(w->GetStyle(), item.style | WS_CHILD);
        EXPECT_EQ(w->GetDlgCtrlID(), item.id);
        w->GetWindowRect(&r);
        // GetWindowRect answers in screen coordinates, while item positions are relative to the
        // dialog's client area.
        dlg.ScreenToClient(&r);
        EXPECT_EQ(r, CRect(platform::res::DialogUnitsToPixels(t, item.x, item.y, item.cx, item.cy)));
    }
    // The exchange code knows radio buttons by this answer, so a template button has to give it
    // too.
    EXPECT_EQ(dlg.GetDlgItem(1066)->SendMessage(WM_GETDLGCODE) & DLGC_RADIOBUTTON, DLGC_RADIOBUTTON);
    EXPECT_TRUE(dlg.DestroyWindow()); // the item windows go with it (the leak checker sees them)
    EXPECT_TRUE(dlg.GetChildren().empty());
}

TEST_F(WindowTest, ADialogIsFoundInTheBundleByItsId) {
    SavedResources keep;
    platform::res::Resources().AddDialog(NewDiverTemplate());
    CDialog dlg;
    // An unknown id must fail without leaving a half-made window, so that the same object can be
    // created again below.
    EXPECT_FALSE(dlg.Create(4242));
    EXPECT_FALSE(dlg.IsWindow());
    ASSERT_TRUE(dlg.Create(116));
    EXPECT_EQ(dlg.m_nIDTemplate, 116u);
    EXPECT_EQ(dlg.GetChildren().size(), 6u);
}

// ---- data exchange ----

namespace {

// A radio button of the kind the menus make: the default class, its own check bits.
struct OwnRadio : CWnd {
    // Answers just the messages that radio exchange needs; the rest go to the base class. The
    // WM_GETDLGCODE reply is what makes a window of the default class count as a radio button.
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        switch (m) {
        case WM_GETDLGCODE: return DLGC_RADIOBUTTON;
        // Two bits are stored but just the lowest means checked: a stored 3 reads as 1, a stored 2
        // as 0.
        case BM_GETCHECK: return bits & 1;
        case BM_SETCHECK: bits = static_cast<int>(w & 3); return 0;
        default: return CWnd::WindowProc(m, w, l);
        }
    }
    int bits = 0;
};

struct DiverScreen : CWnd {
    // The screen is created first because it is the parent of the controls. Their order matters: a
    // group runs from a control with WS_GROUP up to the next one that has it.
    DiverScreen() {
        Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 640, 480), nullptr, 116);
        auto make = [&](CWnd& w, const char* cls, DWORD style, int id) {
            w.Create(cls, "", WS_CHILD | WS_VISIBLE | style, CRect(0, 0, 10, 10), this, static_cast<UINT>(id));
        };
        make(ok, "Button", WS_GROUP, 1);
        make(name, "Edit", WS_GROUP, 1021);
        make(female, "Button", WS_GROUP | BS_AUTORADIOBUTTON, 1065);
        make(male, "Button", BS_AUTORADIOBUTTON, 1066);
        // Starts the second radio group. Counting radio buttons alone, easy is 0, medium is 1 and
        // hard is 2, although the label sits between the last two.
        make(easy, nullptr, WS_GROUP, 1017);
        make(medium, nullptr, 0, 1018);
        make(label, "Static", 0, 1090); // inside the group, but not a radio button
        make(hard, nullptr, 0, 1019);
        make(age, "Edit", 0, 1030); // no WS_GROUP: not a radio either, so it is passed over
    }
    // Runs in both directions, with the data exchange object deciding which. The order counts when
    // saving: the name comes before the age, so a bad age stops the exchange after the name has
    // been stored.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Radio(dx, 1017, m_nDifficulty);
        DDX_Text(dx, 1021, m_strName);
        DDX_Radio(dx, 1065, m_nSex);
        DDX_Text(dx, 1030, m_nAge);
        DDX_Text(dx, 5555, m_strMissing); // no such control
    }
    CWnd ok, name, female, male, label, age;
    OwnRadio easy, medium, hard;
    std::string m_strName, m_strMissing = "kept";
    int m_nSex = 0, m_nDifficulty = 0, m_nAge = 0;

    int Checked(CWnd& w) { return static_cast<int>(w.SendMessage(BM_GETCHECK)); }
    std::vector<int> Checks() {
        // Reads as sex first, then difficulty: {0, 1, 0, 0, 1} means sex 1 and difficulty 2.
        return {Checked(female), Checked(male), Checked(easy), Checked(medium), Checked(hard)};
    }
    std::string Text(CWnd& w) {
        std::string t;
        w.GetWindowText(t);
        return t;
    }
};

} // namespace

TEST_F(WindowTest, DataExchangeLoadsAndSavesTextsAndRadioGroups) {
    DiverScreen s;
    s.m_nSex = 1;
    s.m_nDifficulty = 2;
    s.m_strName = "Ann";
    s.m_nAge = -31;
    // FALSE copies the members into the controls; TRUE, used further down, copies the controls
    // back into the members.
    ASSERT_TRUE(s.UpdateData(FALSE));
    EXPECT_EQ(s.Checks(), (std::vector<int>{0, 1, 0, 0, 1}));
    EXPECT_EQ(s.Text(s.name), "Ann");
    EXPECT_EQ(s.Text(s.age), "-31");
    EXPECT_EQ(s.m_strMissing, "kept");

    // The player changes the controls.
    s.female.SendMessage(BM_SETCHECK, BST_CHECKED);
    // BM_SETCHECK changes just the button it is sent to, so the old choice has to be cleared by
    // hand.
    s.male.SendMessage(BM_SETCHECK, BST_UNCHECKED);
    s.medium.SendMessage(BM_SETCHECK, BST_CHECKED);
    s.hard.SendMessage(BM_SETCHECK, BST_UNCHECKED);
    s.name.SetWindowText("Bob");
    // Blanks around the number are accepted, so this saves as 42.
    s.age.SetWindowText(" 42 ");
    ASSERT_TRUE(s.UpdateData(TRUE));
    EXPECT_EQ(s.m_nSex, 0);
    EXPECT_EQ(s.m_nDifficulty, 1);
    EXPECT_EQ(s.m_strName, "Bob");
    EXPECT_EQ(s.m_nAge, 42);
    // A control that does not exist neither fails the exchange nor changes its member.
    EXPECT_EQ(s.m_strMissing, "kept");
}

TEST_F(WindowTest, RadioGroupsEndAtTheNextGroupAndCountOnlyRadioButtons) {
    DiverScreen s;
    // Loading the male choice leaves the other group alone.
    s.hard.SendMessage(BM_SETCHECK, BST_CHECKED);
    s.m_nSex = 1;
    // Set to match the button checked above, since UpdateData loads both groups at once.
    s.m_nDifficulty = 2;
    s.UpdateData(FALSE);
    EXPECT_EQ(s.Checks(), (std::vector<int>{0, 1, 0, 0, 1}));

    // Nothing checked saves -1; a value outside the group checks nothing.
    for (CWnd* w : {static_cast<CWnd*>(&s.female), static_cast<CWnd*>(&s.male), static_cast<CWnd*>(&s.easy),
                    static_cast<CWnd*>(&s.medium), static_cast<CWnd*>(&s.hard)})
        w->SendMessage(BM_SETCHECK, BST_UNCHECKED);
    ASSERT_TRUE(s.UpdateData(TRUE));
    EXPECT_EQ(s.m_nSex, -1);
    EXPECT_EQ(s.m_nDifficulty, -1);
    // The valid values are 0 to 1 here and 0 to 2 for difficulty. The 3 is chosen with care: if
    // the label were counted as a member, hard would have index 3 and be checked.
    s.m_nSex = 5;
    s.m_nDifficulty = 3;
    s.UpdateData(FALSE);
    EXPECT_EQ(s.Checks(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(s.Checked(s.label), 0); // the static between the radios was never checked
}

TEST_F(WindowTest, AnIntegerTextThatIsNoNumberFailsTheExchange) {
    // When ok is false, value is ignored, since the member is then expected to keep its earlier
    // 1234. The two texts around 2147483647 pin the upper limit of a 32-bit int: one past it is
    // refused, not wrapped.
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"42", true, 42},     {"  -7\t", true, -7}, {"0", true, 0},      {"", false, 0},
        {"4x2", false, 0},    {"x", false, 0},      {"2147483647", true, 2147483647},
        {"2147483648", false, 0}, {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        // A fresh screen for each text, so no result carries over from the case before.
        DiverScreen s;
        // A starting value that none of the texts produces, so an untouched member can be told
        // from one set to 0.
        s.m_nAge = 1234;
        s.age.SetWindowText(c.text);
        s.name.SetWindowText("Cy");
        EXPECT_EQ(s.UpdateData(TRUE) != 0, c.ok) << c.text;
        EXPECT_EQ(s.m_nAge, c.ok ? c.value : 1234) << c.text;
        EXPECT_EQ(s.m_strName, "Cy") << "values before the failing one are taken";
    }
}

TEST_F(WindowTest, TheShippedNewDiverTemplateExchangesItsChoices) {
    // Exchanges the same ids as DiverScreen, but against controls built from the shipped template,
    // which checks that its groups and order suit the exchange.
    struct NewDiver : CDialog {
        void DoDataExchange(CDataExchange* dx) override {
            DDX_Radio(dx, 1017, m_nDifficulty);
            DDX_Text(dx, 1021, m_strName);
            DDX_Radio(dx, 1065, m_nSex);
        }
        std::string m_strName;
        int m_nSex = 0, m_nDifficulty = 0;
    } dlg;
    ASSERT_TRUE(dlg.Create(116)); // from the program's own bundle
    // The control is used without a null check, so an id asked for here has to exist in the
    // template.
    auto checked = [&](int id) { return dlg.GetDlgItem(id)->SendMessage(BM_GETCHECK); };
    dlg.m_nSex = 1;
    dlg.m_nDifficulty = 0;
    dlg.m_strName = "Mara";
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(checked(1065), 0);
    EXPECT_EQ(checked(1066), 1);
    EXPECT_EQ(checked(1017), 1);
    // The sum is 0 only if neither of the other two difficulty buttons is checked.
    EXPECT_EQ(checked(1018) + checked(1019), 0);

    dlg.GetDlgItem(1017)->SendMessage(BM_SETCHECK, BST_UNCHECKED);
    dlg.GetDlgItem(1019)->SendMessage(BM_SETCHECK, BST_CHECKED);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    // Control 1019 is the third radio button of its group, hence index 2. The sex and the name
    // come back unchanged from controls nobody touched.
    EXPECT_EQ(dlg.m_nDifficulty, 2);
    EXPECT_EQ(dlg.m_nSex, 1);
    EXPECT_EQ(dlg.m_strName, "Mara");
}
