// The window tree, message delivery, the queue, timers, focus and capture.
#include "platform/window/Window.h"

#include "platform/Clock.h"
#include "platform/window/WindowInternal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <strings.h>
#include <unordered_set>

namespace {

// One running timer, identified by window and id together, so two windows may use the same id.
struct Timer {
    CWnd* wnd;
    UINT_PTR id;
    UINT elapse;
    uint32_t due;
    uint64_t order; // creation order breaks ties between timers due at the same tick
};

// Windows shorter than this would keep the queue busy; the classic floor of 10 ms.
constexpr UINT kMinTimerElapse = 10;

// The signed difference keeps working when the 32-bit tick count wraps: with due = 5 and now =
// 0xFFFFFFFE the difference is 7, so the timer is not due yet. It holds for gaps below 2^31 ms,
// about 24 days.
bool Due(uint32_t due, uint32_t now) { return static_cast<int32_t>(due - now) <= 0; }

const char* const kStandardClasses[] = {"Button", "Static", "Edit", "ListBox", "ComboBox", "ScrollBar"};

// Class names compare without case; the standard controls keep their usual spelling.
std::string NormalizeClass(const std::string& name) {
    // An empty name gets a class of its own. Fixing the spelling here, \"button\" to \"Button\",
    // lets DefWindowProc compare m_strClass with a plain ==.
    if (name.empty()) return "Wnd";
    for (const char* std : kStandardClasses)
        if (strcasecmp(name.c_str(), std) == 0) return std;
    return name;
}

} // namespace

// The toolkit's process-wide state, never destroyed (windows may outlive static destruction).
struct WindowToolkit {
    // Windows that exist now. Looking up a pointer here does not dereference it, so one to a
    // deleted window can still be tested; a new window at the same address would pass as well.
    std::unordered_set<const CWnd*> live;
    // Windows without a parent, in window order with the first at the front; child windows are
    // listed in their parent's m_children instead.
    std::vector<CWnd*> topLevel;
    std::deque<MSG> queue;
    std::vector<Timer> timers;
    uint64_t timerOrder = 0;
    uint64_t created = 0; // windows created so far
    CWnd* focus = nullptr;
    bool focusTold = false; // the focus window has had its WM_SETFOCUS
    CWnd* capture = nullptr;
    bool quit = false;
    int quitCode = 0;
    // Default reads the innermost entry to learn which message it should handle.
    std::vector<MSG> current; // messages being handled, innermost last
    int cursorCount = 0;

    static WindowToolkit& Get() {
        static WindowToolkit* s = new WindowToolkit;
        return *s;
    }

    // Keeps the current-message stack right even when a handler throws.
    struct CurrentScope {
        explicit CurrentScope(const MSG& m) { Get().current.push_back(m); }
        ~CurrentScope() { Get().current.pop_back(); }
    };

    // The path of sent and dispatched messages alike. A message for null or for a window that is
    // gone yields 0. The window may be deleted while it handles the message, so nothing here
    // touches it afterwards.
    static LRESULT Deliver(const MSG& m) {
        if (!::IsWindow(m.hwnd)) return 0;
        CurrentScope scope(m);
        return m.hwnd->WindowProc(m.message, m.wParam, m.lParam);
    }

    // Builds a WM_TIMER for the timer that has been due longest and re-arms it. Timer messages are
    // made on demand and not queued, so a slow program does not pile them up. Leaves msg alone
    // when nothing is due.
    bool TakeDueTimer(MSG& msg) {
        if (timers.empty()) return false;
        uint32_t now = platform::GetTickCount();
        Timer* best = nullptr;
        for (auto& t : timers) {
            if (!Due(t.due, now)) continue;
            if (!best || static_cast<int32_t>(t.due - best->due) < 0 ||
                (t.due == best->due && t.order < best->order))
                best = &t;
        }
        if (!best) return false;
        // One WM_TIMER per due time; a late timer does not fire again to catch up.
        best->due += best->elapse;
        // Adding the period to the old due time keeps the rhythm: with a period of 50 due at 100
        // and taken at 120, the next is 150. Taken at 170, 150 has passed too, so the next is 220.
        if (Due(best->due, now)) best->due = now + best->elapse;
        msg = MSG{};
        msg.hwnd = best->wnd;
        msg.message = WM_TIMER;
        msg.wParam = best->id;
        msg.time = now;
        return true;
    }

    // Removes the pointer from the shared state, including messages still queued for it, so a
    // later window at the same address does not inherit them. No message is sent.
    void Forget(CWnd* w) {
        live.erase(w);
        queue.erase(std::remove_if(queue.begin(), queue.end(), [w](const MSG& m) { return m.hwnd == w; }),
                    queue.end());
        timers.erase(std::remove_if(timers.begin(), timers.end(), [w](const Timer& t) { return t.wnd == w; }),
                     timers.end());
        if (focus == w) focus = nullptr, focusTold = false;
        if (capture == w) capture = nullptr;
    }
};

namespace platform::wnd {
// How long the caller may sleep before a timer is due: 0 when one already is, and cap at most.
// Queued messages are not considered.
uint32_t NextTimerDelay(uint32_t cap) {
    auto& s = WindowToolkit::Get();
    if (s.timers.empty()) return cap;
    uint32_t now = GetTickCount();
    uint32_t best = cap;
    for (auto& t : s.timers) {
        if (Due(t.due, now)) return 0;
        best = std::min(best, t.due - now);
    }
    return best;
}
// Drops a quit request that PeekMessage has not yet turned into WM_QUIT. The exit code may stay,
// as it is read only while quit is set.
void ClearQuitRequest() {
    WindowToolkit::Get().quit = false;
}
// Returns a reference, so the same function serves to read the current application and to set it.
CWinApp*& CurrentApp() {
    static CWinApp* app = nullptr;
    return app;
}
} // namespace platform::wnd

CWinApp* AfxGetApp() { return platform::wnd::CurrentApp(); }
CWnd* AfxGetMainWnd() { return AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr; }

// ---- free functions ----

bool IsWindow(const CWnd* wnd) { return wnd && WindowToolkit::Get().live.count(wnd) != 0; }

// Runs the handler before returning, ahead of anything in the queue. Unlike PostMessage it puts no
// time into the message.
LRESULT SendMessage(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m;
    m.hwnd = wnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    return WindowToolkit::Deliver(m);
}

bool PostMessage(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(wnd)) return false;
    MSG m;
    m.hwnd = wnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = platform::GetTickCount();
    WindowToolkit::Get().queue.push_back(m);
    return true;
}

// Only raises a flag. Messages already posted, and those posted before the queue runs empty, are
// still taken first.
void PostQuitMessage(int exitCode) {
    auto& s = WindowToolkit::Get();
    s.quit = true;
    s.quitCode = exitCode;
}

// Takes the message out, in a fixed order: posted messages, then the quit request, then timers. A
// busy queue therefore holds back both quitting and timers. False means there was nothing to take.
bool PeekMessage(MSG& msg) {
    auto& s = WindowToolkit::Get();
    if (!s.queue.empty()) {
        msg = s.queue.front();
        s.queue.pop_front();
        return true;
    }
    if (s.quit) {
        // The request is used up here, so one PostQuitMessage gives one WM_QUIT.
        s.quit = false;
        msg = MSG{};
        msg.message = WM_QUIT;
        msg.wParam = static_cast<WPARAM>(s.quitCode);
        return true;
    }
    return s.TakeDueTimer(msg);
}

LRESULT DispatchMessage(const MSG& msg) { return WindowToolkit::Deliver(msg); }

// Handles messages until none is left, including those the handlers post, so a handler that keeps
// posting keeps this loop running. A quit request is left for PeekMessage. Returns the number of
// messages taken.
int DispatchPendingMessages() {
    auto& s = WindowToolkit::Get();
    int n = 0;
    for (;;) {
        MSG m;
        if (!s.queue.empty()) {
            m = s.queue.front();
            s.queue.pop_front();
        } else if (!s.TakeDueTimer(m)) {
            break;
        }
        WindowToolkit::Deliver(m);
        ++n;
    }
    return n;
}

// Returns the window that had the focus before. Null can mean that there was none or that wnd is
// not a live window, in which case nothing changes.
CWnd* SetFocus(CWnd* wnd) {
    auto& s = WindowToolkit::Get();
    if (wnd && !IsWindow(wnd)) return nullptr;
    CWnd* old = s.focus;
    if (old == wnd) return old;
    bool oldTold = s.focusTold;
    // The new state is stored before any handler runs, so a handler that asks for or moves the
    // focus sees it. Say A has the focus and B is to get it, but A's WM_KILLFOCUS handler gives it
    // to C: B, not yet told, gets no message, C is told, and the test below then skips B.
    s.focus = wnd;
    s.focusTold = false;
    if (oldTold && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(wnd), 0);
    // The old window's handler may have moved the focus on; then the new one is never told
    // it had it (neither WM_SETFOCUS nor WM_KILLFOCUS).
    if (wnd && s.focus == wnd && IsWindow(wnd)) {
        s.focusTold = true;
        // The old window may have been destroyed by its own WM_KILLFOCUS handler; its pointer is
        // then not passed on.
        SendMessage(wnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(IsWindow(old) ? old : nullptr), 0);
    }
    return old;
}

CWnd* GetFocus() { return WindowToolkit::Get().focus; }

// Null releases the capture; a window that is not live leaves it as it was. The previous holder is
// returned either way and gets no message.
CWnd* SetCapture(CWnd* wnd) {
    auto& s = WindowToolkit::Get();
    CWnd* old = s.capture;
    if (!wnd || IsWindow(wnd)) s.capture = wnd;
    return old;
}

bool ReleaseCapture() {
    WindowToolkit::Get().capture = nullptr;
    return true;
}

CWnd* GetCapture() { return WindowToolkit::Get().capture; }

// Calls are counted, so each hide needs its own show: from 0, two hides give -2 and the cursor
// returns only after two shows.
int ShowCursor(BOOL show) {
    auto& s = WindowToolkit::Get();
    s.cursorCount += show ? 1 : -1;
    return s.cursorCount;
}

bool IsCursorShown() { return WindowToolkit::Get().cursorCount >= 0; }

UINT GetCaretBlinkTime() { return 530; }

// Registers nothing: the name is built from the arguments, so equal arguments give equal names.
std::string AfxRegisterWndClass(UINT classStyle, const void* cursor, const void* background, const void* icon) {
    char name[96];
    std::snprintf(name, sizeof name, "Wnd:%x:%p:%p:%p", classStyle, cursor, background, icon);
    return name;
}

// ---- CWnd ----

const CWnd CWnd::wndTop(0);
// This and wndTop are markers that SetWindowPos recognizes by address; they are not created as
// windows.
const CWnd CWnd::wndBottom(0);

CWnd::CWnd() = default;
CWnd::CWnd(int) {}

// The derived part is already gone here, so messages sent from DestroyTree reach CWnd's own
// handlers, not a derived class's overrides. A class that needs its WM_DESTROY handler must be
// destroyed before it is deleted.
CWnd::~CWnd() {
    if (!m_hWnd) return;
    if (!m_bDestroying) DestroyTree();
    else Unlink(); // deleted in the middle of its own destruction: at least leave no trace
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::PostNcDestroy() {}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, void* createParams) {
    return CreateEx(0, className, windowName, style, rect, parent, id, createParams);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, void* createParams) {
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.Width(),
                    rect.Height(), parent, id, createParams);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int cx, int cy, CWnd* parent, UINT id, void* createParams) {
    // An object can be only one window at a time; it may be created again once destroyed.
    if (m_hWnd) return FALSE;
    CREATESTRUCT cs;
    cs.lpCreateParams = createParams;
    cs.hwndParent = parent;
    cs.id = id;
    cs.x = x, cs.y = y, cs.cx = cx, cs.cy = cy;
    cs.style = style;
    cs.lpszName = windowName ? windowName : "";
    cs.lpszClass = className ? className : "";
    cs.dwExStyle = exStyle;
    if (!PreCreateWindow(cs)) return FALSE;

    // PreCreateWindow may have changed the fields of cs, so from here on the values come from
    // there and not from the parameters.
    CWnd* par = cs.hwndParent;
    bool child = (cs.style & WS_CHILD) != 0;
    // A parent that is being destroyed is refused; otherwise its child loop could keep finding new
    // children.
    if (par && (!::IsWindow(par) || par->m_bDestroying)) return FALSE;
    if (child && !par) return FALSE;

    auto& s = WindowToolkit::Get();
    m_strClass = NormalizeClass(cs.lpszClass);
    m_strText = cs.lpszName;
    m_dwStyle = cs.style;
    m_dwExStyle = cs.dwExStyle;
    m_nID = cs.id;
    m_rect = CRect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy);
    // With WS_CHILD the given window becomes the parent, which places, orders and destroys this
    // one. Without it, it is merely the owner, and this window is top-level.
    m_pParent = child ? par : nullptr;
    m_pOwner = child ? nullptr : par;
    m_nCheck = 0;
    m_hWnd = this;
    m_nCreation = ++s.created;
    // Registered before the first message, because Deliver drops messages for windows that are not
    // live. New windows go to the end of their siblings' order.
    s.live.insert(this);
    (child ? par->m_children : s.topLevel).push_back(this);

    // On failure the window is destroyed again; a self-deleting object is gone afterwards.
    if (!::SendMessage(this, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow();
        return FALSE;
    }
    // -1 from the WM_CREATE handler cancels the creation; other results, 0 included, accept it.
    if (::SendMessage(this, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

// FALSE when there is no window or its destruction is already under way, so a handler may call it
// again harmlessly during WM_DESTROY.
BOOL CWnd::DestroyWindow() {
    if (!m_hWnd || m_bDestroying) return FALSE;
    DestroyTree();
    return TRUE;
}

// Order of events: focus and capture are taken away, WM_DESTROY goes to this window before its
// children are destroyed, and WM_NCDESTROY follows after them. Only then is the window unlinked.
void CWnd::DestroyTree() {
    auto& s = WindowToolkit::Get();
    m_bDestroying = true;
    // Done while the tree is still linked, since IsChild follows the parent links. The focus is
    // cleared before its holder is told, so the handler already sees none.
    if (s.focus && (s.focus == this || IsChild(s.focus))) {
        CWnd* old = s.focus;
        bool told = s.focusTold;
        s.focus = nullptr;
        s.focusTold = false;
        if (told) ::SendMessage(old, WM_KILLFOCUS, 0, 0);
    }
    if (s.capture && (s.capture == this || IsChild(s.capture))) s.capture = nullptr;

    ::SendMessage(this, WM_DESTROY, 0, 0);
    // Children in window order; a handler may destroy others on the way.
    for (;;) {
        // The search starts over each time because a handler may have changed the list. Each
        // finished child unlinks itself from it, which brings the loop to its end.
        CWnd* next = nullptr;
        for (CWnd* c : m_children)
            if (!c->m_bDestroying) {
                next = c;
                break;
            }
        if (!next) break;
        next->DestroyTree();
    }
    ::SendMessage(this, WM_NCDESTROY, 0, 0);
    Unlink();

    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // Losing the main window ends the program: the pointer is cleared and a quit with code 0
        // is requested.
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    // Reset before PostNcDestroy, because this object may no longer exist after it.
    m_bDestroying = false;
    PostNcDestroy(); // last: may delete this
}

void CWnd::Unlink() {
    auto& s = WindowToolkit::Get();
    // Siblings picks the list by m_pParent, so this has to happen before the parent link is
    // cleared below.
    auto& sibs = Siblings();
    sibs.erase(std::remove(sibs.begin(), sibs.end(), this), sibs.end());
    // Children still here are in the middle of their own destruction further up the stack.
    for (CWnd* c : m_children) c->m_pParent = nullptr;
    m_children.clear();
    // Windows owned by this one are not destroyed with it; they only lose the link. All live
    // windows are searched, as an owner keeps no list of them.
    for (const CWnd* w : s.live) {
        CWnd* owned = const_cast<CWnd*>(w);
        if (owned->m_pOwner == this) owned->m_pOwner = nullptr;
    }
    s.Forget(this);
    m_hWnd = nullptr;
    m_pParent = nullptr;
    m_pOwner = nullptr;
}

std::vector<CWnd*>& CWnd::Siblings() const {
    return m_pParent ? m_pParent->m_children : WindowToolkit::Get().topLevel;
}

// ---- messages ----

const MSG* CWnd::GetCurrentMessage() {
    // The pointer refers to an entry of the stack, so it is good only until another message is
    // sent or the current one ends.
    auto& cur = WindowToolkit::Get().current;
    return cur.empty() ? nullptr : &cur.back();
}

// Passes on the message with its original parameters. A handler that alters its arguments and then
// calls the base version does not change what is handled here.
LRESULT CWnd::Default() {
    const MSG* m = GetCurrentMessage();
    return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(this, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(this, message, wParam, lParam) ? TRUE : FALSE;
}

void CWnd::MapCommand(UINT id, std::function<void()> handler) {
    // An empty handler removes the entry; setting an id again replaces its handler.
    if (handler) m_commands[id] = std::move(handler);
    else m_commands.erase(id);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m;
    m.hwnd = this;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    // Deliver has already pushed the message; pushing it again makes Default see the right one
    // when an override passes on changed parameters or WindowProc is called directly.
    WindowToolkit::CurrentScope scope(m);
    switch (message) {
    case WM_CREATE:
        return OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam));
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_NCDESTROY:
        OnNcDestroy();
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_COMMAND:
        // A command without a handler goes on to DefWindowProc, so both outcomes return 0 to the
        // sender.
        if (OnCommand(wParam, lParam)) return 0;
        break;
    case WM_SETFOCUS:
        OnSetFocus(reinterpret_cast<CWnd*>(wParam));
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus(reinterpret_cast<CWnd*>(wParam));
        return 0;
    case WM_ACTIVATEAPP:
        OnActivateApp(wParam ? TRUE : FALSE, static_cast<DWORD>(lParam));
        return 0;
    case WM_SHOWWINDOW:
        OnShowWindow(wParam ? TRUE : FALSE, static_cast<UINT>(lParam));
        return 0;
    case WM_MOVE:
        // Positions are signed 16-bit values: a left edge of -5 travels as 65531 and is turned
        // back into -5. The sizes below stay unsigned.
        OnMove(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
        return 0;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_KEYUP:
        OnKeyUp(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), CPoint::FromLParam(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), CPoint::FromLParam(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam), CPoint::FromLParam(lParam));
        return 0;
    case WM_RBUTTONDOWN:
        OnRButtonDown(static_cast<UINT>(wParam), CPoint::FromLParam(lParam));
        return 0;
    case WM_RBUTTONUP:
        OnRButtonUp(static_cast<UINT>(wParam), CPoint::FromLParam(lParam));
        return 0;
    case WM_GETDLGCODE:
        return OnGetDlgCode();
    default:
        break;
    }
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_SETTEXT:
        m_strText = lParam ? reinterpret_cast<const char*>(lParam) : "";
        return TRUE;
    case WM_GETTEXT:
        return GetWindowText(reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return GetWindowTextLength();
    case WM_CLOSE:
        // This may delete the object, so nothing of it may be used afterwards.
        DestroyWindow();
        return 0;
    case WM_GETDLGCODE:
        if (m_strClass == "Button") {
            DWORD type = m_dwStyle & BS_TYPEMASK;
            if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return DLGC_RADIOBUTTON | DLGC_BUTTON;
            if (type == BS_DEFPUSHBUTTON) return DLGC_DEFPUSHBUTTON | DLGC_BUTTON;
            if (type == BS_PUSHBUTTON) return DLGC_UNDEFPUSHBUTTON | DLGC_BUTTON;
            return DLGC_BUTTON;
        }
        if (m_strClass == "Static") return DLGC_STATIC;
        return 0;
    case BM_GETCHECK:
        return static_cast<LRESULT>(m_nCheck);
    case BM_SETCHECK:
        m_nCheck = wParam;
        return 0;
    case BM_CLICK:
        // A click reaches the parent as WM_COMMAND with the button's id in the low word and zero,
        // the clicked notification, in the high one. Other classes and buttons without a parent
        // ignore it.
        if (m_strClass == "Button" && m_pParent)
            ::SendMessage(m_pParent, WM_COMMAND, m_nID & 0xFFFF, reinterpret_cast<LPARAM>(this));
        return 0;
    default:
        return 0;
    }
}

int CWnd::OnCreate(CREATESTRUCT*) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    // Only the low word is the command id; the notification in the high word is not looked at, so
    // a mapped handler runs for any notification from that id.
    auto it = m_commands.find(LOWORD(wParam));
    if (it == m_commands.end()) return FALSE;
    auto handler = it->second; // the handler may destroy or delete this window
    handler();
    return TRUE;
}

void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }

// ---- timers ----

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse) {
    if (!m_hWnd) return 0;
    auto& s = WindowToolkit::Get();
    elapse = std::max(elapse, kMinTimerElapse);
    uint32_t due = platform::GetTickCount() + elapse;
    auto it = std::find_if(s.timers.begin(), s.timers.end(),
                           [&](const Timer& t) { return t.wnd == this && t.id == id; });
    if (it != s.timers.end()) {
        it->elapse = elapse;
        it->due = due;
    } else {
        s.timers.push_back(Timer{this, id, elapse, due, s.timerOrder++});
    }
    // KillTimer still expects the id that was passed in: a timer set with id 0 is killed with 0,
    // not with the 1 returned here.
    return id ? id : 1; // nonzero on success, even for timer id 0
}

// No WM_TIMER made by the toolkit waits in the queue, so removing the entry is enough to silence
// it.
BOOL CWnd::KillTimer(UINT_PTR id) {
    auto& s = WindowToolkit::Get();
    auto it = std::find_if(s.timers.begin(), s.timers.end(),
                           [&](const Timer& t) { return t.wnd == this && t.id == id; });
    if (it == s.timers.end()) return FALSE;
    s.timers.erase(it);
    return TRUE;
}

// ---- tree ----

CWnd* CWnd::GetWindow(UINT relation) const {
    if (!m_hWnd) return nullptr;
    if (relation == GW_CHILD) return m_children.empty() ? nullptr : m_children.front();
    if (relation == GW_OWNER) return m_pOwner;
    const auto& sibs = Siblings();
    auto it = std::find(sibs.begin(), sibs.end(), this);
    if (it == sibs.end()) return nullptr;
    switch (relation) {
    case GW_HWNDFIRST:
        return sibs.front();
    case GW_HWNDLAST:
        return sibs.back();
    case GW_HWNDNEXT:
        return it + 1 == sibs.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == sibs.begin() ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

// Looks at direct children only; if several share an id, the first in window order wins.
CWnd* CWnd::GetDlgItem(int id) const {
    for (CWnd* c : m_children)
        if (static_cast<int>(c->m_nID) == id) return c;
    return nullptr;
}

// True for descendants at any depth, but not for the window itself.
bool CWnd::IsChild(const CWnd* wnd) const {
    if (!wnd || !m_hWnd) return false;
    for (const CWnd* p = wnd->m_pParent; p; p = p->m_pParent)
        if (p == this) return true;
    return false;
}

// ---- text, styles, id ----

void CWnd::SetWindowText(const char* text) {
    ::SendMessage(this, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

// Returns the characters copied without the ending zero, cutting text that is too long:
// \"Options\" with maxCount 5 gives \"Opti\" and 4.
int CWnd::GetWindowText(char* buffer, int maxCount) const {
    if (!buffer || maxCount <= 0) return 0;
    int n = std::min(static_cast<int>(m_strText.size()), maxCount - 1);
    std::memcpy(buffer, m_strText.data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

// Bits are removed before others are added, so a bit in both masks ends up set. FALSE means
// nothing changed; no message is sent, even if visibility or the disabled bit is altered.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
    DWORD style = (m_dwStyle & ~remove) | add;
    if (style == m_dwStyle) return FALSE;
    m_dwStyle = style;
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
    DWORD style = (m_dwExStyle & ~remove) | add;
    if (style == m_dwExStyle) return FALSE;
    m_dwExStyle = style;
    return TRUE;
}

int CWnd::SetDlgCtrlID(int id) {
    int old = static_cast<int>(m_nID);
    m_nID = static_cast<UINT>(id);
    return old;
}

// ---- visibility ----

BOOL CWnd::ShowWindow(int cmdShow) {
    BOOL was = (m_dwStyle & WS_VISIBLE) ? TRUE : FALSE;
    if (!m_hWnd) return was;
    BOOL show = cmdShow != SW_HIDE;
    if (show != was) {
        ::SendMessage(this, WM_SHOWWINDOW, show, 0);
        // The WM_SHOWWINDOW handler runs before the style changes and may have destroyed the
        // window.
        if (!m_hWnd) return was;
        if (show) m_dwStyle |= WS_VISIBLE;
        else m_dwStyle &= ~WS_VISIBLE;
    }
    return was;
}

// The window counts as visible only if all its ancestors are too; its own WS_VISIBLE bit may be
// set while a hidden parent keeps it out of sight.
bool CWnd::IsWindowVisible() const {
    if (!m_hWnd) return false;
    for (const CWnd* w = this; w; w = w->m_pParent)
        if (!(w->m_dwStyle & WS_VISIBLE)) return false;
    return true;
}

BOOL CWnd::EnableWindow(BOOL enable) {
    BOOL wasDisabled = (m_dwStyle & WS_DISABLED) ? TRUE : FALSE;
    if (!m_hWnd) return wasDisabled;
    // Equal values mean a change is due: enabling a disabled window or disabling an enabled one.
    // Otherwise no WM_ENABLE is sent.
    if ((enable != 0) == (wasDisabled != 0)) {
        if (enable) m_dwStyle &= ~WS_DISABLED;
        else m_dwStyle |= WS_DISABLED;
        ::SendMessage(this, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return wasDisabled;
}

// ---- rectangles ----

CPoint CWnd::ScreenOrigin() const {
    CPoint p(m_rect.left, m_rect.top);
    for (const CWnd* w = m_pParent; w; w = w->m_pParent) p.Offset(w->m_rect.left, w->m_rect.top);
    return p;
}

void CWnd::GetWindowRect(LPRECT rect) const {
    if (!rect) return;
    *rect = CRect(ScreenOrigin(), m_rect.Size());
}

// Windows have no border or caption here: the client area is the whole rectangle moved to (0, 0),
// so one origin serves both kinds of coordinates.
void CWnd::GetClientRect(LPRECT rect) const {
    if (!rect) return;
    *rect = CRect(0, 0, m_rect.Width(), m_rect.Height());
}

void CWnd::ClientToScreen(LPPOINT point) const {
    if (!point) return;
    CPoint o = ScreenOrigin();
    point->x += o.x, point->y += o.y;
}

void CWnd::ClientToScreen(LPRECT rect) const {
    if (!rect) return;
    CPoint o = ScreenOrigin();
    static_cast<CRect*>(rect)->OffsetRect(o);
}

void CWnd::ScreenToClient(LPPOINT point) const {
    if (!point) return;
    CPoint o = ScreenOrigin();
    point->x -= o.x, point->y -= o.y;
}

void CWnd::ScreenToClient(LPRECT rect) const {
    if (!rect) return;
    CPoint o = ScreenOrigin();
    static_cast<CRect*>(rect)->OffsetRect(-o.x, -o.y);
}

// Goes through screen coordinates, which are also the result when to is null. From a window at
// (100, 50) to one at (30, 20), the point (5, 5) becomes (105, 55) and then (75, 35).
void CWnd::MapWindowPoints(const CWnd* to, LPRECT rect) const {
    ClientToScreen(rect);
    if (to) to->ScreenToClient(rect);
}

void CWnd::MapWindowPoints(const CWnd* to, LPPOINT points, UINT count) const {
    if (!points) return;
    for (UINT i = 0; i < count; ++i) {
        ClientToScreen(&points[i]);
        if (to) to->ScreenToClient(&points[i]);
    }
}

// Position, size and order are all in place before the first message goes out, so handlers see the
// final state. As a handler may destroy the window, m_hWnd is tested again before each further
// message.
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!m_hWnd) return FALSE;
    CRect old = m_rect;
    CRect r = old;
    if (!(flags & SWP_NOMOVE)) r.MoveToXY(x, y);
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + cx;
        r.bottom = r.top + cy;
    }
    m_rect = r;
    if (!(flags & SWP_NOZORDER) && insertAfter != this) {
        auto& sibs = Siblings();
        // Taken out before the new place is looked up, since erasing would make an earlier
        // iterator invalid.
        sibs.erase(std::remove(sibs.begin(), sibs.end(), this), sibs.end());
        auto at = sibs.begin(); // &wndTop or null: first
        if (insertAfter == &wndBottom) {
            at = sibs.end();
        } else if (insertAfter && insertAfter != &wndTop) {
            auto it = std::find(sibs.begin(), sibs.end(), insertAfter);
            // A window that is not a sibling cannot be followed, so this one goes first instead.
            at = it == sibs.end() ? sibs.begin() : it + 1;
        }
        sibs.insert(at, this);
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(SW_SHOW);
    if ((flags & SWP_HIDEWINDOW) && m_hWnd) ShowWindow(SW_HIDE);
    // Compares the local copies, so a handler that moves the window again does not affect which
    // messages are sent here. An unchanged position or size sends none.
    if (m_hWnd && r.TopLeft() != old.TopLeft())
        ::SendMessage(this, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
    if (m_hWnd && (r.Width() != old.Width() || r.Height() != old.Height()))
        ::SendMessage(this, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.Width(), r.Height()));
    return TRUE;
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL) {
    // SWP_NOZORDER is needed: with a null insertAfter the window would otherwise jump to the front
    // of its siblings.
    SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
    if (rect) MoveWindow(rect->left, rect->top, rect->Width(), rect->Height(), repaint);
}

// ---- data exchange ----

BOOL CWnd::UpdateData(BOOL save) {
    CDataExchange dx(this, save);
    try {
        DoDataExchange(&dx);
    } catch (const CDataExchange::failure&) {
        return FALSE;
    }
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}
