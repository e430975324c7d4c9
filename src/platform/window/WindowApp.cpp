// The application object and the message loop.
#include "platform/Backend.h"
#include "platform/res/Resources.h"
#include "platform/fs/Settings.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"

using platform::wnd::CurrentApp;

namespace {
// Longest wait for the backend when no timer is due sooner.
constexpr uint32_t kMaxWaitMs = 100;
} // namespace

// Goes through the application object when one exists, so the box carries its name. With no
// application object the title is empty.
int AfxMessageBox(const std::string& text, UINT type, UINT helpId) {
    if (CWinApp* app = AfxGetApp()) return app->DoMessageBox(text, type, helpId);
    platform::GetBackend().ShowMessage("", text);
    return IDOK;
}

// A null name is stored as empty, which sends GetAppName to its fallbacks. Clearing the quit
// request keeps one left by an earlier application from ending this one's Run at once.
CWinApp::CWinApp(const char* appName) : m_strAppName(appName ? appName : "") {
    CurrentApp() = this;
    platform::wnd::ClearQuitRequest();
}

CWinApp::~CWinApp() {
    // A newer application object may already have taken the slot, and it must stay registered.
    if (CurrentApp() == this) CurrentApp() = nullptr;
}

std::string CWinApp::GetAppName() const {
    if (!m_strAppName.empty()) return m_strAppName;
    std::string title;
    if (platform::res::Resources().LoadString(IDS_APP_TITLE, title) && !title.empty())
        return title.substr(0, title.find('\n'));
    return "App";
}

void CWinApp::SetRegistryKey(const char* company) {
    m_strRegistryKey = company ? company : "";
    platform::settings::SetRegistryKey(m_strRegistryKey, GetAppName());
}

int CWinApp::DoMessageBox(const std::string& prompt, UINT, UINT) {
    platform::GetBackend().ShowMessage(GetAppName(), prompt);
    return IDOK;
}

int CWinApp::Main() {
    if (!InitInstance()) return ExitInstance();
    return Run();
}

// Returns true for any event, even one ignored here, because Run uses the result to restart idle
// work.
bool CWinApp::PumpBackendEvents() {
    std::vector<platform::Event> events;
    platform::GetBackend().PumpEvents(events);
    for (const auto& e : events) {
        switch (e.type) {
        case platform::Event::Type::Activate:
            // Tested for each event, since a handler run for an earlier one may have destroyed the
            // window.
            if (::IsWindow(m_pMainWnd)) ::SendMessage(m_pMainWnd, WM_ACTIVATEAPP, e.active ? TRUE : FALSE, 0);
            break;
        case platform::Event::Type::Quit:
            // The close button asks the main window; without one the program just ends.
            if (::IsWindow(m_pMainWnd)) ::SendMessage(m_pMainWnd, WM_CLOSE, 0, 0);
            else PostQuitMessage(0);
            break;
        default: // keys and the mouse are read from the input state, not as messages
            break;
        }
    }
    return !events.empty();
}

// Each pass pumps the backend, then takes at most one message. Idle work runs only when the queue
// is empty, and the wait comes only after OnIdle has returned false. An event or a message resets
// the count, so OnIdle sees 0, 1, 2 and so on afresh.
int CWinApp::Run() {
    bool idle = true;
    LONG count = 0;
    for (;;) {
        if (PumpBackendEvents()) {
            idle = true;
            count = 0;
        }
        MSG msg;
        if (::PeekMessage(msg)) {
            if (msg.message == WM_QUIT) {
                m_nExitCode = static_cast<int>(msg.wParam);
                break;
            }
            ::DispatchMessage(msg);
            idle = true;
            count = 0;
            continue;
        }
        if (idle) {
            if (!OnIdle(count++)) idle = false;
            continue;
        }
        // With a timer due in 30 ms the wait is at most 30 ms; with none due sooner it is 100.
        platform::GetBackend().WaitEvent(platform::wnd::NextTimerDelay(kMaxWaitMs));
    }
    return ExitInstance();
}
