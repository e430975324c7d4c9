/*
 * Steps through bitmaps on a timer and copies the current one to the target surface. SetFrames
 * drops the old frames, takes each bitmap from the cache or loads it, then starts the timer; Draw
 * does nothing until there is a frame.
 */
#include "menu/controls/CtrlImageList.h"

#include "device/CacheSurface.h"
#include "device/Surface.h"
#include "menu/MenuGlobal.h"

#include <algorithm>

CCtrlImageList::~CCtrlImageList() { ReleaseFrames(); }

void CCtrlImageList::ReleaseFrames() {
    CCacheSurface* cache = GlobalPtr<CCacheSurface>::Exists() ? GlobalPtr<CCacheSurface>::Get() : nullptr;
    for (auto& f : m_frames) {
        if (f.bCached) {
            // The cached surface is deleted here unless Release gives -1; without a cache the
            // pointer is left alone.
            if (cache && cache->Release(f.pSurface, 1) != -1) delete f.pSurface;
        } else {
            delete f.pSurface;
        }
    }
    m_frames.clear();
    m_nFrames = 0;
    m_nCurrent = 0;
    m_bReady = FALSE;
}

void CCtrlImageList::SetFrames(int nFirstBitmap, int nCount, UINT nIntervalMs) {
    ReleaseFrames();
    // Stopping the old timer first lets an interval of 0 leave the first frame standing still.
    KillTimer(1);
    CCacheSurface* cache = GlobalPtr<CCacheSurface>::Exists() ? GlobalPtr<CCacheSurface>::Get() : nullptr;
    RECT rc;
    GetClientRect(&rc);
    for (int i = 0; i < nCount; ++i) {
        const int id = nFirstBitmap + i;
        frame f;
        f.pSurface = cache ? cache->Find(id) : nullptr;
        f.bCached = f.pSurface != nullptr;
        if (!f.pSurface) {
            f.pSurface = new CSurface();
            LoadMenuBitmap(*f.pSurface, id, std::max<LONG>(1, rc.right), std::max<LONG>(1, rc.bottom), RGB(24, 56, 88));
            if (cache) {
                cache->Add(f.pSurface, id);
                // Once added, the surface must go back through the cache in ReleaseFrames.
                f.bCached = true;
            }
        }
        m_frames.push_back(f);
    }
    m_nFrames = static_cast<int>(m_frames.size());
    m_bReady = m_nFrames > 0;
    if (m_bReady && nIntervalMs) SetTimer(1, nIntervalMs);
}

void CCtrlImageList::OnTimer(UINT_PTR) {
    // Four frames run 0, 1, 2, 3, 0; the check avoids a modulo by zero.
    if (m_nFrames > 0) m_nCurrent = (m_nCurrent + 1) % m_nFrames;
}

void CCtrlImageList::Draw(int left, int top, int right, int bottom, CSurface* pSurface, int) {
    if (!m_bReady || !pSurface || m_nCurrent >= m_nFrames) return;
    CSurface* s = m_frames[static_cast<size_t>(m_nCurrent)].pSurface;
    const SIZE size = s->GetSize();
    // The frame is cut, not scaled: 100 wide in an 80-wide control shows its left 80 columns.
    const int w = std::min<int>(size.cx, right - left), h = std::min<int>(size.cy, bottom - top);
    if (w <= 0 || h <= 0) return;
    pSurface->Blt(s, RECT{0, 0, w, h}, RECT{left, top, left + w, top + h});
}
