// The key-binding screen: every row of the dive action table with its key. Clicking a row
// waits for a key; the key pressed is bound to that row and taken from any other row. Only
// "&OK" keeps the changes ("&Back" and "&Main" reload the saved bindings); the bindings are
// saved to the diver's "controls.bin" when the screen goes.
#pragma once

#include "menu/screens/DlgOptionsBase.h"

#include <string>

class CDlgKeyboard : public CDlgOptionsBase {
public:
    static constexpr int kTemplate = 111;
    static constexpr int kReset = 1044;
    static constexpr int kFirstRadio = 2000;
    static constexpr int kFirstKeyText = 1000;

    explicit CDlgKeyboard(CWnd* pParent);
    ~CDlgKeyboard() override;

    void OnOK() override;
    void OnChildClosed() override;
    void Revert() override;
    void NavigateByKey(int vk, CWnd* pFocusCtrl, LRESULT focusCode) override;

    int GetSelected() const { return m_nSelected; }
    // The text shown for a key code: its name, or the character with that code upper-cased.
    static std::string KeyName(int nKey);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnChar(UINT key, UINT repeat, UINT flags) override;
    void BuildRows();
    void ShowKey(int nRow);
    void ShowKeys(int nRow);
    void SetBackdrop(int nRow, BOOL bDark);

    int m_nSelected = -1;
    bool m_bKeyTaken = false; // a key was bound this frame: it does not also move the focus
};
