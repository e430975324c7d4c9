// The base of every menu screen: a 640x480 child window with a background bitmap, its
// controls built from the screen's dialog data file (or from its dialog template the first
// time, writing the file), and the result it ends with.
#pragma once

#include "platform/window/Window.h"

#include <string>
#include <vector>

class CCtrlBase;
class CPrivateFont;
class CSurface;

class CDialogBitmap : public CWnd {
public:
    // Opens the screen of a template on the parent (the opening screen, or the main frame).
    CDialogBitmap(int nTemplateId, CWnd* pParent);
    ~CDialogBitmap() override = 0;

    virtual void EndDialog(int nResult);
    virtual void OnChildClosed() {}
    virtual void DrawBackground(CSurface* pSurface);
    virtual LRESULT OnReactivate(WPARAM wParam, LPARAM lParam);
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    // The screen's keys after the focused control had them: Tab moves the focus in window
    // order, the arrows by position on the screen (only when the control does not use them
    // itself), Enter confirms the screen
    // unless the focused control takes it, Escape cancels unless it wants every key.
    virtual void NavigateByKey(int vk, CWnd* pFocusCtrl, LRESULT focusCode);

    int GetResult() const { return m_nResult; }
    void SetBackground(int nBitmapId);
    int GetBackground() const { return m_nBackground; }
    void RemoveControl(CCtrlBase* pCtrl);
    const std::vector<CCtrlBase*>& GetControls() const { return m_controls; }
    CCtrlBase* GetControl(int nID) const;
    CDialogBitmap* GetChild() const { return m_pChild; }
    int GetTemplateId() const { return m_nTemplateId; }

    bool LoadDialogData(int nTemplateId);
    bool SaveDialogData(int nTemplateId);

    // The background surface all screens share (null while no screen lives).
    static CSurface* GetBackgroundSurface();
    static int GetLiveCount();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    static constexpr int kDefaultBackground = 13003;
    static constexpr int kBackCommand = 1003;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;
    void OnKeyDown(UINT, UINT, UINT) override {}
    void OnKeyUp(UINT, UINT, UINT) override {}
    void OnChar(UINT, UINT, UINT) override {}
    // Moves the menu focus to the next (or previous) control that takes it: in window order,
    // or top to bottom and left to right on the screen.
    void MoveFocus(CWnd* pFrom, bool bForward, bool bByPosition);
    void BuildFromTemplate(int nTemplateId);
    void AddControl(CCtrlBase* pCtrl, int nID);

    int m_nResult = 0;
    RECT m_rcSource{0, 0, 640, 480};
    std::vector<CCtrlBase*> m_controls;
    CDialogBitmap* m_pChild = nullptr;
    CDialogBitmap* m_pOpener = nullptr; // the screen that opened this one, if a screen did
    BOOL m_bFirstDraw = TRUE;
    CPrivateFont* m_pFont = nullptr;
    int m_nBackground = kDefaultBackground;
    int m_nTemplateId = 0;
};
