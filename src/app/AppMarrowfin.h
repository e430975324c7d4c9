// The application object: start-up, the idle handler that runs one tick per idle call while
// the game is active, and shut-down.
#pragma once

#include "app/CommandLine.h"
#include "platform/window/Window.h"

#include <cstdio>
#include <memory>

class CMainFrame;
class CGlobalInfo;

class CAppMarrowfin : public CWinApp {
public:
    explicit CAppMarrowfin(const CommandLineOptions& options = {});
    ~CAppMarrowfin() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL OnIdle(LONG count) override;
    int DoMessageBox(const std::string& prompt, UINT type, UINT helpId) override;

    // 0 none, 1 record, 2 play: the whole line compared, ignoring case.
    static int DemoModeFromCommandLine(const std::string& line);

    CMainFrame* m_pFrame = nullptr;
    CGlobalInfo* m_pGlobalInfo = nullptr;

private:
    void AfterFrame();
    void WriteTraceLine(long frame);

    struct closeFile {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    CommandLineOptions m_options;
    std::unique_ptr<std::FILE, closeFile> m_trace; // --trace
};
