#include "menu/screens/InfoScreens.h"

#include "menu/screens/DlgCollection.h"
#include "menu/screens/DlgHandbook.h"
#include "menu/screens/DlgHighScores.h"
#include "menu/screens/DlgKeyboard.h"
#include "menu/screens/DlgVideo.h"

CDialogBitmap* OpenVideoScreen(CWnd* pParent, const std::vector<std::string>& clips) {
    return new CDlgVideo(pParent, clips);
}

CDialogBitmap* OpenHandbookScreen(CWnd* pParent, const std::string& strTitle, int nBackground, int bFromDive) {
    return new CDlgHandbook(pParent, strTitle, nBackground, bFromDive);
}

CDialogBitmap* OpenCollectionScreen(CWnd* pParent, int bFromHighScores) {
    return new CDlgCollection(pParent, bFromHighScores);
}

CDialogBitmap* OpenHighScoreMenu(CWnd* pParent) { return new CDlgHighScoreMenu(pParent); }

CDialogBitmap* OpenKeyboardScreen(CWnd* pParent) { return new CDlgKeyboard(pParent); }
