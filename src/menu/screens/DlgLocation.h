// The location choice: one radio button per location read from the locations file, with its
// description beside it; the background shows the location under the pointer (or the chosen
// one). Choosing a location sets g_nLocation and ends with 1; "&Back" ends with 1003, "&Main"
// with 2.
#pragma once

#include "menu/DialogBitmap.h"

#include <string>
#include <vector>

class CDlgLocation : public CDialogBitmap {
public:
    static constexpr int kTemplate = 113;
    static constexpr int kTitle = 1075;
    static constexpr int kRadioModel = 1056;
    static constexpr int kTextModel = 1071;
    static constexpr int kFirstRadio = 2000;
    static constexpr int kFirstText = 4000;
    static constexpr UINT_PTR kBackgroundTimer = 1;

    CDlgLocation(CWnd* pParent, const std::string& strFile);
    ~CDlgLocation() override;

    void BuildList();
    int WantedBackground() const;
    void OnOK() override;
    void OnChildClosed() override;

    std::string m_strFile;
    CPrivateFont* m_pTextFont = nullptr;
    CPrivateFont* m_pRadioFont = nullptr;
    std::vector<int> m_backgrounds;
    std::vector<std::string> m_names;
    int m_nShownBackground = kDefaultBackground;

protected:
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;

private:
    std::string m_strTitle;
    std::vector<CPrivateFont*> m_heldFonts; // uses taken from the font map, given back at the end
};
