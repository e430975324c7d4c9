// The diver handbook: one page per fish of a page list (a title's ".hbk" file), with the fish's
// description and its model turning in the 3-D view; "&<" and "&>" page round. Opened from a
// dive, it shows over the frozen dive picture and offers no way back but "&OK".
#pragma once

#include "menu/DialogBitmap.h"

#include <string>
#include <vector>

class CDlgHandbook : public CDialogBitmap {
public:
    static constexpr int kTemplate = 107;
    static constexpr int kTitle = 1042;
    static constexpr int kView = 1028;
    static constexpr int kText = 1015;
    static constexpr int kPrevious = 1050;
    static constexpr int kNext = 1054;

    // The fish of "menuData\fish.hbk", read once on first use and kept for the run.
    struct fishDatabase {
        std::vector<std::string> names;
        std::vector<std::string> descriptions;
    };

    CDlgHandbook(CWnd* pParent, const std::string& strTitle, int nBackground, int bFromDive);
    ~CDlgHandbook() override;

    static fishDatabase& Database();
    // The database indexes of the fish a page list names, in its order.
    static std::vector<int> ReadPageList(const std::string& strTitle);

    const std::vector<int>& GetPages() const { return m_pages; }
    int GetPage() const { return m_nPage; }

protected:
    void ShowPage();
    void Turn(int nStep);

    std::vector<int> m_pages;
    int m_nPage = 0;
    int m_bFromDive = 0;
    bool m_bViewPlaced = false;
};
