// The diver selection: the divers in a combo, the four equipment colours in combos, the chosen
// diver shown in the 3-D preview, "New Diver", "Delete Diver" (with a question) and "OK",
// which makes the shown diver current with the chosen equipment and ends with 1. With no diver
// at all it opens the new-diver screen at once, without "Cancel".
#pragma once

#include "menu/DialogBitmap.h"

#include <string>

class CDlgSelectDiver : public CDialogBitmap {
public:
    static constexpr int kTemplate = 121;
    static constexpr int kPreview = 1020;
    static constexpr int kDivers = 1022;
    static constexpr int kMask = 1044;
    static constexpr int kSnorkel = 1070;
    static constexpr int kSuit = 1009;
    static constexpr int kFins = 1027;
    static constexpr int kNewDiver = 1048;
    static constexpr int kDeleteDiver = 1014;

    explicit CDlgSelectDiver(CWnd* pParent);
    ~CDlgSelectDiver() override;

    void FillDiverList();
    void UpdatePreview();
    void ShowDiver(int nIndex);
    void OnOK() override;
    void OnChildClosed() override;
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    std::string m_strDiver;
    int m_nDeleteIndex = 0;
    // The diver model the preview shows (".\f_lngtextures000" or ".\m_lngtextures000").
    std::string m_strPreviewModel;
    bool m_bPreviewPlaced = false;

private:
    std::string DiverAt(int nIndex) const;
    int Selection(int nCombo) const;
    void OnNewDiver();
    void OnDeleteDiver();
    void KeepPreviewOutOfReach();
};
