/*
 * Runs the menus frame by frame, keeping the stack of open screens, the focus, the capture, the
 * fonts and the pointer. DoFrame takes one key and the mouse from CDirectInput, sends them to the
 * focus, the listeners and the control under the pointer, then draws background, controls and
 * pointer in that order. Screens enter by Activate and leave by OnDialogDestroyed, which brings
 * back the one below; both renew m_wndList, the list that hit tests and drawing use. Handlers can
 * close windows in mid-frame, so the loops copy entries and check sizes again.
 */
#include "menu/MenuGlobal.h"

#include "device/CacheFont.h"
#include "device/DirectInput.h"
#include "device/ImageFiles.h"
#include "device/PrivateFont.h"
#include "device/Surface.h"
#include "menu/CtrlBase.h"
#include "menu/DialogBitmap.h"
#include "menu/MenuSettings.h"
#include "platform/Clock.h"
#include "platform/fs/AtomicFile.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <set>

namespace {

constexpr size_t kMaxSettingsBytes = 1 << 20;

// Removes just the most recent entry for h; an older duplicate stays. The loop tests before it
// decrements, so an empty container and index 0 need no special case.
template <class V> void removeLast(V& v, HWND h) {
    for (size_t i = v.size(); i-- > 0;)
        if (v[i] == h) {
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

std::string bitmapName(int id) {
    std::string name = platform::res::Resources().BitmapFile(id);
    return name.empty() ? GetImageFileName(id, 0) : name;
}

bool isInput(UINT message, UINT first, UINT last) { return message >= first && message <= last; }

// A plain pointer for when the pointer bitmaps are missing: a white arrow with a dark rim on
// the colour key.
void drawFallbackArrow(CSurface& s, int w, int h) {
    s.Fill(RGB(255, 0, 255));
    const int size = std::min(w, h) * 3 / 4;
    for (int y = 0; y < size; ++y) {
        const int width = y * 2 / 3 + 1;
        for (int x = 0; x < width && x < size; ++x) {
            const bool rim = x == 0 || x == width - 1 || y == size - 1;
            s.FillRect(RECT{x, y, x + 1, y + 1}, rim ? RGB(16, 16, 16) : RGB(255, 255, 255));
        }
    }
}

} // namespace

// Leaves the surface drawable either way: with the bitmap and true, or with a plain fill of the
// fallback size and false. A failed load arrives as a thrown int; other exceptions pass on to the
// caller. A missing id is reported once per run, and not at all by calls with bReport false.
bool LoadMenuBitmap(CSurface& surface, int nBitmapId, int nFallbackWidth, int nFallbackHeight,
                    COLORREF fallbackColor, bool bReport) {
    try {
        surface.LoadBitmap(nBitmapId, 1);
        return true;
    } catch (int) {
        static std::set<int> reported;
        if (bReport && reported.insert(nBitmapId).second)
            std::fprintf(stderr, "marrowfin: menu bitmap %d (%s) is missing; drawing a plain fill instead\n",
                         nBitmapId, bitmapName(nBitmapId).c_str());
        surface.CreateOffscreen(nFallbackWidth, nFallbackHeight, 0, 1);
        surface.Fill(fallbackColor);
        return false;
    }
}

// ---- pointer ----

CCursor::CCursor(int nFirstBitmap, int nFrames, COLORREF colorKey) : m_sheet(std::make_unique<CSurface>()) {
    m_dwStartTick = platform::GetTickCount();
    if (CSurface* primary = CSurface::GetPrimaryChain()) m_rcScreen = primary->GetRect();
    m_ptPos = GlobalPtr<CDirectInput>::Get()->GetPointer();
    m_nFrames = std::max(1, nFrames);
    // The frames are laid out in a near-square grid: 24 frames give 4 rows, as 5 * 5 is more than
    // 24, and (24 + 3) / 4 = 6 columns. Rounding the columns up leaves room for every frame.
    int rows = static_cast<int>(std::sqrt(static_cast<double>(m_nFrames)));
    while ((rows + 1) * (rows + 1) <= m_nFrames) ++rows; // guard the square root's rounding
    rows = std::max(1, rows);
    m_nColumns = (m_nFrames + rows - 1) / rows;

    CSurface frame;
    // The first frame sets the cell size for the whole sheet. If it is missing, the arrow goes
    // into every frame's cell and the other bitmaps are not tried.
    bool loaded = LoadMenuBitmap(frame, nFirstBitmap, 32, 32, colorKey);
    if (!loaded) drawFallbackArrow(frame, 32, 32);
    const SIZE size = frame.GetSize();
    m_nFrameWidth = size.cx;
    m_nFrameHeight = size.cy;
    m_sheet->CreateOffscreen(m_nColumns * m_nFrameWidth, rows * m_nFrameHeight, 0, 1);
    m_sheet->Fill(colorKey);
    int id = nFirstBitmap;
    int missing = 0;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < m_nColumns; ++col, ++id) {
            if (id - nFirstBitmap >= m_nFrames) break;
            if (id != nFirstBitmap && loaded) {
                // The frames after the first: a missing one repeats the first.
                CSurface next;
                if (!LoadMenuBitmap(next, id, m_nFrameWidth, m_nFrameHeight, colorKey, false)) {
                    ++missing;
                    m_sheet->BltFast(&frame, frame.GetRect(), col * m_nFrameWidth, row * m_nFrameHeight);
                    continue;
                }
                m_sheet->Blt(&next, next.GetRect(),
                             RECT{col * m_nFrameWidth, row * m_nFrameHeight, (col + 1) * m_nFrameWidth,
                                  (row + 1) * m_nFrameHeight});
            } else {
                m_sheet->BltFast(&frame, frame.GetRect(), col * m_nFrameWidth, row * m_nFrameHeight);
            }
        }
    static bool reported = false;
    if (missing && !reported) {
        reported = true;
        std::fprintf(stderr, "marrowfin: %d of the pointer's %d frames are missing; the first one stands in\n", missing,
                     m_nFrames);
    }
    m_sheet->SetColorKey(colorKey);
    ClampPointer();
}

CCursor::~CCursor() = default;

// Lets the pointer go on until half of the frame hangs over the right or bottom edge: on a
// 640-wide screen with 32-wide frames x ends at 624. The result is written back to CDirectInput,
// so input and drawing agree on the place. The inner max keeps the upper bound from falling below
// 0, which std::clamp does not allow.
POINT CCursor::ClampPointer() {
    CDirectInput* input = GlobalPtr<CDirectInput>::Get();
    POINT p = input->GetPointer();
    const int maxX = m_rcScreen.right - m_nFrameWidth / 2 - m_rcScreen.left;
    const int maxY = m_rcScreen.bottom - m_nFrameHeight / 2 - m_rcScreen.top;
    p.x = std::clamp<LONG>(p.x, 0, std::max(0, maxX));
    p.y = std::clamp<LONG>(p.y, 0, std::max(0, maxY));
    input->SetPointer(p.x, p.y);
    m_ptPos = p;
    return p;
}

void CCursor::Draw(CSurface* pSurface) {
    if (!m_bVisible || !pSurface) return;
    const POINT p = ClampPointer();
    RECT dest{p.x, p.y, p.x + m_nFrameWidth, p.y + m_nFrameHeight};
    dest.left = std::max(dest.left, m_rcScreen.left);
    dest.top = std::max(dest.top, m_rcScreen.top);
    dest.right = std::min(dest.right, m_rcScreen.right);
    dest.bottom = std::min(dest.bottom, m_rcScreen.bottom);
    if (dest.right <= dest.left || dest.bottom <= dest.top) return;
    m_rcLastDest = dest;
    // Unsigned subtraction stays right when the tick count wraps. The animation runs at 12 frames
    // a second: with 24 frames in 6 columns, 1500 ms give frame 18, column 0 of row 3.
    const DWORD elapsed = platform::GetTickCount() - m_dwStartTick;
    m_nFrame = static_cast<int>((static_cast<uint64_t>(elapsed) * 12 / 1000) % static_cast<uint64_t>(m_nFrames));
    const int col = m_nFrame % m_nColumns, row = m_nFrame / m_nColumns;
    // Shifts the clipped destination into the frame's cell, so what the screen edge cuts off is
    // left out of the source too. With p.x 624, a 32-wide frame in column 2 and the screen ending
    // at 640, src runs from 64 to 80.
    RECT src = dest;
    src.left += col * m_nFrameWidth - p.x;
    src.right += col * m_nFrameWidth - p.x;
    src.top += row * m_nFrameHeight - p.y;
    src.bottom += row * m_nFrameHeight - p.y;
    pSurface->Blt(m_sheet.get(), src, dest);
}

// ---- menu globals ----

CMenuGlobal::CMenuGlobal(const std::string& settingsFile) {
    m_pCursor = new CCursor(2001, 24, RGB(255, 0, 255));
    // Must exist before ReadSettings, which fetches the default font from it. Registration comes
    // last, so other code cannot reach this object through GlobalPtr before its fonts are read.
    m_pFontCache = new CCacheFont();
    m_colors[0] = RGB(249, 164, 6);
    m_colors[1] = RGB(252, 200, 103);
    m_colors[2] = RGB(64, 64, 64);
    GlobalPtr<CDirectInput>::Get()->CenterPointer();
    ReadSettings(settingsFile);
    GlobalPtr<CMenuGlobal>::Register(this);
}

CMenuGlobal::~CMenuGlobal() {
    delete m_pCursor;
    m_pCursor = nullptr;
    if (GlobalPtr<CCacheFont>::Exists()) delete m_pFontCache;
    m_pFontCache = nullptr;
    GlobalPtr<CMenuGlobal>::Unregister(this);
}

void CMenuGlobal::ReadSettings(const std::string& settingsFile) {
    std::string bytes;
    int err = 0;
    if (!platform::fs::ReadWholeFile(settingsFile, bytes, kMaxSettingsBytes, &err)) {
        if (err != ENOENT) std::fprintf(stderr, "marrowfin: %s cannot be read; the menus use the built-in font\n",
                                        settingsFile.c_str());
        return;
    }
    menuSettings settings;
    switch (ParseMenuSettings(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), settings)) {
    case MenuSettingsResult::ok: break;
    case MenuSettingsResult::notOurs:
        std::fprintf(stderr, "marrowfin: %s is not a menu settings file; the menus use the built-in font\n",
                     settingsFile.c_str());
        return;
    case MenuSettingsResult::damaged:
        std::fprintf(stderr, "marrowfin: %s is damaged (its counts do not fit the file); the menus use the built-in font\n",
                     settingsFile.c_str());
        return;
    }
    m_fontMap.reserve(settings.fonts.size());
    for (const auto& f : settings.fonts) m_fontMap.push_back({f.nKey, RegisterFont(f.lf, -1)});
    // Key -1 has all bits set, the key FontFor would make for dialog 0xFFFF and control 0xFFFF;
    // its first entry names the default font.
    for (const auto& f : m_fontMap)
        if (f.nKey == -1) {
            m_pDefaultFont = f.nFontId >= 0 ? m_pFontCache->Fetch(f.nFontId) : nullptr;
            break;
        }
    for (const auto& b : settings.bitmaps)
        if (b.strName.size() > 1) RegisterImageFile(b.strName);
}

// Packs the dialog id into the high 16 bits and the control id into the low 16: dialog 5 and
// control 1003 give 5 * 65536 + 1003 = 328683. The first entry with that key decides. pbMapped may
// be null; it tells a mapped font from the default.
CPrivateFont* CMenuGlobal::FontFor(int nDialogId, int nControlId, bool* pbMapped) {
    const int32_t key = static_cast<int32_t>((static_cast<uint32_t>(nDialogId) << 16) |
                                             (static_cast<uint32_t>(nControlId) & 0xFFFF));
    if (pbMapped) *pbMapped = false;
    for (const auto& f : m_fontMap)
        if (f.nKey == key) {
            if (f.nFontId < 0) break; // the registry was full: nothing to fetch
            if (pbMapped) *pbMapped = true;
            return m_pFontCache->Fetch(f.nFontId);
        }
    return m_pDefaultFont;
}

CPrivateFont* CMenuGlobal::DialogFont(int nDialogId, bool* pbMapped) { return FontFor(0xFFFF, nDialogId, pbMapped); }

HWND CMenuGlobal::SetCapture(HWND hWnd) {
    HWND prev = m_hCapture;
    m_hCapture = hWnd;
    if (hWnd) ::SetCapture(hWnd);
    else ::ReleaseCapture();
    return prev;
}

HWND CMenuGlobal::SetFocus(HWND hWnd) {
    HWND prev = m_hFocus;
    m_hFocus = hWnd;
    ::SetFocus(hWnd);
    return prev;
}

// For the screen that is already current this pushes nothing and only rebuilds the window list, so
// it doubles as a refresh after controls change. For another screen, a capture outside it is
// dropped, and the focus falls to the dialog itself unless one of its direct children has it.
HWND CMenuGlobal::Activate(HWND hDialog) {
    HWND prev = m_hCurrentDialog;
    if (hDialog != m_hCurrentDialog) {
        m_dialogStack.push_back(hDialog);
        m_hCurrentDialog = hDialog;
        if (m_hCapture && m_hCapture->GetParent() != hDialog) m_hCapture = nullptr;
        if (!m_hFocus || m_hFocus->GetParent() != hDialog) m_hFocus = hDialog;
    }
    RebuildWindowList();
    return prev;
}

// Takes the controls in child order with both rectangles turned into the dialog's client
// coordinates: rcWindow is where DoFrame draws, rcClient where it tests for hits. With no live
// dialog the list stays empty.
void CMenuGlobal::RebuildWindowList() {
    m_wndList.clear();
    if (!m_hCurrentDialog || !::IsWindow(m_hCurrentDialog)) return;
    for (CWnd* child : m_hCurrentDialog->GetChildren()) {
        auto* ctrl = dynamic_cast<CCtrlBase*>(child);
        if (!ctrl) continue;
        wndListMember m;
        ctrl->GetWindowRect(&m.rcWindow);
        m_hCurrentDialog->ScreenToClient(&m.rcWindow);
        RECT client;
        ctrl->GetClientRect(&client);
        ctrl->ClientToScreen(&client);
        m_hCurrentDialog->ScreenToClient(&client);
        m.rcClient = client;
        m.pCtrl = ctrl;
        m_wndList.push_back(m);
    }
}

void CMenuGlobal::OnDialogDestroyed(HWND hDialog) {
    if (m_hFocus == hDialog) m_hFocus = nullptr;
    if (m_hCapture == hDialog) m_hCapture = nullptr;
    removeLast(m_mouseListeners, hDialog);
    removeLast(m_keyListeners, hDialog);
    removeLast(m_dialogStack, hDialog);
    // With screens A and B on the stack, destroying B makes A current. Destroying A first leaves B
    // current, though its focus and capture are reset all the same.
    m_hCurrentDialog = m_dialogStack.empty() ? nullptr : m_dialogStack.back();
    m_hCapture = nullptr;
    m_hFocus = m_hCurrentDialog;
    // The message is posted, so the screen below reacts after this call has returned. Activate
    // finds that screen already current and so only rebuilds the list.
    if (m_hCurrentDialog) {
        ::PostMessage(m_hCurrentDialog, WM_MENU_REACTIVATE, 0, 0);
        Activate(m_hCurrentDialog);
    } else {
        m_wndList.clear();
    }
}

void CMenuGlobal::OnControlDestroyed(HWND hCtrl) {
    if (m_hFocus == hCtrl) m_hFocus = nullptr;
    if (m_hCapture == hCtrl) m_hCapture = nullptr;
    removeLast(m_mouseListeners, hCtrl);
    removeLast(m_keyListeners, hCtrl);
    // A control gone must not be hit or drawn before the list is built again.
    m_wndList.erase(std::remove_if(m_wndList.begin(), m_wndList.end(),
                                   [&](const wndListMember& m) { return m.pCtrl == hCtrl; }),
                    m_wndList.end());
}

void CMenuGlobal::AddMouseListener(HWND hWnd) { m_mouseListeners.push_back(hWnd); }
void CMenuGlobal::AddKeyListener(HWND hWnd) { m_keyListeners.push_back(hWnd); }

// Changes only the area that takes the mouse; drawing goes on with rcWindow, and the next
// RebuildWindowList replaces the change.
void CMenuGlobal::SetControlRect(CCtrlBase* pCtrl, const RECT& rc) {
    for (size_t i = m_wndList.size(); i-- > 0;)
        if (m_wndList[i].pCtrl == pCtrl) {
            m_wndList[i].rcClient = rc;
            return;
        }
}

void CMenuGlobal::ShowCursor(BOOL bShow) {
    if (m_pCursor) m_pCursor->Show(bShow);
}

// Tells input that DoFrame hands out from input that arrives otherwise. A key or mouse message
// passes only while the same message to the same window is recorded as being sent; a recorded
// message of 0 means that none is. Other messages pass.
BOOL CMenuGlobal::IsDispatched(const MSG* pMsg) const {
    if (!pMsg) return FALSE;
    if (isInput(pMsg->message, WM_KEYFIRST, WM_KEYLAST))
        return pMsg->message == m_keyMsg.message && pMsg->hwnd == m_keyMsg.hwnd && m_keyMsg.message != 0;
    if (isInput(pMsg->message, WM_MOUSEFIRST, WM_MOUSELAST))
        return pMsg->message == m_mouseMsg.message && pMsg->hwnd == m_mouseMsg.hwnd && m_mouseMsg.message != 0;
    return TRUE;
}

// m_keyMsg must be set before each send, or IsDispatched would turn the message down. It is filled
// again for WM_CHAR, because handling the key-down may have changed it.
void CMenuGlobal::SendKey(HWND hWnd, const MSG& key) {
    m_keyMsg = key;
    m_keyMsg.hwnd = hWnd;
    ::SendMessage(hWnd, m_keyMsg.message, m_keyMsg.wParam, m_keyMsg.lParam);
    if (key.message == WM_KEYDOWN) {
        m_keyMsg = key;
        m_keyMsg.hwnd = hWnd;
        m_keyMsg.message = WM_CHAR;
        ::SendMessage(hWnd, WM_CHAR, m_keyMsg.wParam, m_keyMsg.lParam);
    }
    m_keyMsg = MSG{};
}

void CMenuGlobal::DoFrame() {
    if (!m_hCurrentDialog) return;
    CSurface* primary = CSurface::GetPrimaryChain();
    CDirectInput* input = GlobalPtr<CDirectInput>::Get();
    const POINT pt = input->GetPointer();
    const MSG key = input->GetKeyMessage();

    // What the focused control wants of the keys, asked before the key reaches it (an open
    // list that closes on Escape must not also cancel its screen).
    LRESULT focusCode = 0;
    const bool focusIsControl = m_hFocus && ::IsWindow(m_hFocus) && dynamic_cast<CCtrlBase*>(m_hFocus);
    if (key.message == WM_KEYDOWN && focusIsControl) focusCode = ::SendMessage(m_hFocus, WM_GETDLGCODE, 0, 0);

    // Keys: the focus, then the most recent listener that is not the focus.
    if (m_hFocus && key.message) SendKey(m_hFocus, key);
    m_keyMsg = MSG{};
    // At most one listener gets the key: the newest that is not the focus, which has had it
    // already.
    for (size_t i = m_keyListeners.size(); i-- > 0;) {
        if (i >= m_keyListeners.size()) continue; // a listener went during the send
        HWND l = m_keyListeners[i];
        if (l == m_hFocus) continue;
        if (key.message) SendKey(l, key);
        break;
    }
    m_keyMsg = MSG{};
    if (key.message == WM_KEYDOWN) {
        auto* dialog = dynamic_cast<CDialogBitmap*>(m_hCurrentDialog);
        if (dialog) dialog->NavigateByKey(static_cast<int>(key.wParam), focusIsControl ? m_hFocus : nullptr, focusCode);
    }

    // Mouse: the one control under the pointer (or holding the capture), then the listeners.
    for (size_t i = 0; i < m_wndList.size(); ++i) {
        // A copy, as handlers may rebuild or shrink the list during the send. While a capture is
        // set the pointer's place does not matter; only the holder matches.
        const wndListMember m = m_wndList[i];
        const bool hit = m_hCapture ? m.pCtrl == m_hCapture : CRect(m.rcClient).PtInRect(pt);
        if (!hit) continue;
        m_mouseMsg = MSG{};
        m_mouseMsg.hwnd = m.pCtrl;
        input->SendMouseMessages(m_mouseMsg, m.rcClient.left, m.rcClient.top);
        m_mouseMsg = MSG{};
        break;
    }
    // Unlike keys, the mouse goes to every listener that is still a window, newest first, even to
    // one that was the control hit above.
    for (size_t i = m_mouseListeners.size(); i-- > 0;) {
        if (i >= m_mouseListeners.size()) continue;
        HWND l = m_mouseListeners[i];
        if (!::IsWindow(l)) continue;
        RECT rc;
        l->GetWindowRect(&rc);
        m_mouseMsg = MSG{};
        m_mouseMsg.hwnd = l;
        input->SendMouseMessages(m_mouseMsg, rc.left, rc.top);
        m_mouseMsg = MSG{};
    }

    if (!primary || !m_hCurrentDialog) return;
    if (auto* dialog = dynamic_cast<CDialogBitmap*>(m_hCurrentDialog)) {
        HWND before = m_hCurrentDialog;
        dialog->DrawBackground(primary);
        // If drawing the background changed the current screen, m_wndList now belongs to another
        // one, so the rest waits for the next frame.
        if (m_hCurrentDialog != before) return;
    }
    for (size_t i = 0; i < m_wndList.size(); ++i) {
        const wndListMember m = m_wndList[i];
        m.pCtrl->Draw(m.rcWindow.left, m.rcWindow.top, m.rcWindow.right, m.rcWindow.bottom, primary, 0);
    }
    if (m_pCursor) m_pCursor->Draw(primary);
}
