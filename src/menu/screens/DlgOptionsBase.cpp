/*
 * Gives the options screens their common ways out and combo handling. Cancel and "&Main" call the
 * virtual Revert before ending, so a derived screen only has to undo its own changes there.
 * WindowProc picks out the combo message and leaves the others to CDialogBitmap.
 */
#include "menu/screens/DlgOptionsBase.h"

#include "menu/controls/CtrlCombo.h"
#include "menu/controls/CtrlRadio.h"

#include <string>

CDlgOptionsBase::CDlgOptionsBase(int nTemplateId, CWnd* pParent) : CDialogBitmap(nTemplateId, pParent) {
    for (CCtrlBase* c : m_controls)
        if (auto* radio = dynamic_cast<CCtrlRadio*>(c)) radio->m_bNotify = TRUE;
    MapCommand(kMain, [this] {
        Revert();
        EndDialog(kMain);
    });
}

// Pure virtual in the class, yet the body is required: derived destructors call it.
CDlgOptionsBase::~CDlgOptionsBase() {}

void CDlgOptionsBase::OnCancel() {
    Revert();
    EndDialog(IDCANCEL);
}

void CDlgOptionsBase::OnComboChosen(WPARAM, LPARAM lParam) {
    auto* combo = reinterpret_cast<CWnd*>(lParam);
    // The pointer from the message is only compared until it matches one of this dialog's own
    // controls.
    for (CCtrlBase* c : m_controls) {
        if (c != combo) continue;
        const LRESULT sel = c->SendMessage(CB_GETCURSEL);
        const LRESULT len = sel < 0 ? -1 : c->SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(sel));
        if (len < 0) return;
        // One extra character makes room for the terminating zero, which the resize below cuts off
        // again.
        std::string text(static_cast<size_t>(len) + 1, '\0');
        c->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(len));
        c->SetWindowText(text);
        return;
    }
}

void CDlgOptionsBase::OnChildClosed() {
    if (!m_pChild) return;
    const int result = m_pChild->GetResult();
    delete m_pChild;
    m_pChild = nullptr;
    // Passing the same result on closes nested options screens one after another.
    if (result == kMain) EndDialog(kMain);
}

LRESULT CDlgOptionsBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CCtrlCombo::WM_COMBO_CHOSEN) {
        OnComboChosen(wParam, lParam);
        return 0;
    }
    return CDialogBitmap::WindowProc(message, wParam, lParam);
}
