// The saved games of the current diver: a list, the name field (in load mode a plain text that
// shows the chosen entry), "Delete" (with a question), "Cancel" and "OK", which saves or loads
// the named game and ends with 1.
#pragma once

#include "menu/DialogBitmap.h"

#include <string>

class CDlgGameList : public CDialogBitmap {
public:
    static constexpr int kTemplate = 105;
    static constexpr int kList = 1030;
    static constexpr int kLabel = 1026;
    static constexpr int kName = 1025;
    static constexpr int kDelete = 1013;

    // bSave 1: save the current game; 0: load one.
    CDlgGameList(CWnd* pParent, int bSave);
    ~CDlgGameList() override;

    void FillList();
    void OnOK() override;
    void OnChildClosed() override;
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    std::string m_strFile;
    BOOL m_bEmpty = TRUE;
    BOOL m_bSave = FALSE;

private:
    void OnDelete();
    std::string SelectedEntry() const;
};
