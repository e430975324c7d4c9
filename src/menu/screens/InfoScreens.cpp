#include "menu/screens/InfoScreens.h"

#include "menu/DialogBitmap.h"
#include "menu/screens/DlgVideo.h"

#include <initializer_list>

namespace {

// Until the information screens are built: their template with its buttons, each ending the
// screen with its id ("OK" 1, "Cancel"/"Menu" 2 as every screen does).
class CDlgStandIn : public CDialogBitmap {
public:
    CDlgStandIn(int nTemplateId, CWnd* pParent, std::initializer_list<int> endingIds)
        : CDialogBitmap(nTemplateId, pParent) {
        for (int id : endingIds) MapCommand(static_cast<UINT>(id), [this, id] { EndDialog(id); });
    }
    ~CDlgStandIn() override = default;
};

} // namespace

CDialogBitmap* OpenVideoScreen(CWnd* pParent, const std::vector<std::string>& clips) {
    return new CDlgVideo(pParent, clips);
}

CDialogBitmap* OpenHandbookScreen(CWnd* pParent, const std::string&, int, int) {
    return new CDlgStandIn(107, pParent, {});
}

CDialogBitmap* OpenCollectionScreen(CWnd* pParent, int) { return new CDlgStandIn(103, pParent, {1004, 1051}); }

CDialogBitmap* OpenHighScoreMenu(CWnd* pParent) { return new CDlgStandIn(109, pParent, {}); }

CDialogBitmap* OpenKeyboardScreen(CWnd* pParent) { return new CDlgStandIn(111, pParent, {1043, 1003}); }
