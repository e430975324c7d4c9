// The main menu, the root screen of the menu section. It opens the screen the game state asks
// for (the start-up clips, "Save Game?" after a campaign dive, the handbook or the collection
// from a dive) and then the others from its buttons. Its result: 1 leave the menu (a dive, or
// the pier), 2 quit the program.
#pragma once

#include "menu/DialogBitmap.h"

#include <string>
#include <vector>

class CDlgMainMenu : public CDialogBitmap {
public:
    static constexpr int kTemplate = 114;
    static constexpr int kPlay = 1053;
    static constexpr int kHighScores = 1035;
    static constexpr int kOptions = 1052;
    static constexpr int kPlayIntro = 1036;
    static constexpr int kHandbook = 1033;
    static constexpr int kCredits = 1012;
    static constexpr int kQuit = 1055;
    static constexpr const char* kMovieList = "menuData\\movieList.script";
    static constexpr const char* kCreditsClip = "menuData\\Credits.avi";

    // What m_nPending holds: which child screen is open.
    enum pending : int {
        PENDING_NONE = 0,
        PENDING_STARTUP_VIDEOS = 1,
        PENDING_SELECT_DIVER = 2,
        PENDING_PLAY_MENU = 3,
        PENDING_HIGH_SCORES = 4,
        PENDING_OPTIONS = 5,
        PENDING_COLLECTION = 7,
        PENDING_HANDBOOK = 8,
        PENDING_INTRO = 9,
        PENDING_CREDITS = 10,
        PENDING_QUIT = 11,
        PENDING_SAVE_QUESTION = 12,
        PENDING_SAVE_LIST = 13,
    };

    explicit CDlgMainMenu(CWnd* pParent);
    ~CDlgMainMenu() override;

    void OnChildClosed() override;
    // Enter with no button highlighted is "Play", Escape is "Quit".
    void OnOK() override;
    void OnCancel() override;
    // The clips of the movie list in file order; with bLastOnly only the last one.
    static std::vector<std::string> ReadMovieList(bool bLastOnly);

    int m_nPending = PENDING_NONE;

private:
    void CheckDiver();
    // Remembers what opened; a screen that could not open counts as closed at once.
    void Opened(int nPending, CDialogBitmap* pChild);
    void PlayVideos(int nPending, const std::vector<std::string>& clips);
};
