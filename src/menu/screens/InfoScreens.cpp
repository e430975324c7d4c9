#include "menu/screens/InfoScreens.h"

#include "files/MgrFile.h"

#include "menu/screens/DlgCollection.h"
#include "menu/screens/DlgHandbook.h"
#include "menu/screens/DlgHighScores.h"
#include "menu/screens/DlgKeyboard.h"
#include "menu/screens/DlgVideo.h"

// No screen at all when none of the clips is there (a game without clips, a dive started
// from the command line): nothing is built or flipped. A screen whose clips all fail to play
// ends at once and its opener collects it as usual.
CDialogBitmap* OpenVideoScreen(CWnd* pParent, const std::vector<std::string>& clips) {
    for (const std::string& clip : clips)
        if (!GlobalPtr<CMgrFile>::Get()->FindFile(clip).empty()) return new CDlgVideo(pParent, clips);
    return nullptr;
}

CDialogBitmap* OpenHandbookScreen(CWnd* pParent, const std::string& strTitle, int nBackground, int bFromDive) {
    return new CDlgHandbook(pParent, strTitle, nBackground, bFromDive);
}

CDialogBitmap* OpenCollectionScreen(CWnd* pParent, int bFromHighScores) {
    return new CDlgCollection(pParent, bFromHighScores);
}

CDialogBitmap* OpenHighScoreMenu(CWnd* pParent) { return new CDlgHighScoreMenu(pParent); }

CDialogBitmap* OpenKeyboardScreen(CWnd* pParent) { return new CDlgKeyboard(pParent); }
