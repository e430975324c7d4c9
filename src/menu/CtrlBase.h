// The base of every menu control: a child window that takes its font from the menu font map,
// keeps its text, refuses input the menu did not send, and draws itself onto a surface.
#pragma once

#include "menu/DialogData.h"
#include "platform/window/Window.h"

#include <string>

class CDC;
class CFont;
class CPrivateFont;
class CSurface;
class CDialogBitmap;

// Draw states.
constexpr int kDrawChecked = 1;
constexpr int kDrawChecked2 = 2;
constexpr int kDrawPressed = 4;
constexpr int kDrawHighlight = 8;

class CCtrlBase : public CWnd {
public:
    CCtrlBase() = default;
    ~CCtrlBase() override;

    // From a child window of a template dialog: the control its class name and text choose,
    // with its window made on dlg; null for a class no control stands for.
    static CCtrlBase* CreateFromTemplateItem(CWnd* pItem, CWnd* pDlg);
    // From a record of a dialog data file; null for a class id no control has.
    static CCtrlBase* CreateFromData(const dialogDataRecord& record, CWnd* pDlg);
    // The control's record for the dialog data file.
    dialogDataRecord WriteData() const;

    virtual void SetText(const std::string& text) { m_strText = text; }
    virtual std::string GetDrawText() const { return m_strText; }
    virtual void Attach(int nID, CWnd* pDlg);
    virtual LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    virtual void Draw(int left, int top, int right, int bottom, CSurface* pSurface, int nState);

    // Gives the control a font (one more use of the cached font); null draws with the context's.
    void SetFont(CPrivateFont* pFont);
    CPrivateFont* GetFont() const { return m_pFont; }
    void DrawLabel(CDC* pDC, std::string text, RECT rc, int nState);
    static void DarkenRect(const RECT& rc);
    static void LightenRect(const RECT& rc);
    void GrabCapture();
    void DropCapture();
    void TakeFocus();
    static COLORREF MenuColor(int index);

    // True for the controls Tab and the arrows move the focus to.
    virtual bool TakesFocus() const { return false; }

    const std::string& GetText() const { return m_strText; }
    int GetID() const { return m_nID; }
    UINT GetDrawFlags() const { return m_nDrawFlags; }
    void SetDrawFlags(UINT flags) { m_nDrawFlags = flags; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnNcDestroy() override;
    void OnKeyDown(UINT, UINT, UINT) override {}
    void OnKeyUp(UINT, UINT, UINT) override {}
    void OnChar(UINT, UINT, UINT) override {}
    // The window's rectangle in its parent's client coordinates.
    RECT RectInParent() const;

    CPrivateFont* m_pFont = nullptr;
    std::string m_strText;
    int m_nID = 0;
    UINT m_nDrawFlags = 0;
};

// The input filter of every menu window: false for a keyboard or mouse message the menu
// globals did not send (it goes to the default window procedure).
bool IsMenuDispatched(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam);
// The text with blanks (space, tab, line ends) removed from both ends.
std::string TrimText(const std::string& text);
// The text without any '&'.
std::string StripAmpersands(std::string text);
// The draw flags a button's style gives.
UINT ButtonDrawFlags(DWORD style);
