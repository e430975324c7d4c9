#include "menu/screens/DlgNewDiver.h"

#include "files/saved/Profile.h"
#include "menu/controls/CtrlRadio.h"
#include "menu/screens/DlgMessageBox.h"

#include <strings.h>

CDlgNewDiver::CDlgNewDiver(CWnd* pParent, int bCancel) : CDialogBitmap(kTemplate, pParent), m_bCancel(bCancel != 0) {
    for (int id : {kFemale, kMale, kEasy, kMedium, kHard})
        if (auto* radio = dynamic_cast<CCtrlRadio*>(GetControl(id))) radio->m_bNotify = TRUE;
    if (!m_bCancel)
        if (CCtrlBase* cancel = GetControl(IDCANCEL)) RemoveControl(cancel);
    // The fields show the members now, so that what is typed in the first frame is kept.
    UpdateData(FALSE);
    m_bFirstDraw = FALSE;
}

CDlgNewDiver::~CDlgNewDiver() = default;

void CDlgNewDiver::DoDataExchange(CDataExchange* dx) {
    DDX_Radio(dx, kEasy, m_nDifficulty);
    DDX_Text(dx, kName, m_strName);
    DDX_Radio(dx, kFemale, m_nSex);
}

void CDlgNewDiver::OnOK() {
    UpdateData(TRUE);
    if (m_nDifficulty < 0) m_nDifficulty = 0;
    if (m_nSex < 0) m_nSex = 0;
    if (m_strName.empty()) {
        new CDlgMessageBox(this, "Please enter a name");
        return;
    }
    std::vector<std::string> divers;
    ListDivers(divers);
    for (const std::string& d : divers)
        if (strcasecmp(d.c_str(), m_strName.c_str()) == 0) {
            new CDlgMessageBox(this, "Diver already exists");
            return;
        }
    // A name the profile store refuses (too long) must not end the screen with no diver made.
    if (!CreateDiver(m_strName, m_nSex, 2 - m_nDifficulty)) {
        new CDlgMessageBox(this, "Please enter a shorter name");
        return;
    }
    EndDialog(IDOK);
}

// Escape does nothing when the game has no diver yet.
void CDlgNewDiver::OnCancel() {
    if (m_bCancel) EndDialog(IDCANCEL);
}

void CDlgNewDiver::OnChildClosed() {
    delete m_pChild;
    m_pChild = nullptr;
}
