#include "app/AppMarrowfin.h"
#include "platform/Text.h"

#include "app/GameState.h"
#include "app/GlobalInfo.h"
#include "app/MainFrame.h"
#include "device/DirectDraw.h"
#include "device/DirectInput.h"
#include "device/DirectSound.h"
#include "device/ScreenShot.h"
#include "device/Surface.h"
#include "files/saved/GameRecords.h"
#include "files/MgrFile.h"
#include "files/saved/Profile.h"
#include "platform/Backend.h"
#include "platform/Crt.h"
#include "platform/Log.h"
#include "platform/fs/Files.h"
#include "platform/gfx/Surface.h"
#include "platform/res/Resources.h"
#include "scene/RenderEngine.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// FNV-1a over the visible pixels of each row.
uint64_t pictureHash(const platform::gfx::Surface& s) {
    uint64_t h = 14695981039346656037ull;
    for (int y = 0; y < s.Height(); ++y) {
        const uint16_t* row = s.Pixels() + size_t(y) * s.PitchPixels();
        for (int x = 0; x < s.Width(); ++x) {
            h = (h ^ (row[x] & 0xFF)) * 1099511628211ull;
            h = (h ^ (row[x] >> 8)) * 1099511628211ull;
        }
    }
    return h;
}

bool loadResourceString(uint32_t id, std::string& out) {
    return platform::res::Resources().LoadString(id, out);
}

} // namespace

CAppMarrowfin::CAppMarrowfin(const CommandLineOptions& options) : m_options(options) {
    m_lpCmdLine = options.gameLine;
}

CAppMarrowfin::~CAppMarrowfin() = default;

int CAppMarrowfin::DemoModeFromCommandLine(const std::string& line) {
    if (line.empty()) return 0;
    if (platform::EqualsNoCase(line, "/record")) return 1;
    if (platform::EqualsNoCase(line, "/play")) return 2;
    return 0;
}

BOOL CAppMarrowfin::InitInstance() {
    ShowCursor(FALSE);
    g_nMenuEntry = MENU_ENTRY_START;
    SetRegistryKey("Halvard");
    int demoMode = DemoModeFromCommandLine(m_lpCmdLine);

    // The records name places from the string table; records and profiles know each other.
    SetRecordsStringTable(&loadResourceString);
    InstallProfileHooks();

    m_pFrame = new CMainFrame();
    m_pMainWnd = m_pFrame;
    m_pFrame->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr);

    m_pGlobalInfo = new CGlobalInfo();
    GlobalPtr<CDirectInput>::Get()->SetDemoMode(demoMode, "mfn.qdr");
    m_pGlobalInfo->Init(m_pFrame);
    platform::log::Step("display, sound, music and input up");

    std::string cwd = platform::fs::GetCurrentDirectory();
    auto* files = new CMgrFile(); // lives until the process ends
    RegisterDataPaths(*files, cwd);

    new CRenderEngine();
    m_pFrame->ShowWindow(SW_SHOW);
    if (m_options.dive >= 0) {
        // The menu StartGame makes opens nothing (no start-up clips, no question): the dive
        // takes its place at once.
        g_nGameType = GAME_SINGLE_DIVE;
        g_nMenuEntry = MENU_ENTRY_AFTER_DIVE;
    }
    m_pFrame->StartGame();
    if (m_options.dive >= 0) m_pFrame->StartDive(m_options.dive);
    platform::log::Step("game started");
    return TRUE;
}

int CAppMarrowfin::ExitInstance() {
    if (GlobalPtr<CRenderEngine>::Exists()) delete GlobalPtr<CRenderEngine>::Get();
    delete m_pFrame;
    m_pFrame = nullptr;
    m_pMainWnd = nullptr;
    delete m_pGlobalInfo;
    m_pGlobalInfo = nullptr;
    ShowCursor(TRUE);
    return CWinApp::ExitInstance();
}

BOOL CAppMarrowfin::OnIdle(LONG count) {
    BOOL base = CWinApp::OnIdle(count);
    if (!m_pFrame || !m_pFrame->m_bActive) return base;
    m_pGlobalInfo->Tick();
    AfterFrame();
    return TRUE;
}

int CAppMarrowfin::DoMessageBox(const std::string& prompt, UINT type, UINT helpId) {
    GlobalPtr<CDirectDraw>::Get()->FlipToGDI(1);
    return CWinApp::DoMessageBox(prompt, type, helpId);
}

// Our own options: pictures after given frames, and an end after a number of frames.
void CAppMarrowfin::AfterFrame() {
    long frame = static_cast<long>(platform::GetBackend().FramesPresented());
    // A tick may present several pictures (a fade), so a picture is taken at the first
    // frame boundary at or after the one asked for.
    for (auto& [at, file] : m_options.shots) {
        if (at < 0 || at > frame || !m_pGlobalInfo->GetPrimary()) continue;
        at = -1;
        std::string error;
        if (!WriteFrontBufferPng(file, *m_pGlobalInfo->GetPrimary(), error))
            throw std::runtime_error("cannot write picture " + file + ": " + error);
    }
    if (!m_options.trace.empty()) WriteTraceLine(frame);
    if (m_options.frames >= 0 && frame >= m_options.frames) PostQuitMessage(0);
}

// One line a tick, so two runs of one input can be compared frame by frame.
void CAppMarrowfin::WriteTraceLine(long frame) {
    if (!m_trace) {
        m_trace.reset(std::fopen(m_options.trace.c_str(), "w"));
        if (!m_trace) throw std::runtime_error("cannot write " + m_options.trace + ": " + std::strerror(errno));
    }
    const platform::gfx::Surface* front = m_pGlobalInfo->GetPrimary() ? m_pGlobalInfo->GetPrimary()->GetFront() : nullptr;
    std::fprintf(m_trace.get(), "%ld %d %08x %016llx\n", frame, static_cast<int>(g_nSectionState), crt::randState(),
                 static_cast<unsigned long long>(front ? pictureHash(*front) : 0));
    std::fflush(m_trace.get());
}
