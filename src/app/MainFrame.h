// The one top-level window: it holds the current game section and a suspended dive, runs the
// section once per tick and switches sections by the game state.
#pragma once

#include "platform/window/Window.h"

#include <functional>

class CGameSection;

class CMainFrame : public CFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnActivateApp(BOOL active, DWORD threadId) override;

    void StartGame();
    // A single dive at a location (0 to 5) without the menus, by the current diver or, when
    // there is none, a diver named "Diver" made for it and not stored; the pier and the menu follow.
    void StartDive(int location);
    // The frame function installed in CGlobalInfo; reaches the frame through its pointer.
    static void OnFrame();
    static CMainFrame* GetFrame() { return s_pFrame; }

    CGameSection* m_pSection = nullptr;
    CGameSection* m_pSuspendedDive = nullptr; // a dive section kept alive under a menu
    int m_bActive = 0;

    // Makes the sections; tests put their own in (kind 1 dive, 2 pier, 3 menu).
    using SectionFactory = std::function<CGameSection*(int kind, CMainFrame* frame)>;
    static void SetSectionFactory(SectionFactory factory);

private:
    void DoFrame();
    void OnCollectionRequest();
    void EndDive();
    void OnCatchLanded();
    void DarkenScreen();
    void NewMenu(int entry);
    void NewPier();
    CGameSection* Make(int kind);
    void DeleteSuspendedDive();
    void ReplaceSection(CGameSection* next);

    static CMainFrame* s_pFrame;
};
