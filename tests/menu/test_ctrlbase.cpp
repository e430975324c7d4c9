// The control base: which control a template item becomes, the styles it keeps, its text,
// its font, and how its label is drawn.
#include "menu/ControlFactory.h"
#include "menu/MenuFixture.h"
#include "menu/MenuSettings.h"
#include "menu/controls/CtrlButton.h"
#include "menu/controls/CtrlCombo.h"
#include "menu/controls/CtrlImageList.h"
#include "menu/controls/CtrlListBox.h"
#include "menu/controls/CtrlProgress.h"
#include "menu/controls/CtrlRadio.h"
#include "menu/controls/CtrlSlider.h"
#include "menu/controls/CtrlStatic.h"

#include <fstream>
#include <typeinfo>

using namespace menutest;

namespace {

// Builds controls from dialog template items and checks what comes out: the exact class, the kept
// style, the draw flags, the text, the font and the drawn pixels. Tests of a single control go
// through Only, which replaces the template under kScreen and opens it again on each call. The
// drawing and font tests open a screen with several controls, to compare them with each other. The
// font test also writes a settings file and has to make the menu anew before it opens its screen.
constexpr int kScreen = 9200;

class CtrlBaseTest : public MenuTest {
protected:
    // Returns null if the screen opens without controls, so callers that dereference the result
    // assert on it first.
    CCtrlBase* Only(platform::res::DialogItem item) {
        AddTemplate(kScreen, {item});
        // Each call reuses the same screen id; a screen file under that id is removed so that the
        // control comes from the item just added.
        std::filesystem::remove(File("data/9200.dlg"));
        TestDialog* d = Open(kScreen);
        return d->GetControls().empty() ? nullptr : d->GetControls()[0];
    }
    // The pixels of a rectangle of the back buffer.
    std::vector<uint16_t> Pixels(const RECT& rc) {
        // Row by row, with right and bottom left out: a rectangle of 240 by 30 gives 7200 values.
        // Rectangles of equal size can therefore be compared wherever they lie.
        std::vector<uint16_t> out;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) out.push_back(Back()->Pixels()[size_t(y) * Back()->PitchPixels() + x]);
        return out;
    }
};

} // namespace

TEST_F(CtrlBaseTest, TemplateItemsBecomeTheirControls) {
    struct Case {
        const char* cls;
        const char* text;
        DWORD style;
        // A reference is enough, since type_info objects live until the program ends.
        const std::type_info& type;
        // The whole style after creation, compared for equality, so bits dropped and bits added
        // both count. The slider, for one, is given no WS_TABSTOP and must end up with it.
        DWORD keptStyle;
        UINT flags;
    };
    const DWORD base = WS_CHILD | WS_VISIBLE;
    // The text can decide the class as well: a Static reading "Image List:" becomes a
    // CCtrlImageList, while the other texts here give a CCtrlStatic.
    const std::vector<Case> cases = {
        {"Static", "Paragraph text", 0x50020000, typeid(CCtrlStatic), base | WS_GROUP, 0},
        {"Static", "Centred", 0x50020201, typeid(CCtrlStatic), base | WS_GROUP, DT_CENTER | DT_VCENTER | DT_SINGLELINE},
        {"Static", "Right", 0x50000002, typeid(CCtrlStatic), base, DT_RIGHT},
        {"Static", "Image List:", 0x50000000, typeid(CCtrlImageList), base, 0},
        {"Button", "Pushlike", 0x50011F0B, typeid(CCtrlButton), base | WS_TABSTOP,
         DT_CENTER | DT_VCENTER | DT_SINGLELINE},
        // The button's own window keeps no BS_MULTILINE, so attaching adds DT_SINGLELINE.
        {"Button", "Right multiline", 0x50002200, typeid(CCtrlButton), base | WS_TABSTOP, DT_RIGHT | DT_SINGLELINE},
        {"Button", "Plain radio", 0x50000004, typeid(CCtrlButton), base | WS_TABSTOP, DT_SINGLELINE},
        {"Button", "Auto radio", 0x50020009, typeid(CCtrlRadio), base | WS_GROUP, DT_SINGLELINE},
        {"ComboBox", "", 0x40020012, typeid(CCtrlCombo), WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP, 0},
        {"ListBox", "", 0x50A10101, typeid(CCtrlListBox), base | WS_TABSTOP, 0},
        {"msctls_trackbar32", "", 0x50000000, typeid(CCtrlSlider), base | WS_TABSTOP, 0},
        {"msctls_progress32", "", 0x50000000, typeid(CCtrlProgress), base, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + c.text);
        CCtrlBase* ctrl = Only(Item(c.cls, 1000, c.text, c.style));
        ASSERT_NE(ctrl, nullptr);
        // typeid compares the exact dynamic type, where a dynamic_cast would also accept a derived
        // class.
        EXPECT_EQ(typeid(*ctrl), c.type);
        EXPECT_EQ(ctrl->GetStyle(), c.keptStyle);
        EXPECT_EQ(ctrl->GetDrawFlags(), c.flags);
        EXPECT_EQ(ctrl->GetText(), c.text);
    }
    // The marker is "Paragraph:" with its colon; "Paragraph text" below starts with the same word
    // and stays a plain static.
    auto* paragraph = dynamic_cast<CCtrlStatic*>(Only(Item("Static", 1000, "Paragraph:", 0x50020000)));
    ASSERT_NE(paragraph, nullptr);
    EXPECT_TRUE(paragraph->m_bParagraph);
    auto* plain = dynamic_cast<CCtrlStatic*>(Only(Item("Static", 1000, "Paragraph text", 0x50020000)));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->m_bParagraph);
    // The class ids follow the exact type: a radio is not written as a button.
    EXPECT_EQ(CControlFactory::ClassIdOf(Only(Item("Button", 1, "r", 0x50000009))), classid::kRadio);
    EXPECT_EQ(CControlFactory::ClassIdOf(Only(Item("Button", 1, "b", 0x50000000))), classid::kButton);
    EXPECT_EQ(CControlFactory::CreateControl(ClassId{}), nullptr);
}

TEST_F(CtrlBaseTest, SetTextIsTrimmed) {
    CCtrlBase* c = Only(Item("Static", 1000, "x", 0x50000000));
    // Only the control's own text loses the blanks and the tab at its ends; the window text keeps
    // them.
    c->SetWindowText("  Catalina Island \t");
    EXPECT_EQ(c->GetText(), "Catalina Island");
    std::string window;
    c->GetWindowText(window);
    EXPECT_EQ(window, "  Catalina Island \t");
}

TEST_F(CtrlBaseTest, DoubledAmpersandIsDrawnWithNeither) {
    // Taking both ampersands out of "Fish && Chips" leaves the blank on either side, hence the two
    // blanks in the second label.
    AddTemplate(kScreen, {Item("Button", 1, "Fish && Chips", 0x50010000, 10, 10, 150, 20),
                          Item("Button", 2, "Fish  Chips", 0x50010000, 10, 40, 150, 20)});
    TestDialog* d = Open(kScreen);
    m_primary->Fill(RGB(0, 0, 0));
    // Equal in size and with the same offset to their drawing areas, so the pixels match one for
    // one if the labels are drawn alike.
    const RECT a{0, 0, 240, 30}, b{0, 40, 240, 70};
    d->GetControls()[0]->Draw(a.left, a.top, a.right, a.bottom, m_primary.get(), 0);
    d->GetControls()[1]->Draw(b.left, b.top, b.right, b.bottom, m_primary.get(), 0);
    const auto pa = Pixels(a);
    // Two untouched black rectangles would be equal too, which is why the count below is needed.
    EXPECT_EQ(pa, Pixels(b));
    EXPECT_NE(std::count(pa.begin(), pa.end(), 0), long(pa.size())); // something was drawn
}

TEST_F(CtrlBaseTest, ControlFontEqualToTheDefaultKeepsTheDialogFont) {
    const LOGFONTA normal = platform::gfx::MakeLogFont(-16, FW_NORMAL, false, "Arial");
    const LOGFONTA wide = platform::gfx::MakeLogFont(-22, FW_BOLD, false, "Arial");
    const LOGFONTA own = platform::gfx::MakeLogFont(-12, FW_NORMAL, true, "Arial");
    menuSettings s;
    // Entry -1 is the default font. A screen's key has 0xFFFF in its upper half, here 0xFFFF23F0
    // for 9200; a control's key has the screen id there and its own id below, so button 2 is 9200
    // * 65536 + 2 = 602931202. Button 1 gets a font equal to the default, and button 3 has no
    // entry.
    s.fonts = {{-1, normal},
               {int32_t(0xFFFF0000u + kScreen), wide},
               {(kScreen << 16) | 1, normal},
               {(kScreen << 16) | 2, own}};
    std::filesystem::create_directories(File("menuData"));
    const auto bytes = SerializeMenuSettings(s);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the menu is made again. Binary mode keeps the bytes from being translated.
    std::ofstream(File("menuData/Global.nfo"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    m_menu.reset();
    MakeMenu();
    AddTemplate(kScreen, {Item("Button", 1, "a", 0x50010000), Item("Button", 2, "b", 0x50010000),
                          Item("Button", 3, "c", 0x50010000)});
    TestDialog* d = Open(kScreen);
    // Registering an equal font again must give the id the controls already hold, or the
    // comparisons below would mean nothing.
    const int wideId = RegisterFont(wide), ownId = RegisterFont(own);
    ASSERT_NE(d->GetControl(1)->GetFont(), nullptr);
    // Button 1 has an entry of its own, but as that equals the default it counts as no choice and
    // the screen's font stays.
    EXPECT_EQ(d->GetControl(1)->GetFont()->GetFontId(), wideId);
    EXPECT_EQ(d->GetControl(2)->GetFont()->GetFontId(), ownId);
    EXPECT_EQ(d->GetControl(3)->GetFont()->GetFontId(), wideId);
}
