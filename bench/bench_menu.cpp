// One menu frame of the main menu, as the menu section runs it: the input poll, the routing of
// the frame's key and mouse events, the background, the seven buttons' labels and the pointer
// drawn into the back buffer. The pointer moves over the buttons, so the highlight and the
// rollover move with it. Runs in a folder of its own (the menu art is the plain fallback).
#include "device/Direct3DIM.h"
#include "device/DirectDraw.h"
#include "device/DirectInput.h"
#include "device/DirectSound.h"
#include "device/Surface.h"
#include "files/MgrFile.h"
#include "menu/MenuGlobal.h"
#include "menu/screens/DlgMainMenu.h"
#include "platform/Backend.h"
#include "platform/fs/Settings.h"
#include "platform/headless/HeadlessBackend.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

void BM_MainMenuFrame(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("mf-bench-menu-" + std::to_string(::getpid()));
    fs::create_directories(dir / "data");
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    platform::settings::SetConfigDir(dir.string());
    std::freopen("/dev/null", "w", stderr); // the missing-art lines
    {
        CMgrFile files;
        RegisterDataPaths(files, dir.string());
        auto owned = std::make_unique<platform::HeadlessBackend>();
        platform::HeadlessBackend* backend = owned.get();
        platform::SetBackend(std::move(owned));
        backend->OpenWindow("bench", 640, 480, false);
        CDirectDraw dd;
        dd.SetMode(nullptr, 640, 480, 16);
        CD3DSurface primary;
        primary.CreatePrimary(1);
        CDirect3DIM d3d(primary);
        CDirectInput input;
        CDirectSound sound;
        CWnd frame;
        frame.Create(nullptr, "frame", WS_VISIBLE, RECT{0, 0, 640, 480}, nullptr, 0);
        CMenuGlobal menu("menuData\\Global.nfo");
        menu.Activate(&frame);
        CDlgMainMenu main(&frame);
        int step = 0;
        for (auto _ : state) {
            const int y = 20 + (step++ * 7) % 440;
            input.SetPointer(320, y);
            std::vector<platform::Event> events;
            backend->PumpEvents(events);
            backend->Input().mouseDx = 1; // a move, so the buttons see the pointer
            input.Poll();
            menu.DoFrame();
            DispatchPendingMessages();
            benchmark::DoNotOptimize(primary.GetRenderTarget()->Pixels()[y * 640 + 320]);
        }
        main.DestroyWindow();
    }
    platform::SetBackend(nullptr);
    platform::settings::SetConfigDir("");
    fs::current_path(old);
    fs::remove_all(dir);
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
