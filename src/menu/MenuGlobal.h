// The menu globals: the menu fonts and colours, keyboard focus, capture, input listeners, the
// current dialog's window list and the stack of open dialogs. Once a frame DoFrame turns the
// input into messages for the menu windows and draws the current dialog and the pointer.
#pragma once

#include "platform/GlobalPtr.h"
#include "platform/window/Window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCacheFont;
class CCtrlBase;
class CPrivateFont;
class CSurface;

// The animated pointer: its frames on one sheet, 12 frames a second, clipped at the screen's
// edges (it may leave the screen by half its size to the right and bottom).
class CCursor {
public:
    CCursor(int nFirstBitmap, int nFrames, COLORREF colorKey);
    virtual ~CCursor();
    CCursor(const CCursor&) = delete;
    CCursor& operator=(const CCursor&) = delete;

    void Draw(CSurface* pSurface);
    void Show(BOOL bVisible) { m_bVisible = bVisible; }
    BOOL IsVisible() const { return m_bVisible; }
    int GetFrameWidth() const { return m_nFrameWidth; }
    int GetFrameHeight() const { return m_nFrameHeight; }
    int GetColumns() const { return m_nColumns; }
    int GetFrameCount() const { return m_nFrames; }
    int GetCurrentFrame() const { return m_nFrame; }
    const RECT& GetLastDest() const { return m_rcLastDest; }

private:
    // Clamps the input's pointer to where the pointer may go and writes it back.
    POINT ClampPointer();

    std::unique_ptr<CSurface> m_sheet;
    BOOL m_bVisible = TRUE;
    DWORD m_dwStartTick = 0;
    int m_nFrame = 0;
    int m_nFrameWidth = 0;
    int m_nFrameHeight = 0;
    RECT m_rcScreen{0, 0, 640, 480};
    POINT m_ptPos{0, 0};
    RECT m_rcLastDest{0, 0, 0, 0};
    int m_nColumns = 1;
    int m_nFrames = 1;
};

class CMenuGlobal {
public:
    struct fontMap {
        int32_t nKey = 0; // dialog id << 16 | control id; 0xFFFF0000 + dialog id: dialog-wide
        int32_t nFontId = 0;
    };
    struct wndListMember {
        RECT rcWindow{};
        RECT rcClient{};
        CCtrlBase* pCtrl = nullptr;
    };

    // Reads the settings file (a name relative to the working folder).
    explicit CMenuGlobal(const std::string& settingsFile);
    virtual ~CMenuGlobal();
    CMenuGlobal(const CMenuGlobal&) = delete;
    CMenuGlobal& operator=(const CMenuGlobal&) = delete;

    // The font of a control of a dialog; the default font when none is mapped. A mapped font
    // is fetched (one use more); *pbMapped tells which it was.
    CPrivateFont* FontFor(int nDialogId, int nControlId, bool* pbMapped = nullptr);
    // The dialog-wide font of a dialog.
    CPrivateFont* DialogFont(int nDialogId, bool* pbMapped = nullptr);
    CPrivateFont* GetDefaultFont() const { return m_pDefaultFont; }
    const COLORREF* GetColors() const { return m_colors; }

    HWND SetCapture(HWND hWnd);
    HWND SetFocus(HWND hWnd);
    HWND GetCaptureWindow() const { return m_hCapture; }
    HWND GetFocusWindow() const { return m_hFocus; }
    HWND Activate(HWND hDialog);
    void OnDialogDestroyed(HWND hDialog);
    void OnControlDestroyed(HWND hCtrl);
    void AddMouseListener(HWND hWnd);
    void AddKeyListener(HWND hWnd);
    void SetControlRect(CCtrlBase* pCtrl, const RECT& rc);
    CWnd* GetCurrentDialog() const { return m_hCurrentDialog; }
    const std::vector<HWND>& GetDialogStack() const { return m_dialogStack; }
    const std::vector<wndListMember>& GetWindowList() const { return m_wndList; }
    void ShowCursor(BOOL bShow);
    CCursor* GetCursor() const { return m_pCursor; }
    BOOL IsDispatched(const MSG* pMsg) const;
    void DoFrame();

    // Message 0x416: a dialog is current again after the one above it went.
    static constexpr UINT WM_MENU_REACTIVATE = WM_USER + 22;

private:
    void ReadSettings(const std::string& settingsFile);
    void RebuildWindowList();
    void SendKey(HWND hWnd, const MSG& key);

    CCacheFont* m_pFontCache = nullptr;
    CPrivateFont* m_pDefaultFont = nullptr;
    std::vector<fontMap> m_fontMap;
    COLORREF m_colors[3] = {};
    CCursor* m_pCursor = nullptr;
    HWND m_hCapture = nullptr;
    std::vector<HWND> m_mouseListeners;
    MSG m_mouseMsg{};
    HWND m_hFocus = nullptr;
    MSG m_keyMsg{};
    std::vector<HWND> m_keyListeners;
    std::vector<wndListMember> m_wndList;
    HWND m_hCurrentDialog = nullptr;
    std::vector<HWND> m_dialogStack;
};

// A menu bitmap into a surface (system memory). A bitmap that is missing leaves a plain
// surface of the fallback size filled with the fallback colour, with one line on stderr per
// bitmap id for the run. True when the bitmap was loaded.
bool LoadMenuBitmap(CSurface& surface, int nBitmapId, int nFallbackWidth, int nFallbackHeight,
                    COLORREF fallbackColor, bool bReport = true);
