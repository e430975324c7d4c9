#include "menu/controls/CtrlButton.h"

#include "device/DirectSound.h"
#include "menu/MenuGlobal.h"

namespace {

int soundIndex(const char* name, int volume, int& slot, bool& loaded) {
    if (!loaded) {
        loaded = true;
        slot = GlobalPtr<CDirectSound>::Exists() ? GlobalPtr<CDirectSound>::Get()->Load(name, volume) : -1;
    }
    return slot;
}

CCtrlButton::SoundHook g_soundHook = nullptr;

void play(const char* name, int index) {
    if (g_soundHook) g_soundHook(name);
    if (index >= 0 && GlobalPtr<CDirectSound>::Exists()) GlobalPtr<CDirectSound>::Get()->Play(index);
}

int g_nRollover = -1, g_nClick = -1;
bool g_bRolloverLoaded = false, g_bClickLoaded = false;

} // namespace

void CCtrlButton::PlayRollover() {
    play("rollover", soundIndex("sounds\\rollover1.wav", 90, g_nRollover, g_bRolloverLoaded));
}
void CCtrlButton::PlayClick() { play("click", soundIndex("sounds\\click.wav", 95, g_nClick, g_bClickLoaded)); }

void CCtrlButton::SetSoundHook(SoundHook hook) {
    g_soundHook = hook;
    g_bRolloverLoaded = g_bClickLoaded = false;
    g_nRollover = g_nClick = -1;
}

LRESULT CCtrlButton::SetCheck(WPARAM wParam) {
    m_nState = (m_nState & ~3) | static_cast<int>(wParam & 3);
    return DefWindowProc(BM_SETCHECK, wParam, 0);
}

LRESULT CCtrlButton::Click() {
    if (CWnd* parent = GetParent())
        ::PostMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID() & 0xFFFF), reinterpret_cast<LPARAM>(this));
    PlayClick();
    return 1;
}

void CCtrlButton::Attach(int nID, CWnd* pDlg) {
    CCtrlBase::Attach(nID, pDlg);
    m_nDrawFlags |= ButtonDrawFlags(GetStyle());
}

void CCtrlButton::Draw(int left, int top, int right, int bottom, CSurface* pSurface, int) {
    CCtrlBase::Draw(left, top, right, bottom, pSurface, m_nState);
}

void CCtrlButton::OnMouseMove(UINT flags, CPoint point) {
    CCtrlBase::OnMouseMove(flags, point);
    RECT rc;
    GetClientRect(&rc);
    if (!CRect(rc).PtInRect(point)) {
        if (GlobalPtr<CMenuGlobal>::Get()->GetCaptureWindow() == this) DropCapture();
        return;
    }
    const bool held = GlobalPtr<CMenuGlobal>::Get()->GetCaptureWindow() == this;
    GrabCapture();
    if (held) return;
    PlayRollover();
    TakeFocus();
}

void CCtrlButton::OnLButtonDown(UINT flags, CPoint point) {
    CCtrlBase::OnLButtonDown(flags, point);
    m_nState |= kDrawPressed;
    Click();
}

void CCtrlButton::OnLButtonUp(UINT flags, CPoint point) {
    CCtrlBase::OnLButtonUp(flags, point);
    m_nState &= ~kDrawPressed;
}

void CCtrlButton::OnSetFocus(CWnd* oldFocus) {
    CCtrlBase::OnSetFocus(oldFocus);
    m_nState |= kDrawHighlight;
}

void CCtrlButton::OnKillFocus(CWnd* newFocus) {
    CCtrlBase::OnKillFocus(newFocus);
    m_nState &= ~kDrawHighlight;
}

void CCtrlButton::OnChar(UINT key, UINT, UINT) {
    if (key == VK_RETURN) Click();
}

LRESULT CCtrlButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsMenuDispatched(this, message, wParam, lParam)) {
        if (message == BM_SETCHECK) return SetCheck(wParam);
        if (message == BM_CLICK) return Click();
    }
    return CCtrlBase::WindowProc(message, wParam, lParam);
}
