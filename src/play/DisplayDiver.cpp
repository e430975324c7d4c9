/*
 * Draws each frame of the dive onto the surface it is given. A running frame renders the 3-D view,
 * updates the gauges inside the off-screen panel picture, picks the message, adds the first-person
 * pictures or the blackout notice, and puts the panel, the top bar and the message text on top.
 * Gauges are repainted only when their reading differs from the one recorded in s_shown, so that
 * record and the panel picture must change together. A paused frame skips all this and pulses a
 * text over a picture darkened once. Start must run before a second blackout notice can begin.
 */
#include "play/DisplayDiver.h"

#include "app/GameState.h"
#include "device/Direct3DIM.h"
#include "play/DiveLink.h"
#include "play/Pictures.h"
#include "scene/RenderEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

CDisplayDiver::shown CDisplayDiver::s_shown;

namespace {

constexpr UINT kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

// The whole screen darkened (alpha 0 to 1), not shown yet.
void DarkenScreen(float alpha) { GlobalPtr<CDirect3DIM>::Get()->Darken(0, 0, 640, 480, alpha); }

} // namespace

CDisplayDiver::CDisplayDiver() {
    using play::LoadPicture;
    LoadPicture(m_panel, 130, 639, 98);
    // The same picture as m_panel, but never drawn on: DrawGauges copies from it to wipe old text
    // and warnings.
    LoadPicture(m_panelClean, 130, 639, 98);
    LoadPicture(m_exertionStrip, 137, 774, 98);
    LoadPicture(m_oxygenStrip, 138, 378, 98);
    LoadPicture(m_clockWarning, 13083, 128, 98);
    LoadPicture(m_depthWarning, 139, 128, 98);
    LoadPicture(m_compassWarning, 140, 128, 98);
    LoadPicture(m_gunPicture, 13084, 248, 199);
    // Magenta is the colour key of the gun and the crosshairs, which are laid over the view.
    m_gunPicture.SetColorKey(RGB(255, 0, 255));
    const int crosshairIds[3] = {145, 131, 132};
    for (int i = 0; i < 3; ++i) {
        LoadPicture(m_crosshairs[i], crosshairIds[i], 16, 16);
        m_crosshairs[i].SetColorKey(RGB(255, 0, 255));
    }
    LoadPicture(m_topBar, 13085, 640, 25);
    play::LoadInfoFont(m_font, 0);
    // The freshly loaded panel shows no readings. The -1 values match no real reading, so the
    // first DrawGauges paints every gauge.
    s_shown = shown{};
}

void CDisplayDiver::Start(CSurface* pSurface) {
    m_nNotice = -1;
    m_message.ShowDiveStart(play::LoadString(250 + static_cast<unsigned>(g_nLocation)));
    CSurface loading;
    play::LoadPicture(loading, 143, 640, 480);
    pSurface->BltFast(&loading, loading.GetRect(), 0, 0);
    pSurface->Flip();
    pSurface->CopyFrontToBack(1);
}

void CDisplayDiver::StartBlackoutNotice() {
    // A finished notice stays at 0 and also blocks a new one; only Start sets it back to -1.
    if (m_nNotice >= 0) return;
    m_nNotice = kNoticeFrames;
    DiveLevel()->SetViewMode(1);
}

void CDisplayDiver::Resume() {
    // Makes the next paused frame count as the first, so DrawPaused prepares its background again.
    m_nPauseFrames = 0;
    m_bRedrawPaused = true;
}

// The clock warns for one second in every ten, and steadily below 0.35 oxygen. At depth 31 with
// oxygen 0.5 and 47 seconds only the depth warns; at depth 36 all three do. The surface test comes
// last so that it overrides the others, even with little oxygen.
void CDisplayDiver::Warnings(int nDepth, float fOxygen, int nSeconds, int& bClock, int& bDepth, int& bCompass) {
    bClock = (nSeconds % 10 == 0 && nSeconds != 0) || fOxygen < 0.35f;
    bDepth = nDepth > 30;
    bCompass = 0;
    if (nDepth > 35 || fOxygen < 0.2f) bClock = bDepth = bCompass = 1;
    if (nDepth < 1) bClock = bDepth = bCompass = 0;
}

void CDisplayDiver::Draw(CSurface* pSurface) {
    if (g_bPaused) {
        DrawPaused(pSurface);
        return;
    }
    m_nPauseFrames = 0;
    m_bRedrawPaused = false;
    RenderView();

    DrawGauges();
    DrawMessageEvents();
    if (g_nViewMode == 2 && DiveDiver()->IsSpearLoaded()) DrawFirstPerson(pSurface);
    if (m_nNotice >= 0) DrawNotice(pSurface);

    // The bars follow the gauges because those only change m_panel. They also cover the lower part
    // of the gun picture and stay bright over the notice's darkening.
    DrawBars(pSurface);
    const std::string text = m_message.GetText();
    if (!text.empty()) pSurface->DrawText(text, RECT{215, 6, 532, 20}, kCentred, RGB(0, 0, 0), nullptr);
}

void CDisplayDiver::DrawPaused(CSurface* pSurface) {
    // Done once per pause: darkening every frame would turn the picture black. After the flip the
    // darkened picture is copied back, so the later frames draw their text on the same background.
    if (m_nPauseFrames == 0) {
        if (m_bRedrawPaused) {
            RenderView();
            // The gauges need no update here, since m_panel still holds the readings last drawn.
            DrawBars(pSurface);
        } else {
            pSurface->CopyFrontToBack(1);
        }
        m_bRedrawPaused = false;
        m_nPauseFrames = 1;
        DarkenScreen(0.5f);
        pSurface->Flip();
        pSurface->CopyFrontToBack(1);
    }
    const int t = m_nPauseFrames++;
    // Runs between 0.5 and 1, so the text never goes dark: the colour swings from (124, 82, 3) to
    // nearly (249, 164, 6), one pulse taking about 38 frames.
    const double k = (std::fabs(std::sin(t / 12.0)) + 1.0) * 0.5;
    const COLORREF colour = RGB(int(k * 249), int(k * 164), int(k * 6));
    pSurface->DrawText(play::LoadString(129), pSurface->GetRect(), kCentred, colour, &m_font);
}

void CDisplayDiver::RenderView() {
    CRenderEngine* engine = GlobalPtr<CRenderEngine>::Get();
    engine->SetViewportRect(m_rcView);
    engine->PrepareModels();
    engine->Render();
}

void CDisplayDiver::DrawBars(CSurface* pSurface) {
    pSurface->BltFast(&m_panel, m_panel.GetRect(), 0, kPanelTop);
    pSurface->BltFast(&m_topBar, m_topBar.GetRect(), 0, 0);
}

void CDisplayDiver::DrawGauges() {
    IDiveDiver* diver = DiveDiver();
    const float x = diver->GetExertion();
    // Rounding up makes 0.2 count as 1, so a depth of 0 means at or above the surface, as Warnings
    // expects.
    const int d = std::max(0, static_cast<int>(std::ceil(diver->GetDepth())));
    const float o = diver->GetOxygen();
    const int s = diver->GetDiveClock() / 1000;
    // The second step handles negative indexes: -1 % 8 is -1, and adding 8 gives 7.
    const int c = ((diver->GetCompassIndex() % 8) + 8) % 8;
    int clockW, depthW, compassW;
    Warnings(d, o, s, clockW, depthW, compassW);

    struct slot {
        int value, warning;
        // References into s_shown, so the loop below updates the shared record directly.
        int& shownValue;
        int& shownWarning;
        int x;
        CSurface* warningPicture;
        RECT textRect;
        std::string text;
    };
    char clockText[16], depthText[16];
    std::snprintf(clockText, sizeof clockText, "%01d:%02d", s / 60, s % 60);
    std::snprintf(depthText, sizeof depthText, "%d", d);
    slot slots[3] = {
        {s, clockW, s_shown.nClock, s_shown.bClockWarning, 1, &m_clockWarning, RECT{28, 30, 110, 72}, clockText},
        {d, depthW, s_shown.nDepth, s_shown.bDepthWarning, 255, &m_depthWarning, RECT{289, 24, 351, 78}, depthText},
        {c, compassW, s_shown.nCompass, s_shown.bCompassWarning, 383, &m_compassWarning, RECT{409, 12, 485, 88},
         play::LoadString(130 + static_cast<unsigned>(c))},
    };
    bool prepared[3] = {};
    for (int i = 0; i < 3; ++i) {
        slot& g = slots[i];
        if (g.value == g.shownValue && g.warning == g.shownWarning) continue;
        g.shownValue = g.value;
        g.shownWarning = g.warning;
        if (g.warning)
            m_panel.BltFast(g.warningPicture, RECT{0, 0, 128, 98}, g.x, 0);
        else
            m_panel.BltFast(&m_panelClean, RECT{g.x, 0, g.x + 128, 98}, g.x, 0);
        prepared[i] = true;
    }

    // Picks one of nine frames, each 86 pixels wide: 0.5 gives 4, copied from x = 344. The clamp
    // keeps 1.0, which would give 9, on the last frame.
    const int exertion = std::clamp(static_cast<int>(x * 9), 0, 8);
    if (exertion != s_shown.nExertion) {
        s_shown.nExertion = exertion;
        m_panel.BltFast(&m_exertionStrip, RECT{86 * exertion, 0, 86 * exertion + 86, 98}, 128, 0);
    }
    // The strip runs from full to empty, hence the reversal: oxygen 1.0 gives frame 0, 0.5 gives
    // frame 4, and 0 gives frame 8 at x = 336.
    const int oxygen = 8 - std::clamp(static_cast<int>(o * 9), 0, 8);
    if (oxygen != s_shown.nOxygen) {
        s_shown.nOxygen = oxygen;
        m_panel.BltFast(&m_oxygenStrip, RECT{42 * oxygen, 0, 42 * oxygen + 42, 98}, 214, 0);
    }

    if (!prepared[0] && !prepared[1] && !prepared[2]) return;
    m_panel.GetDC(); // one context for the three texts
    for (int i : {1, 2, 0})
        if (prepared[i]) m_panel.DrawText(slots[i].text, slots[i].textRect, kCentred, m_textColour, &m_font);
    m_panel.ReleaseDC();
}

void CDisplayDiver::DrawMessageEvents() {
    IDiveDiver* diver = DiveDiver();
    // The first true answer wins and the later questions are not asked. With none true the message
    // stays as it was.
    if (diver->HasCatch())
        m_message.ShowShot();
    else if (diver->CheckFishLost())
        m_message.ShowHurry();
    else if (diver->FishTaken())
        m_message.ShowShark();
    else if (diver->IsSpearLoaded())
        m_message.Reset();
}

void CDisplayDiver::DrawFirstPerson(CSurface* pSurface) {
    const IDiveDiver::target t = DiveDiver()->TargetUnderCrosshair();
    int crosshair = 0;
    if (t.kind == 1) {
        // Runs after DrawMessageEvents, so the fish's details replace the message chosen there.
        m_message.ShowFish(t.name.c_str(), t.fLow, t.fHigh);
        crosshair = 1;
    } else if (t.kind != 0) {
        crosshair = 2;
    }
    pSurface->BltFast(&m_crosshairs[crosshair], RECT{0, 0, 16, 16}, (640 - 16) / 2, 25 + (358 - 16) / 2);
    pSurface->BltFast(&m_gunPicture, m_gunPicture.GetRect(), 640 - 248, 480 - 199);
}

void CDisplayDiver::DrawNotice(CSurface* pSurface) {
    // Stops at 0, which IsNoticeFinished reports, and keeps drawing the full notice. The first
    // frame has 119 left, so shown is 1 and the screen is darkened by 1/120.
    m_nNotice = std::max(0, m_nNotice - 1);
    const int shown = kNoticeFrames - m_nNotice;
    DarkenScreen(static_cast<float>(shown) / kNoticeFrames);
    const std::string text = play::LoadString(900 + static_cast<unsigned>(std::clamp(g_nBlackouts, 0, 2)));
    // One more character appears each frame, up to 120; substr accepts a count beyond the end of
    // the text.
    pSurface->DrawText(text.substr(0, static_cast<size_t>(shown)), m_rcView, kCentred, RGB(0xC0, 0xC0, 0xC0), &m_font);
    CCamera* camera = GlobalPtr<CCamera>::Get();
    // The view was rendered earlier in Draw, so this movement shows from the next frame on.
    camera->MoveToward(-0.1f);
    camera->Orbit(3.0f);
}
