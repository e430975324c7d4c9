// The top-level frame window.
#include "platform/window/Window.h"

#include "platform/Backend.h"
#include "platform/res/Resources.h"

const CRect CFrameWnd::rectDefault(0, 0, 640, 480);

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // Supplies a class for a frame created without one, as LoadFrame does.
    if (cs.lpszClass.empty()) cs.lpszClass = AfxRegisterWndClass(0);
    return TRUE;
}

BOOL CFrameWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                       CWnd* parent, const char*, DWORD exStyle, CCreateContext* context) {
    return CreateEx(exStyle, className, windowName, style, rect, parent, 0, context);
}

BOOL CFrameWnd::LoadFrame(UINT id, DWORD defaultStyle, CWnd* parent, CCreateContext* context) {
    m_nIDHelp = id;
    // The bundle may hold no such string: the title stays empty and the game's window keeps
    // the title it was opened with.
    std::string text;
    // Keeps the text before the first newline: "Game\nDocument" gives "Game".
    if (platform::res::Resources().LoadString(id, text)) m_strTitle = text.substr(0, text.find('\n'));
    if (!CreateEx(0, nullptr, "", defaultStyle, rectDefault, parent, 0, context)) return FALSE;
    ModifyStyle(WS_CAPTION, 0);
    // Set after creation so that it passes through WM_SETTEXT, where DefWindowProc hands it to the
    // backend.
    if (!m_strTitle.empty()) SetWindowText(m_strTitle);
    return TRUE;
}

LRESULT CFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT r = CWnd::DefWindowProc(message, wParam, lParam);
    // The base class has already run, so GetWindowText reads the new text. A child frame is left
    // out because the backend's title belongs to the top-level window.
    if (message == WM_SETTEXT && !(GetStyle() & WS_CHILD)) {
        std::string text;
        GetWindowText(text);
        platform::GetBackend().SetTitle(text);
    }
    return r;
}
