// The dive's picture: the 3-D view between the top bar and the gauge panel, the gauges with
// their warnings, the crosshair and the gun in the first-person view, the message line, the
// pulsing "Paused" and the shallow-water blackout notice.
#pragma once

#include "device/DisplayText.h"
#include "device/Surface.h"
#include "platform/gfx/Gdi.h"
#include "platform/WinTypes.h"

#include <string>

class CDisplayDiver {
public:
    CDisplayDiver();
    virtual ~CDisplayDiver() = default;
    CDisplayDiver(const CDisplayDiver&) = delete;
    CDisplayDiver& operator=(const CDisplayDiver&) = delete;

    // A (re)start of the dive: the start message and the loading picture.
    void Start(CSurface* pSurface);
    void Draw(CSurface* pSurface);
    void StartBlackoutNotice();
    // The dive comes back from a menu: what is on the screen is the menu's, so a paused dive
    // draws its own picture again before darkening it.
    void Resume();
    bool IsNoticeFinished() const { return m_nNotice == 0; }

    // What the panel shows, shared by every display so a restart redraws only what changed.
    struct shown {
        int nClock = -1, nDepth = -1, nCompass = -1, nExertion = -1, nOxygen = -1;
        int bClockWarning = 0, bDepthWarning = 0, bCompassWarning = 0;
    };
    static shown s_shown;
    // The three warnings for a depth (whole units, rounded up), oxygen and clock seconds.
    static void Warnings(int nDepth, float fOxygen, int nSeconds, int& bClock, int& bDepth, int& bCompass);

    CSurface m_panel;
    CSurface m_panelClean;
    CSurface m_exertionStrip;
    CSurface m_oxygenStrip;
    CSurface m_clockWarning;
    CSurface m_depthWarning;
    CSurface m_compassWarning;
    CSurface m_gunPicture;
    CSurface m_crosshairs[3];
    CSurface m_topBar;
    CDisplayText m_message;
    CFont m_font;
    COLORREF m_textColour = 0x00202020;
    RECT m_rcView{0, 25, 640, 383};
    int m_nNotice = -1;
    int m_nPauseFrames = 0;
    bool m_bRedrawPaused = false;

    static constexpr int kNoticeFrames = 120;
    static constexpr int kPanelTop = 382;

private:
    void DrawPaused(CSurface* pSurface);
    void RenderView();
    void DrawBars(CSurface* pSurface); // the panel and the top bar
    void DrawGauges();
    void DrawMessageEvents();
    void DrawFirstPerson(CSurface* pSurface);
    void DrawNotice(CSurface* pSurface);
};
