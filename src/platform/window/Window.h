// The window toolkit: message ids, style bits, virtual-key codes and the message record.
// The window classes themselves are declared below the constants.
#pragma once

#include "platform/WinTypes.h"
#include "platform/window/WindowRect.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CWnd;
using HWND = CWnd*; // a window is named by its object
using UINT_PTR = uintptr_t;

// Window messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MOUSELAST = 0x0209;
constexpr UINT WM_USER = 0x0400;

// List box, combo box, trackbar and progress bar messages, and the list error result.
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_SETPOS = WM_USER + 5;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETPOS = WM_USER + 8;
constexpr LRESULT LB_ERR = -1;
constexpr LRESULT CB_ERR = -1;

// Mouse-message key flags (wParam).
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;

// Button styles.
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_RADIOBUTTON = 0x0004;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD BS_OWNERDRAW = 0x000B;
constexpr DWORD BS_TYPEMASK = 0x000F;
constexpr DWORD BS_LEFTTEXT = 0x0020;
constexpr DWORD BS_LEFT = 0x0100;
constexpr DWORD BS_RIGHT = 0x0200;
constexpr DWORD BS_CENTER = 0x0300;
constexpr DWORD BS_TOP = 0x0400;
constexpr DWORD BS_BOTTOM = 0x0800;
constexpr DWORD BS_VCENTER = 0x0C00;
constexpr DWORD BS_PUSHLIKE = 0x1000;
constexpr DWORD BS_MULTILINE = 0x2000;

// Static styles.
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_BITMAP = 0x000E;
constexpr DWORD SS_CENTERIMAGE = 0x0200;

// Edit, list box and combo box styles.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_SORT = 0x0100;

// Button check states (BM_GETCHECK, BM_SETCHECK).
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// GetWindow relations.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;

// Message box types and the string id of the application's title.
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_ICONERROR = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONWARNING = 0x0030;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr UINT IDS_APP_TITLE = 57344;

// Virtual-key codes.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_OEM_1 = 0xBA;      // ;:
constexpr int VK_OEM_PLUS = 0xBB;   // =+
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;      // /?
constexpr int VK_OEM_3 = 0xC0;      // `~
constexpr int VK_OEM_4 = 0xDB;      // [{
constexpr int VK_OEM_5 = 0xDC;      // \|
constexpr int VK_OEM_6 = 0xDD;      // ]}
constexpr int VK_OEM_7 = 0xDE;      // '"
constexpr int VK_OEM_102 = 0xE2;

// Dialog codes (WM_GETDLGCODE).
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// Dialog results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// A queued or sent message.
struct MSG {
    CWnd* hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

// Sends a message to a window now and returns its handler's result (0 for no window).
LRESULT SendMessage(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message for the window; the application's loop delivers it.
bool PostMessage(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);

// Asks the loop to end with the exit code; delivered after the messages already posted.
void PostQuitMessage(int exitCode);
// Takes the next message for the loop: a posted one, else the quit request (WM_QUIT, wParam =
// exit code), else a due timer (WM_TIMER). False when there is none.
bool PeekMessage(MSG& msg);
// Delivers a taken message to its window (nothing if the window is gone).
LRESULT DispatchMessage(const MSG& msg);
// Delivers every posted message and due timer, leaving a quit request for the loop.
// Returns the number delivered. Tests and nested waits use it.
int DispatchPendingMessages();
// True while wnd names a live window (created and not yet destroyed).
bool IsWindow(const CWnd* wnd);

// Focus and capture, process-wide. SetFocus sends WM_KILLFOCUS (wParam = new window) to the
// old focus, then WM_SETFOCUS (wParam = old window) to the new one; both return the old one.
// A pointer that names no live window is refused (SetFocus returns null, nothing changes).
CWnd* SetFocus(CWnd* wnd);
CWnd* GetFocus();
CWnd* SetCapture(CWnd* wnd);
bool ReleaseCapture();
CWnd* GetCapture();

// The mouse cursor's display count: shown while it is 0 or more. Returns the new count.
int ShowCursor(BOOL show);
bool IsCursorShown();
// The caret's blink period in milliseconds (for edit fields that blink their own caret).
UINT GetCaretBlinkTime();

// The record WM_CREATE and WM_NCCREATE point to (lParam), and PreCreateWindow edits.
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    CWnd* hwndParent = nullptr;
    UINT id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;
    std::string lpszName;
    std::string lpszClass;
    DWORD dwExStyle = 0;
};

// Names a window class by its class style, cursor, background and icon (we draw everything
// ourselves, so only the name matters); the same arguments give the same name.
std::string AfxRegisterWndClass(UINT classStyle, const void* cursor = nullptr,
                                const void* background = nullptr, const void* icon = nullptr);

class CDataExchange;

// A window: a node of the window tree with text, styles, a control id and a rectangle, and
// a window procedure. Handlers are virtual functions that WindowProc calls by message; each
// default handler passes the message on to DefWindowProc (Default()). A class that needs
// messages without a handler of their own overrides WindowProc, handles what it wants and
// passes the rest to its base's WindowProc.
//
// Windows have no frame: the client area is the whole window. A child's rectangle is kept in
// its parent's client coordinates; a top-level window's in screen coordinates (the game's
// 640x480 picture). Children are kept in creation order, which is also their window order.
class CWnd {
public:
    CWnd();
    // A window still alive is destroyed here. Only CWnd's own handlers run then (the derived
    // parts are gone): a class whose handlers must see its end calls DestroyWindow in its
    // own destructor. Inside members, the free SendMessage/PostMessage/IsWindow/SetFocus
    // need "::" (the members of the same names hide them).
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Creation. No class name (nullptr or "") gives the default class. WS_CHILD needs a live
    // parent; without WS_CHILD the window is top-level and the parent only its owner.
    // Sends WM_NCCREATE, then WM_CREATE (OnCreate returning -1 destroys it again).
    BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                CWnd* parent, UINT id, void* createParams = nullptr);
    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                  const RECT& rect, CWnd* parent, UINT id, void* createParams = nullptr);
    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                  int x, int y, int cx, int cy, CWnd* parent, UINT id, void* createParams = nullptr);
    // Sends WM_DESTROY to the window (its children still exist then), destroys its children
    // the same way in window order, then sends WM_NCDESTROY and calls PostNcDestroy, which
    // may delete the object. So WM_DESTROY goes parent first, WM_NCDESTROY children first.
    // Focus (with WM_KILLFOCUS) and capture inside the window are cleared; its posted
    // messages and timers are dropped. Destroying the application's main window clears
    // m_pMainWnd and posts the quit message (code 0).
    BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PostNcDestroy();

    CWnd* m_hWnd = nullptr; // this while the window exists, else null
    CWnd* GetSafeHwnd() const { return m_hWnd; }
    static CWnd* FromHandle(CWnd* wnd) { return wnd; }
    bool IsWindow() const { return m_hWnd != nullptr; }

    // Messages.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default(); // DefWindowProc with the message being handled
    static const MSG* GetCurrentMessage(); // the message being handled, or null
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // WM_COMMAND by control id: the default OnCommand calls the handler mapped to the id.
    void MapCommand(UINT id, std::function<void()> handler);

    // Timers: WM_TIMER (wParam = id) every elapse ms (at least 10) by the tick clock, from
    // the message loop after the posted messages. Setting an id again restarts it.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse);
    BOOL KillTimer(UINT_PTR id);

    // Tree.
    CWnd* GetParent() const { return m_pParent; }
    CWnd* GetOwner() const { return m_pOwner; }
    CWnd* GetWindow(UINT relation) const;
    CWnd* GetTopWindow() const { return GetWindow(GW_CHILD); }
    CWnd* GetNextWindow(UINT relation = GW_HWNDNEXT) const { return GetWindow(relation); }
    CWnd* GetDlgItem(int id) const; // the first child with the id
    std::vector<CWnd*> GetChildren() const { return m_children; }
    bool IsChild(const CWnd* wnd) const; // wnd lies somewhere below this window

    // Text, class, styles, id.
    void SetWindowText(const char* text);
    void SetWindowText(const std::string& text) { SetWindowText(text.c_str()); }
    void GetWindowText(std::string& out) const { out = m_strText; }
    int GetWindowText(char* buffer, int maxCount) const;
    int GetWindowTextLength() const { return static_cast<int>(m_strText.size()); }
    const std::string& GetClassName() const { return m_strClass; }
    DWORD GetStyle() const { return m_dwStyle; }
    DWORD GetExStyle() const { return m_dwExStyle; }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    int GetDlgCtrlID() const { return static_cast<int>(m_nID); }
    int SetDlgCtrlID(int id);
    // Windows are numbered as they are created: a window made where a destroyed one lay in
    // memory (so with the same HWND) has a new number.
    uint64_t GetCreationNumber() const { return m_nCreation; }

    // Visibility and enabling. ShowWindow returns whether it was visible before, EnableWindow
    // whether it was disabled before.
    BOOL ShowWindow(int cmdShow);
    bool IsWindowVisible() const; // WS_VISIBLE here and on every parent
    BOOL EnableWindow(BOOL enable = TRUE);
    bool IsWindowEnabled() const { return m_hWnd && !(m_dwStyle & WS_DISABLED); }

    // Rectangles and coordinates.
    void GetWindowRect(LPRECT rect) const; // screen coordinates
    void GetClientRect(LPRECT rect) const; // (0, 0, width, height)
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void MapWindowPoints(const CWnd* to, LPRECT rect) const; // null: to the screen
    void MapWindowPoints(const CWnd* to, LPPOINT points, UINT count) const;
    // x, y in the parent's client coordinates (screen for a top-level window). Sends WM_MOVE
    // and WM_SIZE when they change. insertAfter: &wndTop, &wndBottom or a sibling.
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL repaint = TRUE) { MoveWindow(&rect, repaint); }
    static const CWnd wndTop;
    static const CWnd wndBottom;

    // Focus and capture for this window.
    CWnd* SetFocus() { return ::SetFocus(this); }
    CWnd* SetCapture() { return ::SetCapture(this); }
    static CWnd* GetFocus() { return ::GetFocus(); }
    static CWnd* GetCapture() { return ::GetCapture(); }

    // Data exchange between the child controls and the members: save = TRUE reads the
    // controls. Returns FALSE when a value could not be taken (DoDataExchange failed).
    BOOL UpdateData(BOOL save = TRUE);
    virtual void DoDataExchange(CDataExchange* dx);

protected:
    // Handlers; each default passes the message on (Default()).
    virtual int OnCreate(CREATESTRUCT* cs);
    virtual void OnDestroy();
    virtual void OnNcDestroy();
    virtual void OnClose();
    virtual void OnTimer(UINT_PTR id);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam); // TRUE when handled
    virtual void OnSetFocus(CWnd* oldFocus);
    virtual void OnKillFocus(CWnd* newFocus);
    virtual void OnActivateApp(BOOL active, DWORD threadId);
    virtual void OnShowWindow(BOOL show, UINT status);
    virtual void OnMove(int x, int y);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
    virtual void OnChar(UINT key, UINT repeat, UINT flags);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual UINT OnGetDlgCode();

private:
    friend struct WindowToolkit;
    CWnd(int sentinel); // wndTop, wndBottom

    std::vector<CWnd*>& Siblings() const;
    CPoint ScreenOrigin() const;
    void DestroyTree();
    void Unlink();

    CWnd* m_pParent = nullptr;
    CWnd* m_pOwner = nullptr;
    std::vector<CWnd*> m_children;
    std::string m_strText;
    std::string m_strClass;
    DWORD m_dwStyle = 0;
    DWORD m_dwExStyle = 0;
    UINT m_nID = 0;
    uint64_t m_nCreation = 0;
    CRect m_rect;            // parent's client coordinates (screen for top-level windows)
    WPARAM m_nCheck = 0;     // BM_GETCHECK / BM_SETCHECK of the default procedure
    bool m_bDestroying = false;
    std::map<UINT, std::function<void()>> m_commands;
};

class CCreateContext {};

// The top-level window the game draws into: 640x480 by default, titled from the string
// resource of its id.
class CFrameWnd : public CWnd {
public:
    static const CRect rectDefault; // (0, 0, 640, 480)

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Title: the first line of string resource id (kept empty when there is none). Creates
    // the window with an empty name, the style, rectDefault and the parent, then drops
    // WS_CAPTION from the style and shows the title.
    virtual BOOL LoadFrame(UINT id, DWORD defaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);
    BOOL Create(const char* className, const char* windowName,
                DWORD style = WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
                CWnd* parent = nullptr, const char* menuName = nullptr, DWORD exStyle = 0,
                CCreateContext* context = nullptr);

    const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(const std::string& title) { m_strTitle = title; }

    UINT m_nIDHelp = 0;

    // A top-level frame's text is the title of the game's window.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::string m_strTitle;
};

namespace platform::res {
struct DialogTemplate;
}

// A dialog built from a template: a window with one child per template item (class name,
// text, style, pixel rectangle, id). The children are plain windows that go with the dialog.
class CDialog : public CWnd {
public:
    CDialog() = default;
    // From the template of the resource bundle; FALSE when there is none.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL CreateIndirect(const platform::res::DialogTemplate& t, CWnd* parent = nullptr);
    virtual BOOL OnInitDialog() { return TRUE; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDTemplate = 0;
};

// One run of data exchange: the direction and the window whose controls take part.
class CDataExchange {
public:
    struct failure {}; // a value could not be taken; ends the exchange
    CDataExchange(CWnd* dlg, BOOL save) : m_bSaveAndValidate(save), m_pDlgWnd(dlg) {}
    // The control with the id; null when the window has none.
    CWnd* PrepareCtrl(int id) const { return m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr; }
    [[noreturn]] void Fail() const { throw failure{}; }

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};

// Window text <-> value. A missing control leaves the value alone. A text that is not an
// integer fails the exchange (UpdateData returns FALSE) and keeps the old value.
void DDX_Text(CDataExchange* dx, int id, std::string& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
// A group of radio buttons from control id up to (not including) the next sibling with
// WS_GROUP; only siblings that answer WM_GETDLGCODE with DLGC_RADIOBUTTON count. Saving
// gives the index of the first checked one (-1 when none); loading checks the one at
// value and unchecks the rest (BM_GETCHECK, BM_SETCHECK).
void DDX_Radio(CDataExchange* dx, int id, int& value);

// The application object: start-up, the message loop with idle processing, shut-down.
class CWinApp {
public:
    // The most recently constructed application object is the current one.
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance() { return TRUE; }
    // The loop: backend events become messages, posted messages and due timers are
    // delivered; when none is waiting OnIdle(0), OnIdle(1), ... runs while it returns
    // nonzero (the count starts again at 0 after a message); after OnIdle returns 0 the loop
    // waits for the backend. Ends on the quit message and returns ExitInstance().
    virtual int Run();
    virtual BOOL OnIdle(LONG count) { return FALSE; }
    virtual int ExitInstance() { return m_nExitCode; } // the quit message's code
    // Shows the text through the backend; returns IDOK.
    virtual int DoMessageBox(const std::string& prompt, UINT type, UINT helpId);

    // InitInstance, then Run; when InitInstance fails, ExitInstance alone.
    int Main();

    // The settings store's profile functions work under company\application name from now.
    void SetRegistryKey(const char* company);
    const std::string& GetRegistryKey() const { return m_strRegistryKey; }
    // The name given to the constructor, else string resource IDS_APP_TITLE, else "App".
    std::string GetAppName() const;

    CWnd* m_pMainWnd = nullptr;
    std::string m_lpCmdLine; // the game's part of the command line

protected:
    // Turns the backend's pending events into messages; true when there were any.
    bool PumpBackendEvents();

    int m_nExitCode = 0;

private:
    std::string m_strAppName;
    std::string m_strRegistryKey;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// A message box through the application's DoMessageBox (the backend's when there is none).
int AfxMessageBox(const std::string& text, UINT type = MB_OK, UINT helpId = 0);
