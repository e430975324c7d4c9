/*
 * Runs the root menu as a small state machine. A button or g_nMenuEntry opens a child screen,
 * Opened records which one in m_nPending, and OnChildClosed uses that record and the child's
 * result to decide what follows. One step can lead to the next, as when the start-up clips are
 * followed by CheckDiver and, with no current diver, by the diver selection. What was decided
 * leaves through EndDialog and the game-state globals.
 */
#include "menu/screens/DlgMainMenu.h"

#include "app/GameState.h"
#include "device/DirectSound.h"
#include "files/FileParser.h"
#include "files/saved/Profile.h"
#include "menu/MenuGlobal.h"
#include "menu/screens/DlgGameList.h"
#include "menu/screens/DlgOptions.h"
#include "menu/screens/DlgPlayMenu.h"
#include "menu/screens/DlgQuit.h"
#include "menu/screens/DlgSelectDiver.h"
#include "menu/screens/InfoScreens.h"
#include "platform/res/Resources.h"

#include <cstdio>

namespace {
constexpr int kBackground = 13003;

std::string loadString(unsigned id) {
    std::string text;
    platform::res::Resources().LoadString(id, text);
    return text;
}

void showPointer(BOOL bShow) {
    if (GlobalPtr<CMenuGlobal>::Exists()) GlobalPtr<CMenuGlobal>::Get()->ShowCursor(bShow);
}
} // namespace

CDlgMainMenu::CDlgMainMenu(CWnd* pParent) : CDialogBitmap(kTemplate, pParent) {
    if (GlobalPtr<CDirectSound>::Exists()) GlobalPtr<CDirectSound>::Get()->StopLoop();
    MapCommand(kPlay, [this] { OnOK(); });
    MapCommand(kHighScores, [this] { Opened(PENDING_HIGH_SCORES, OpenHighScoreMenu(this)); });
    MapCommand(kOptions, [this] { Opened(PENDING_OPTIONS, new CDlgOptions(this)); });
    MapCommand(kQuit, [this] { OnCancel(); });
    MapCommand(kCredits, [this] { PlayVideos(PENDING_CREDITS, {kCreditsClip}); });
    MapCommand(kHandbook, [this] { Opened(PENDING_HANDBOOK, OpenHandbookScreen(this, "Game Fish", kBackground, 0)); });
    MapCommand(kPlayIntro, [this] { PlayVideos(PENDING_INTRO, ReadMovieList(true)); });

    switch (g_nMenuEntry) {
    case MENU_ENTRY_START: PlayVideos(PENDING_STARTUP_VIDEOS, ReadMovieList(false)); break;
    case MENU_ENTRY_AFTER_DIVE:
        // After any other type of game nothing is opened and the menu simply waits for a button.
        if (g_nGameType == GAME_CAMPAIGN) Opened(PENDING_SAVE_QUESTION, new CDlgQuit(this, loadString(51)));
        break;
    case MENU_ENTRY_HANDBOOK:
        // The string number follows the location: g_nLocation 3 loads string 253.
        Opened(PENDING_HANDBOOK, OpenHandbookScreen(this, loadString(250 + static_cast<unsigned>(g_nLocation)),
                                                    kBackground, 1));
        break;
    case MENU_ENTRY_COLLECTION: Opened(PENDING_COLLECTION, OpenCollectionScreen(this, 0)); break;
    default: CheckDiver(); break;
    }
}

CDlgMainMenu::~CDlgMainMenu() = default;

void CDlgMainMenu::OnOK() {
    // While a child is open the command is ignored, so a second screen cannot replace m_pChild.
    if (!m_pChild) Opened(PENDING_PLAY_MENU, new CDlgPlayMenu(this));
}

void CDlgMainMenu::OnCancel() {
    if (!m_pChild) Opened(PENDING_QUIT, new CDlgQuit(this, ""));
}

std::vector<std::string> CDlgMainMenu::ReadMovieList(bool bLastOnly) {
    std::vector<std::string> clips;
    CFileParser file(kMovieList);
    if (!file.IsOpen()) {
        std::fprintf(stderr, "marrowfin: %s cannot be read; no clips are played\n", kMovieList);
        return clips;
    }
    // Reading ends at the first empty string. For clips A, B, C the result is {A, B, C}, or {C}
    // with bLastOnly, because each later line overwrites the single entry.
    for (std::string line = file.ReadLine(); !line.empty(); line = file.ReadLine()) {
        if (CFileParser::IsSection(line)) continue;
        if (bLastOnly && !clips.empty()) clips.front() = line;
        else clips.push_back(line);
    }
    return clips;
}

void CDlgMainMenu::CheckDiver() {
    const std::string diver = GetCurrentDiver();
    if (!diver.empty()) {
        g_profile = ReadProfile(diver);
        SelectDiver(diver);
        return;
    }
    Opened(PENDING_SELECT_DIVER, new CDlgSelectDiver(this));
}

void CDlgMainMenu::Opened(int nPending, CDialogBitmap* pChild) {
    m_nPending = nPending;
    // Posted rather than handled on the spot, because the constructor can get here and must finish
    // first.
    if (!pChild) PostMessage(CMenuGlobal::WM_MENU_REACTIVATE, 0, 0);
}

void CDlgMainMenu::PlayVideos(int nPending, const std::vector<std::string>& clips) {
    if (nPending != PENDING_STARTUP_VIDEOS) showPointer(FALSE);
    Opened(nPending, OpenVideoScreen(this, clips));
}

void CDlgMainMenu::OnChildClosed() {
    showPointer(TRUE);
    // A screen that failed to open left no child; result 0 then matches none of the answers below,
    // but the start-up clips still lead on to CheckDiver.
    const int result = m_pChild ? m_pChild->GetResult() : 0;
    CDialogBitmap* child = m_pChild;
    // Child and pending value are cleared before the switch because a case may open the next
    // screen and set both again; the old child is deleted through the local copy.
    m_pChild = nullptr;
    const int pending = m_nPending;
    m_nPending = PENDING_NONE;
    switch (pending) {
    case PENDING_STARTUP_VIDEOS: CheckDiver(); break;
    // Reading the profile again drops equipment choices that the screen put into g_profile but did
    // not save.
    case PENDING_SELECT_DIVER: g_profile = ReadProfile(g_profile.Name()); break;
    case PENDING_PLAY_MENU:
        if (result == IDOK) EndDialog(1);
        break;
    case PENDING_COLLECTION:
        if (result == IDOK) g_bDiveInProgress = 0;
        else if (result == 1004) EndDialog(1);
        else if (result == 1051) {
            g_nRequest = REQUEST_CATCH_LANDED;
            EndDialog(1);
        }
        break;
    case PENDING_HANDBOOK:
        // Opened from the button, the handbook just returns to this menu; when it was the reason
        // for entering the menu, the menu ends with it.
        if (g_nMenuEntry == MENU_ENTRY_HANDBOOK) {
            g_nSectionState = SECTION_FINISHED;
            EndDialog(1);
        }
        break;
    case PENDING_QUIT:
        if (result == IDOK) EndDialog(2);
        break;
    case PENDING_SAVE_QUESTION:
        if (result == IDOK) {
            // Set again here because the value was reset above; the closing list then falls to the
            // default case.
            m_nPending = PENDING_SAVE_LIST;
            new CDlgGameList(this, 1);
        }
        break;
    default: break;
    }
    delete child;
}
