// The video screen: plays a list of clips one after another with captions typed out above and
// below the picture, a click for each typed character. A click or a released key ends a
// clip; the screen ends with 0 after the last one that plays.
#pragma once

#include "menu/DialogBitmap.h"

#include <string>
#include <vector>

class CCtrlAVI;
class CCtrlBase;

class CDlgVideo : public CDialogBitmap {
public:
    static constexpr int kTemplate = 123;
    static constexpr int kVideo = 1078;
    static constexpr int kTopText = 1000;
    static constexpr int kBottomText = 1005;
    static constexpr UINT_PTR kCaptionTimer = 133;

    struct textInfo {
        std::string strTop;
        std::string strBottom;
        int nStart = 0;    // seconds from the clip's start
        int nDuration = 0; // seconds
    };

    CDlgVideo(CWnd* pParent, const std::vector<std::string>& clips);
    ~CDlgVideo() override;

    void DrawBackground(CSurface* pSurface) override;

    // The captions of a clip's caption file (the clip's name ending in "txt"), in file order.
    static std::vector<textInfo> ReadCaptions(const std::string& strClip);
    // Where a clip of that size is shown on the 640x480 screen.
    static RECT VideoRect(int nWidth, int nHeight);

    int GetClipIndex() const { return m_nClip; }
    const std::vector<textInfo>& GetCaptions() const { return m_captions; }
    CCtrlAVI* GetVideo() const { return m_pVideo; }

protected:
    void NextClip();
    void LoadCaptions(const std::string& strClip);
    void UpdateCaption();
    void OnTimer(UINT_PTR id) override;

    std::vector<std::string> m_clips;
    CCtrlAVI* m_pVideo = nullptr;
    int m_nClip = -1;
    std::vector<textInfo> m_captions;
    int m_nCaption = 0;
    DWORD m_dwClipStart = 0;
    int m_nShownChars = -1;
    CCtrlBase* m_pTopText = nullptr;
    CCtrlBase* m_pBottomText = nullptr;
    bool m_bSilenced = false; // a clip played and the music gave way
};
