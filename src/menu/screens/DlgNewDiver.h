// The new-diver screen: a name, female or male, and the skill (Easy, Medium, Hard). "OK"
// creates the diver and ends with 1; a missing or taken name (letter case ignored) is answered
// with a message box.
#pragma once

#include "menu/DialogBitmap.h"

#include <string>

class CDlgNewDiver : public CDialogBitmap {
public:
    static constexpr int kTemplate = 116;
    static constexpr int kName = 1021;
    static constexpr int kFemale = 1065;
    static constexpr int kMale = 1066;
    static constexpr int kEasy = 1017;
    static constexpr int kMedium = 1018;
    static constexpr int kHard = 1019;

    // bCancel 0 removes "Cancel" (the game has no diver yet).
    CDlgNewDiver(CWnd* pParent, int bCancel);
    ~CDlgNewDiver() override;

    void OnOK() override;
    void OnCancel() override;
    void OnChildClosed() override;
    void DoDataExchange(CDataExchange* dx) override;

    std::string m_strName;
    int m_nDifficulty = 0; // 0 Easy, 1 Medium, 2 Hard
    int m_nSex = 0;        // 0 female, 1 male
    bool m_bCancel = true;
};
