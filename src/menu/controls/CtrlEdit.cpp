/*
 * Edits a line of text at its end. Attach starts the blink timer and registers the field as a key
 * listener; OnChar changes a copy of the text and stores it, while each timer tick flips the caret
 * that GetDrawText appends without touching the stored text.
 */
#include "menu/controls/CtrlEdit.h"

#include "device/DirectInput.h"
#include "menu/MenuGlobal.h"

#include <cctype>

std::string CCtrlEdit::GetDrawText() const { return m_bCaretOn ? m_strText + "_" : m_strText; }

void CCtrlEdit::Attach(int nID, CWnd* pDlg) {
    CCtrlBase::Attach(nID, pDlg);
    SetTimer(1, GetCaretBlinkTime());
    GlobalPtr<CMenuGlobal>::Get()->AddKeyListener(this);
}

void CCtrlEdit::OnTimer(UINT_PTR) { m_bCaretOn = !m_bCaretOn; }

void CCtrlEdit::OnLButtonDown(UINT flags, CPoint point) {
    CCtrlBase::OnLButtonDown(flags, point);
    TakeFocus();
}

void CCtrlEdit::OnChar(UINT key, UINT, UINT) {
    const size_t before = m_strText.size();
    std::string text = m_strText;
    if ((key == VK_BACK || key == VK_LEFT) && !text.empty()) {
        text.pop_back();
    } else if (key != VK_BACK && key != VK_LEFT && key < 0x100) {
        const int c = static_cast<int>(key);
        // The bound of 0x100 above keeps the code within what isalnum accepts.
        if (std::isalnum(c) || c == ' ') {
            const bool upper = GlobalPtr<CDirectInput>::Get()->IsUpperCase() != FALSE;
            text.push_back(static_cast<char>(upper ? c : std::tolower(c)));
        }
    }
    // An accepted key changes the length by one, so an equal length means there is nothing to
    // store.
    if (text.size() == before) return;
    SetWindowText(text); // stores the window text (and a trimmed copy)
    m_strText = text;    // the field keeps what was typed, blanks included
}

void CCtrlEdit::Draw(int left, int top, int right, int bottom, CSurface* pSurface, int nState) {
    DarkenRect(RECT{left, top, right, bottom});
    CCtrlBase::Draw(left, top, right, bottom, pSurface, nState);
}
