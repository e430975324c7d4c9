/*
 * Shows a list of fish one page at a time, with name, description and model. The database is read
 * into a shared static object and supplies the texts; a page list holds only indexes into it, in
 * the order of the title's file. The constructor reads the list, prepares the controls and shows
 * the first page, and the page buttons then go through Turn to ShowPage.
 */
#include "menu/screens/DlgHandbook.h"

#include "device/Surface.h"
#include "files/FileParser.h"
#include "menu/controls/CtrlD3d.h"
#include "menu/controls/CtrlStatic.h"

#include <cstring>
#include <strings.h>

CDlgHandbook::fishDatabase& CDlgHandbook::Database() {
    static fishDatabase db;
    return db;
}

namespace {

// Name and description are added as a pair, so one index fits both vectors. The first empty
// section name ends the reading.
void readDatabase(CDlgHandbook::fishDatabase& db) {
    CFileParser parser("menuData\\fish.hbk");
    for (std::string name = parser.ReadSection(); !name.empty(); name = parser.ReadSection()) {
        db.names.push_back(name);
        db.descriptions.push_back(parser.ReadValue());
    }
}

} // namespace

// Fills the database first if it is still empty, because the names are matched against it. Case is
// ignored, a line that matches no fish is dropped, and a fish named twice gets two pages. An empty
// line ends the list.
std::vector<int> CDlgHandbook::ReadPageList(const std::string& strTitle) {
    fishDatabase& db = Database();
    if (db.names.empty()) readDatabase(db);
    std::vector<int> pages;
    CFileParser parser("menuData\\" + strTitle + ".hbk");
    for (std::string line = parser.ReadLine(); !line.empty(); line = parser.ReadLine()) {
        if (CFileParser::IsSection(line)) continue;
        for (size_t i = 0; i < db.names.size(); ++i)
            if (strcasecmp(db.names[i].c_str(), line.c_str()) == 0) {
                pages.push_back(static_cast<int>(i));
                break;
            }
    }
    return pages;
}

CDlgHandbook::CDlgHandbook(CWnd* pParent, const std::string& strTitle, int nBackground, int bFromDive)
    : CDialogBitmap(kTemplate, pParent), m_bFromDive(bFromDive) {
    SetBackground(nBackground);
    if (auto* text = dynamic_cast<CCtrlStatic*>(GetControl(kText))) text->m_bParagraph = TRUE;
    if (CCtrlBase* title = GetControl(kTitle)) title->SetWindowText(strTitle);
    m_pages = ReadPageList(strTitle);
    if (m_bFromDive) {
        for (int id : {kBackCommand, IDCANCEL})
            if (CCtrlBase* c = GetControl(id)) RemoveControl(c);
        // Shown over the frozen dive: its last picture becomes the background.
        CSurface* primary = CSurface::GetPrimaryChain();
        CSurface* background = GetBackgroundSurface();
        platform::gfx::Surface* from = primary ? primary->GetFront() : nullptr;
        platform::gfx::Surface* to = background ? background->GetFront() : nullptr;
        // The pixels are copied as one block at two bytes each, so the copy is made only if both
        // surfaces agree in width and height; otherwise the chosen background stays.
        if (from && to && from->Width() == to->Width() && from->Height() == to->Height())
            std::memcpy(to->Pixels(), from->Pixels(),
                        static_cast<size_t>(to->PitchPixels()) * static_cast<size_t>(to->Height()) * 2);
    }
    m_bViewPlaced = false;
    if (auto* view = dynamic_cast<CCtrlD3d*>(GetControl(kView))) view->SetScale(1.0f);
    MapCommand(kPrevious, [this] { Turn(-1); });
    MapCommand(kNext, [this] { Turn(1); });
    ShowPage();
}

CDlgHandbook::~CDlgHandbook() = default;

void CDlgHandbook::Turn(int nStep) {
    const int count = static_cast<int>(m_pages.size());
    if (count == 0) return;
    // Adding count keeps the sum from going negative: with 5 pages, a step of -1 from page 0 gives
    // (0 - 1 + 5) % 5 = 4, the last page.
    m_nPage = (m_nPage + nStep + count) % count;
    ShowPage();
}

void CDlgHandbook::ShowPage() {
    if (m_pages.empty()) return;
    const fishDatabase& db = Database();
    // Two lookups: m_nPage picks an entry of m_pages, and that entry is the index into the
    // database.
    const size_t fish = static_cast<size_t>(m_pages[static_cast<size_t>(m_nPage)]);
    if (CCtrlBase* text = GetControl(kText)) text->SetText(db.names[fish] + ":\n\n" + db.descriptions[fish]);
    if (auto* view = dynamic_cast<CCtrlD3d*>(GetControl(kView))) {
        // The camera is placed on the first page only; turning pages changes the model and leaves
        // the camera alone.
        if (!m_bViewPlaced) {
            view->SetCameraPosition(0.0f, 0.0f, -8.0f);
            m_bViewPlaced = true;
        }
        view->SetModel(".\\fish\\" + db.names[fish]);
    }
}
