/*
 * Owns the device services and drives one frame through them. The constructor makes the services,
 * Init builds the primary chain and the 3-D device on them, and Tick then polls input, calls the
 * installed frame function and flips. The fades and overlays draw through the 3-D device, so they
 * need Init to have run.
 */
#include "app/GlobalInfo.h"

#include "device/Direct3DIM.h"
#include "device/DirectDraw.h"
#include "device/DirectInput.h"
#include "device/DirectSound.h"
#include "device/Music.h"
#include "device/Surface.h"
#include "platform/window/Window.h"

int CGlobalInfo::s_nTickGuard = 0;

CGlobalInfo::CGlobalInfo() {
    GlobalPtr<CGlobalInfo>::Register(this);
    m_pDirectDraw = new CDirectDraw();
    m_pSound = new CDirectSound();
    m_pMusic = new CMusic();
    m_pInput = new CDirectInput();
}

CGlobalInfo::~CGlobalInfo() {
    // Unregistered first, then the 3-D device and the chain go before the services, which are
    // deleted in the reverse of their creation.
    GlobalPtr<CGlobalInfo>::Unregister(this);
    delete m_p3DDevice;
    m_p3DDevice = nullptr;
    delete m_pPrimary;
    m_pPrimary = nullptr;
    delete m_pInput;
    m_pInput = nullptr;
    delete m_pMusic;
    m_pMusic = nullptr;
    delete m_pSound;
    m_pSound = nullptr;
    delete m_pDirectDraw;
    m_pDirectDraw = nullptr;
}

int CGlobalInfo::Init(CWnd* window) {
    if (m_pPrimary) {
        delete m_p3DDevice; // the device renders into the chain that goes now
        m_p3DDevice = nullptr;
        delete m_pPrimary;
        m_pPrimary = nullptr;
    }
    m_pDirectDraw->SetMode(window, 640, 480, 16);
    auto* primary = new CD3DSurface();
    m_pPrimary = primary;

    platform::gfx::Caps caps{};
    DWORD total = 0, free = 0;
    m_pDirectDraw->GetDD4()->GetAvailableVidMem(&caps, &total, &free);
    // The comparison is strict: a display reporting exactly 8388608 bytes gets one back buffer,
    // one byte more gets two.
    int backBuffers = total > kTwoBackBuffersAbove ? 2 : 1;
    m_pPrimary->CreatePrimary(backBuffers);

    m_pPrimary->Fill(0);
    m_pPrimary->Flip();
    m_pPrimary->CopyFrontToBack(1);

    m_p3DDevice = new CDirect3DIM(*primary);

    m_pSound->Init(window);
    m_pMusic->Init();
    return 1;
}

int CGlobalInfo::Tick() {
    // A tick started from inside the frame function returns 1 here, without a second poll or flip.
    if (s_nTickGuard) return s_nTickGuard;
    s_nTickGuard = 1;
    m_pInput->Poll();
    if (m_pfnFrame) m_pfnFrame();
    int result = m_pPrimary ? static_cast<int>(m_pPrimary->Flip()) : 0;
    s_nTickGuard = 0;
    return result;
}

void CGlobalInfo::FadeToBlack() {
    // The back buffer takes over the visible picture first, so the fade starts from what is on the
    // screen.
    m_pPrimary->CopyFrontToBack(1);
    for (int i = 0; i < 20; ++i) {
        GlobalPtr<CDirect3DIM>::Get()->Darken(0, 0, 640, 480, 0.1f);
        m_pPrimary->Flip();
    }
    m_pPrimary->Fill(0);
    m_pPrimary->Flip();
    m_pPrimary->CopyFrontToBack(1);
}

void CGlobalInfo::DrawOverlay(float alpha, int flip, int x, int y, int width, int height) {
    // The sign picks the effect: 0.5 darkens by 0.5, -0.3 lightens by 0.3, and 0 goes to Darken.
    if (alpha >= 0)
        GlobalPtr<CDirect3DIM>::Get()->Darken(x, y, x + width, y + height, alpha);
    else
        GlobalPtr<CDirect3DIM>::Get()->Lighten(x, y, x + width, y + height, -alpha);
    if (flip) {
        m_pPrimary->Flip();
        m_pPrimary->CopyFrontToBack(1);
    }
}
