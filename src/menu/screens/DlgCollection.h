// The fish collection: a picture of the six locations, each with its three target fish and
// what the diver achieved (points, or a weight range for a landed fish not yet weighed). From
// a dive it offers "Back to Dive" and, once a target was landed here, "Pier".
#pragma once

#include "device/Surface.h"
#include "menu/DialogBitmap.h"

#include <string>

class CDlgCollection : public CDialogBitmap {
public:
    static constexpr int kTemplate = 103;
    static constexpr int kBackToDive = 1004;
    static constexpr int kPier = 1051;
    static constexpr int kSave = 1059;
    static constexpr int kLocationMark = 1082;
    static constexpr int kPicture = 13060;
    static constexpr int kTiles = 13081;
    static constexpr int kCellWidth = 160;
    static constexpr int kCellHeight = 76;

    CDlgCollection(CWnd* pParent, int bFromHighScores);
    ~CDlgCollection() override;

    void OnChildClosed() override;
    const CSurface& GetPicture() const { return m_picture; }

    // The weight range shown for a landed fish of w pounds not yet weighed: low below high.
    static void EstimateRange(int w, int& low, int& high);
    // The cell of location i (row) and column c on the picture.
    static RECT CellRect(int i, int c);

protected:
    void ShowPicture();

    CSurface m_picture;
};
