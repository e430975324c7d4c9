// Shared pieces of the window toolkit tests: a fresh headless backend per test and a window
// that writes every message it receives into a log.
#pragma once

#include "platform/Backend.h"
#include "platform/window/Window.h"
#include "platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wndtest {

inline std::string MessageName(UINT m) {
    switch (m) {
    case WM_NCCREATE: return "NCCREATE";
    case WM_CREATE: return "CREATE";
    case WM_DESTROY: return "DESTROY";
    case WM_NCDESTROY: return "NCDESTROY";
    case WM_SETFOCUS: return "SETFOCUS";
    case WM_KILLFOCUS: return "KILLFOCUS";
    case WM_TIMER: return "TIMER";
    case WM_COMMAND: return "COMMAND";
    case WM_CLOSE: return "CLOSE";
    case WM_ACTIVATEAPP: return "ACTIVATEAPP";
    case WM_SETTEXT: return "SETTEXT";
    case WM_MOVE: return "MOVE";
    case WM_SIZE: return "SIZE";
    case WM_SHOWWINDOW: return "SHOWWINDOW";
    default: return "0x" + std::to_string(m);
    }
}

// Logs "name:MESSAGE" for every message, and "name:post" from PostNcDestroy.
class LogWnd : public CWnd {
public:
    LogWnd(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        m_log.push_back(m_name + ":" + MessageName(message));
        lastWParam = wParam;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void PostNcDestroy() override { m_log.push_back(m_name + ":post"); }
    // Creates a visible child of parent (or a top-level window when parent is null).
    bool Make(CWnd* parent, int id = 0, RECT rc = RECT{0, 0, 10, 10}) {
        DWORD style = WS_VISIBLE | (parent ? WS_CHILD : 0);
        return Create(nullptr, m_name.c_str(), style, rc, parent, static_cast<UINT>(id)) != 0;
    }
    WPARAM lastWParam = 0;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// Every test gets its own virtual clock and no leftovers in the queue.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto b = std::make_unique<platform::HeadlessBackend>();
        backend = b.get();
        platform::SetBackend(std::move(b));
        MSG m;
        while (PeekMessage(m)) {
        }
        ReleaseCapture();
        SetFocus(nullptr);
    }
    void TearDown() override { platform::SetBackend(nullptr); }

    // Only the log lines that start with the name.
    std::vector<std::string> For(const std::string& name) const {
        std::vector<std::string> out;
        for (auto& l : log)
            if (l.rfind(name + ":", 0) == 0) out.push_back(l);
        return out;
    }

    platform::HeadlessBackend* backend = nullptr;
    std::vector<std::string> log;
};

} // namespace wndtest
