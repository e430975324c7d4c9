/*
 * Runs the current section once per tick and picks the next one when it finishes. A section ends
 * by setting the section state to finished; DoFrame then reads the section's kind and the request,
 * and the helpers below build the successor. A finished dive is held as the suspended dive, so a
 * menu can run over it and hand it back. While that pointer is set, replacing the current section
 * does not delete the dive; DeleteSuspendedDive does.
 */
#include "app/MainFrame.h"

#include "app/SectionDiver.h"
#include "app/SectionMenu.h"
#include "app/SectionPier.h"
#include "app/GameState.h"
#include "app/GlobalInfo.h"
#include "device/ActionTable.h"
#include "device/GameMusic.h"
#include "files/saved/DiverFolder.h"
#include "files/saved/GameRecords.h"
#include "files/saved/Profile.h"
#include "platform/Input.h"
#include "scene/RenderEngine.h"

#include <cstdio>

CMainFrame* CMainFrame::s_pFrame = nullptr;

namespace {
// A local static is built on first use, so a factory can be set before a frame exists.
CMainFrame::SectionFactory& factory() {
    static CMainFrame::SectionFactory f;
    return f;
}

CGlobalInfo* globalInfo() { return GlobalPtr<CGlobalInfo>::Get(); }
CGameMusic* gameMusic() { return GlobalPtr<CGameMusic>::Get(); }
void selectScene(int index) { GlobalPtr<CRenderEngine>::Get()->SelectScene(index); }
} // namespace

void CMainFrame::SetSectionFactory(SectionFactory f) { factory() = std::move(f); }

CMainFrame::CMainFrame() {
    s_pFrame = this;
    // The control settings load and save this table per diver.
    (void)g_actionTable;
    (void)g_nActionCount;
}

CMainFrame::~CMainFrame() {
    // The suspended dive may also be the current section.
    if (m_pSection == m_pSuspendedDive) m_pSection = nullptr;
    delete m_pSuspendedDive;
    m_pSuspendedDive = nullptr;
    delete m_pSection;
    m_pSection = nullptr;
    if (s_pFrame == this) s_pFrame = nullptr;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    // The base class goes first, so that the style and class set below are the ones that remain.
    if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.style = 0;
    cs.lpszClass = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
    return TRUE;
}

void CMainFrame::OnActivateApp(BOOL active, DWORD threadId) {
    CFrameWnd::OnActivateApp(active, threadId);
    m_bActive = active;
}

// An installed factory decides for every kind; without one, a kind other than dive or pier gives a
// menu.
CGameSection* CMainFrame::Make(int kind) {
    if (factory()) return factory()(kind, this);
    switch (kind) {
    case CGameSection::kDive: return new CSectionDiver();
    case CGameSection::kPier: return new CSectionPier();
    default: return new CSectionMenu(this);
    }
}

// The current section goes (unless it is the suspended dive, which stays alive) and next
// takes its place.
void CMainFrame::ReplaceSection(CGameSection* next) {
    CGameSection* old = m_pSection;
    // Cleared before the delete, so code run by the old section's destructor finds no current
    // section rather than a dying one.
    m_pSection = nullptr;
    if (old && old != m_pSuspendedDive) delete old;
    m_pSection = next;
}

void CMainFrame::DeleteSuspendedDive() {
    if (!m_pSuspendedDive) return;
    // The dive can be held by both pointers; clearing the current one here keeps it from pointing
    // at a deleted object.
    if (m_pSection == m_pSuspendedDive) m_pSection = nullptr;
    delete m_pSuspendedDive;
    m_pSuspendedDive = nullptr;
}

void CMainFrame::StartGame() {
    globalInfo()->SetFrameFunction(&CMainFrame::OnFrame);
    // Set before the menu is built; left at finished, it would make DoFrame switch sections after
    // the first frame.
    g_nSectionState = SECTION_MENU;
    new CGameMusic();
    gameMusic()->SetMode(CGameMusic::MODE_MENU);
    ReplaceSection(Make(CGameSection::kMenu));
    LoadDiverProfiles();
    selectScene(1);
}

// Does what the menu would have done before a dive: records, a diver and a new game are in place
// before the section is built.
void CMainFrame::StartDive(int location) {
    if (!GlobalPtr<CGameRecords>::Exists()) new CGameRecords(); // lives until the process ends
    if (GetCurrentDiver().empty()) {
        g_profile = diverProfile{};
        std::snprintf(g_profile.name, sizeof g_profile.name, "%s", "Diver");
    }
    NewGame(GAME_SINGLE_DIVE);
    g_nLocation = location;
    g_nSectionState = SECTION_DIVE;
    selectScene(0);
    ReplaceSection(nullptr); // the menu goes before the dive is built, as after a menu
    m_pSection = Make(CGameSection::kDive);
    gameMusic()->SetMode(CGameMusic::MODE_DIVE);
}

void CMainFrame::OnFrame() {
    if (s_pFrame) s_pFrame->DoFrame();
}

void CMainFrame::DarkenScreen() { globalInfo()->DrawOverlay(0.5f, 1, 0, 0, 640, 480); }

void CMainFrame::NewMenu(int entry) {
    g_nSectionState = SECTION_MENU;
    g_nMenuEntry = entry;
    ReplaceSection(Make(CGameSection::kMenu));
}

void CMainFrame::NewPier() {
    globalInfo()->FadeToBlack();
    g_nSectionState = SECTION_PIER;
    ReplaceSection(Make(CGameSection::kPier));
    gameMusic()->SetMode(CGameMusic::MODE_PIER);
}

void CMainFrame::DoFrame() {
    // Without focus neither the music nor the section advances. The flag starts at 0, so nothing
    // runs until the first activation.
    if (!m_bActive) return;
    gameMusic()->Update();
    // The dive steers by relative mouse motion; the menus and the pier use the system pointer.
    // Set every frame, so a dive resumed after the handbook captures it again.
    if (m_pSection) platform::input::CapturePointer(m_pSection->m_nKind == CGameSection::kDive);
    if (m_pSection) m_pSection->RunFrame();
    // A section still at work leaves its state nonzero and the frame ends here; all below is the
    // change to the next section, which first runs on the next tick.
    if (g_nSectionState != SECTION_FINISHED) return;

    selectScene(0);
    // Done before the kind is read. With a menu over a suspended dive, the dive goes and the menu
    // branch below then builds a new one.
    if (g_bDiscardDive) {
        DeleteSuspendedDive();
        g_bDiscardDive = 0;
    }
    int kind = m_pSection ? m_pSection->m_nKind : CGameSection::kNone;
    switch (kind) {
    case CGameSection::kDive:
        // Marked as suspended before the request is handled, so that NewMenu's ReplaceSection
        // leaves the dive alive. A handler that is done with the dive deletes it itself.
        m_pSuspendedDive = m_pSection;
        selectScene(1);
        switch (g_nRequest) {
        case REQUEST_HANDBOOK:
            DarkenScreen();
            NewMenu(MENU_ENTRY_HANDBOOK);
            break;
        case REQUEST_COLLECTION: OnCollectionRequest(); break;
        case REQUEST_END_DIVE: EndDive(); break;
        case REQUEST_CATCH_LANDED: OnCatchLanded(); break;
        default: break;
        }
        break;
    case CGameSection::kPier:
        selectScene(1);
        globalInfo()->FadeToBlack();
        ReplaceSection(nullptr);
        gameMusic()->SetMode(CGameMusic::MODE_MENU);
        selectScene(1);
        DarkenScreen();
        NewMenu(MENU_ENTRY_AFTER_DIVE);
        break;
    case CGameSection::kMenu:
        if (g_nRequest == REQUEST_CATCH_LANDED) {
            // The menu is deleted first; EndDive then chooses between the pier and a new menu from
            // the catches.
            ReplaceSection(nullptr);
            EndDive();
        } else {
            g_nSectionState = SECTION_DIVE;
            ReplaceSection(nullptr); // the menu goes before a new dive is built
            // A suspended section of another type, such as one from a test's factory, goes back
            // without Resume; a null pointer also skips it.
            if (auto* dive = dynamic_cast<CSectionDiver*>(m_pSuspendedDive)) dive->Resume();
            m_pSection = m_pSuspendedDive ? m_pSuspendedDive : Make(CGameSection::kDive);
            gameMusic()->SetMode(CGameMusic::MODE_DIVE);
            // The dive is now only the current section, so the next ReplaceSection may delete it.
            m_pSuspendedDive = nullptr;
        }
        break;
    default:
        break;
    }
    // Cleared after each switch, so an old request cannot steer the end of the next section.
    g_nRequest = REQUEST_NONE;
}

void CMainFrame::OnCollectionRequest() {
    gameMusic()->SetMode(CGameMusic::MODE_COLLECTION);
    // Outside the campaign no menu opens: the state goes back to dive and the same section runs
    // on. In the campaign the collection menu runs with the dive suspended under it.
    if (g_nGameType != GAME_CAMPAIGN) {
        m_pSuspendedDive = nullptr; // the dive stays current and simply goes on
        g_nSectionState = SECTION_DIVE;
        selectScene(0);
        return;
    }
    DarkenScreen();
    NewMenu(MENU_ENTRY_COLLECTION);
}

void CMainFrame::EndDive() {
    g_bDiveInProgress = 0;
    // A negative catch is landed but not weighed, and one is enough for the pier: {0, -1200, 0}
    // goes there, {850, 0, 0} goes to the menu.
    bool nothingToWeigh = g_nCatch[0] >= 0 && g_nCatch[1] >= 0 && g_nCatch[2] >= 0;
    if (g_nSectionState != SECTION_FINISHED || nothingToWeigh) {
        gameMusic()->SetMode(CGameMusic::MODE_MENU);
        selectScene(1);
        DarkenScreen();
        NewMenu(MENU_ENTRY_AFTER_DIVE);
        return;
    }
    // Only weighed catches can raise a best of zero or more: with catches {850, -1200, 0} and
    // bests {700, 0, 0}, the first best becomes 850 and the others stay.
    for (int i = 0; i < 3; ++i)
        if (g_nCatch[i] > g_nBest[g_nLocation][i]) g_nBest[g_nLocation][i] = g_nCatch[i];
    // Deleted before NewPier, so the fade and the pier's construction happen with the dive already
    // gone.
    DeleteSuspendedDive();
    NewPier();
}

void CMainFrame::OnCatchLanded() {
    if (g_nGameType == GAME_CAMPAIGN) {
        // The collection menu becomes the current section first; deleting the dive then leaves it
        // untouched, and since nothing is suspended, the menu's end builds a new dive.
        OnCollectionRequest();
        DeleteSuspendedDive();
        return;
    }
    DeleteSuspendedDive();
    NewPier();
}
