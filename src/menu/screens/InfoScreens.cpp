#include "menu/screens/InfoScreens.h"

#include "menu/DialogBitmap.h"
#include "menu/screens/DlgCollection.h"
#include "menu/screens/DlgHandbook.h"
#include "menu/screens/DlgHighScores.h"
#include "menu/screens/DlgVideo.h"

namespace {

// Until the key-binding screen is built: its template with its buttons, "&Main" ending it
// with 1043, "&OK" with 1 and "&Back" with 2 as every screen does.
class CDlgStandIn : public CDialogBitmap {
public:
    CDlgStandIn(int nTemplateId, CWnd* pParent, int nEndingId) : CDialogBitmap(nTemplateId, pParent) {
        MapCommand(static_cast<UINT>(nEndingId), [this, nEndingId] { EndDialog(nEndingId); });
    }
    ~CDlgStandIn() override = default;
};

} // namespace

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

CDialogBitmap* OpenKeyboardScreen(CWnd* pParent) { return new CDlgStandIn(111, pParent, 1043); }
