#include "menu/controls/CtrlAVI.h"

#include "files/MgrFile.h"
#include "menu/MenuGlobal.h"
#include "platform/Clock.h"
#include "platform/video/Video.h"

#include <algorithm>
#include <cstring>

CCtrlAVI::CCtrlAVI() = default;

CCtrlAVI::~CCtrlAVI() {
    m_bPlaying = FALSE;
    m_pClip.reset();
    m_frame.Release();
}

BOOL CCtrlAVI::Play(const std::string& strFile) {
    // Closing the last clip drops the capture, so it comes first: while a clip plays, every
    // click and key of the screen is the clip's.
    Stop();
    TakeFocus();
    GrabCapture();
    try {
        if (OpenClip(strFile) && CreateSample()) {
            m_pClip->Start();
            m_bPlaying = TRUE;
        }
    } catch (...) {
    }
    if (!m_bPlaying) m_pClip.reset();
    return m_bPlaying;
}

bool CCtrlAVI::OpenClip(const std::string& strFile) {
    const std::string path = GlobalPtr<CMgrFile>::Get()->FindFile(strFile);
    if (path.empty()) return false;
    auto clip = std::make_unique<platform::VideoClip>();
    // Pictures come at the clip's own rate, however fast the menu draws.
    clip->SetClock([] { return platform::GetTickCount(); });
    if (!clip->OpenGameFile(path)) return false;
    m_pClip = std::move(clip);
    return true;
}

bool CCtrlAVI::CreateSample() {
    const int w = m_pClip->Width(), h = m_pClip->Height();
    if (w <= 0 || h <= 0) return false;
    const SIZE size = m_frame.GetSize();
    if (m_frame.IsEmpty() || size.cx != w || size.cy != h) {
        m_frame.Release();
        if (m_frame.CreateOffscreen(w, h, 0, 0) != 1 || m_frame.IsEmpty()) return false;
    }
    m_nCopied = -1;
    return true;
}

void CCtrlAVI::StopStream() {
    if (m_pClip) m_pClip->Stop();
}

void CCtrlAVI::Stop() {
    if (CWnd* parent = GetParent()) parent->SetFocus();
    DropCapture();
    m_bPlaying = FALSE;
    try {
        StopStream();
        m_pClip.reset();
    } catch (...) {
    }
}

BOOL CCtrlAVI::IsFinished() const {
    if (!m_bPlaying) return TRUE;
    return !m_pClip || m_pClip->IsStopped();
}

SIZE CCtrlAVI::GetVideoSize() const { return m_bPlaying ? m_frame.GetSize() : SIZE{0, 0}; }

void CCtrlAVI::Draw(int left, int top, int right, int bottom, CSurface* pSurface, int) {
    if (!m_bPlaying || !m_pClip) return;
    if (!m_pClip->Update()) StopStream();
    const platform::VideoFrame& picture = m_pClip->Frame();
    platform::gfx::Surface* target = m_frame.GetFront();
    if (target && m_pClip->FramesShown() != m_nCopied && !picture.pixels.empty()) {
        const int w = std::min(picture.width, target->Width());
        const int h = std::min(picture.height, target->Height());
        for (int y = 0; y < h; ++y)
            std::memcpy(target->Pixels() + static_cast<size_t>(y) * target->PitchPixels(),
                        picture.pixels.data() + static_cast<size_t>(y) * picture.pitch, static_cast<size_t>(w) * 2);
        m_nCopied = m_pClip->FramesShown();
    }
    if (pSurface) pSurface->Blt(&m_frame, m_frame.GetRect(), RECT{left, top, right, bottom});
}

void CCtrlAVI::OnLButtonDown(UINT, CPoint) { StopStream(); }

void CCtrlAVI::OnKeyUp(UINT, UINT, UINT) { StopStream(); }

void CCtrlAVI::OnNcDestroy() {
    Stop();
    CCtrlBase::OnNcDestroy();
}
