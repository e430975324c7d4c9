// Dialogs built from templates, and data exchange with their controls.
#include "platform/window/Window.h"

#include "platform/res/Resources.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// A template item's window: goes with its dialog.
class TemplateItemWnd : public CWnd {
protected:
    void PostNcDestroy() override { delete this; }
};

} // namespace

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    const platform::res::DialogTemplate* t = platform::res::Resources().FindDialog(static_cast<int>(templateId));
    if (!t) return FALSE;
    return CreateIndirect(*t, parent);
}

BOOL CDialog::CreateIndirect(const platform::res::DialogTemplate& t, CWnd* parent) {
    if (m_hWnd) return FALSE;
    m_nIDTemplate = static_cast<UINT>(t.id);
    DWORD style = t.style;
    if (!parent) style &= ~WS_CHILD; // without a parent it can only be a top-level window
    RECT rc = platform::res::DialogUnitsToPixels(t, t.x, t.y, t.cx, t.cy);
    // The window shows only when the template asks for WS_VISIBLE; it appears once built.
    if (!CreateEx(t.exStyle, "Dialog", t.caption.c_str(), style & ~WS_VISIBLE, rc, parent,
                  static_cast<UINT>(t.id)))
        return FALSE;
    for (const auto& item : t.items) {
        RECT r = platform::res::DialogUnitsToPixels(t, item.x, item.y, item.cx, item.cy);
        auto* w = new TemplateItemWnd;
        if (!w->CreateEx(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD, r,
                         this, static_cast<UINT>(item.id)))
            delete w; // refused before it became a window (an item window never fails later)
        if (!m_hWnd) return FALSE; // an item's handler took the dialog down
    }
    ::SendMessage(this, WM_INITDIALOG, 0, 0);
    if (m_hWnd && (style & WS_VISIBLE)) ShowWindow(SW_SHOW);
    return m_hWnd ? TRUE : FALSE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return OnInitDialog();
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- data exchange ----

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
    CWnd* ctrl = dx->PrepareCtrl(id);
    if (!ctrl) return;
    if (dx->m_bSaveAndValidate) ctrl->GetWindowText(value);
    else ctrl->SetWindowText(value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    CWnd* ctrl = dx->PrepareCtrl(id);
    if (!ctrl) return;
    if (!dx->m_bSaveAndValidate) {
        ctrl->SetWindowText(std::to_string(value));
        return;
    }
    std::string text;
    ctrl->GetWindowText(text);
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(begin, &end, 10);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (end == begin || !end || *end != 0 || errno == ERANGE || v < INT_MIN || v > INT_MAX) dx->Fail();
    value = static_cast<int>(v);
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
    CWnd* ctrl = dx->PrepareCtrl(id);
    if (!ctrl) return;
    if (dx->m_bSaveAndValidate) value = -1;
    int index = 0;
    for (CWnd* w = ctrl; w; w = w->GetWindow(GW_HWNDNEXT)) {
        if (w != ctrl && (w->GetStyle() & WS_GROUP)) break;
        if (!(w->SendMessage(WM_GETDLGCODE) & DLGC_RADIOBUTTON)) continue;
        if (dx->m_bSaveAndValidate) {
            if (value == -1 && w->SendMessage(BM_GETCHECK) != 0) value = index;
        } else {
            w->SendMessage(BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED);
        }
        ++index;
    }
}
