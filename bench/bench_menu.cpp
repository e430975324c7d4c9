// One menu frame of the main menu, as the menu section runs it: the input poll, the routing of
// the frame's key and mouse events, the background, the seven buttons' labels and the pointer
// drawn into the back buffer. The pointer moves over the buttons, so the highlight and the
// rollover move with it. And one frame of the handbook, whose 3-D view renders a turning fish
// of about 300 triangles over the background. Runs in a folder of its own (the menu art is the
// plain fallback).
#include "device/Direct3DIM.h"
#include "device/DirectDraw.h"
#include "device/DirectInput.h"
#include "device/DirectSound.h"
#include "device/Surface.h"
#include "device/TextureCache.h"
#include "files/MgrFile.h"
#include "menu/MenuGlobal.h"
#include "menu/controls/CtrlD3d.h"
#include "menu/screens/DlgHandbook.h"
#include "menu/screens/DlgMainMenu.h"
#include "platform/Backend.h"
#include "platform/Clock.h"
#include "platform/fs/Settings.h"
#include "platform/headless/HeadlessBackend.h"
#include "scene/Model.h"
#include "scene/RenderEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// The menu's services on a headless display, in a folder of their own; run(frame, backend,
// input, primary) runs the benchmark's loop.
template <class Run> void withMenu(const std::string& tag, Run run) {
    const fs::path dir = fs::temp_directory_path() / ("mf-bench-" + tag + "-" + std::to_string(::getpid()));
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
        CRenderEngine engine;
        CDirectInput input;
        CDirectSound sound;
        CWnd frame;
        frame.Create(nullptr, "frame", WS_VISIBLE, RECT{0, 0, 640, 480}, nullptr, 0);
        CMenuGlobal menu("menuData\\Global.nfo");
        menu.Activate(&frame);
        run(frame, *backend, input, primary);
    }
    platform::SetBackend(nullptr);
    platform::settings::SetConfigDir("");
    fs::current_path(old);
    fs::remove_all(dir);
}

// One frame as the menu section runs it; mouseDx > 0 makes it a frame with a mouse move.
void menuFrame(platform::HeadlessBackend& backend, CDirectInput& input, int mouseDx = 0) {
    std::vector<platform::Event> events;
    backend.PumpEvents(events);
    if (mouseDx) backend.Input().mouseDx = mouseDx;
    input.Poll();
    GlobalPtr<CMenuGlobal>::Get()->DoFrame();
    DispatchPendingMessages();
}

void BM_MainMenuFrame(benchmark::State& state) {
    withMenu("menu", [&](CWnd& frame, platform::HeadlessBackend& backend, CDirectInput& input, CD3DSurface& primary) {
        CDlgMainMenu main(&frame);
        int step = 0;
        for (auto _ : state) {
            const int y = 20 + (step++ * 7) % 440;
            input.SetPointer(320, y);
            menuFrame(backend, input, 1); // a move, so the buttons see the pointer
            benchmark::DoNotOptimize(primary.GetRenderTarget()->Pixels()[y * 640 + 320]);
        }
        main.DestroyWindow();
    });
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

// A fish along z: an ellipsoid of 12 x 13 quads with one striped texture.
ModelData fishModel() {
    ModelData d;
    d.textureNames = {"bench fish.bmp"};
    const int seg = 12, rings = 13;
    for (int r = 0; r <= rings; ++r)
        for (int k = 0; k <= seg; ++k) {
            const float t = static_cast<float>(r) / rings, a = static_cast<float>(k) / seg * 6.2831853f;
            const float radius = std::sin(t * 3.14159265f) * 0.9f + 0.05f;
            d.vertices.push_back({radius * std::cos(a) * 0.5f, radius * std::sin(a), 2.0f - 4.0f * t});
            d.texCoords.push_back({t, static_cast<float>(k) / seg});
        }
    auto face = [&](int a, int b, int c) {
        CModel::modelFace f;
        f.vertex[0] = f.texCoord[0] = a;
        f.vertex[1] = f.texCoord[1] = b;
        f.vertex[2] = f.texCoord[2] = c;
        d.faces.push_back(f);
    };
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < seg; ++k) {
            const int i = r * (seg + 1) + k;
            face(i, i + seg + 1, i + 1);
            face(i + 1, i + seg + 1, i + seg + 2);
        }
    return d;
}

void BM_HandbookFrame(benchmark::State& state) {
    withMenu("handbook", [&](CWnd& frame, platform::HeadlessBackend& backend, CDirectInput& input, CD3DSurface& primary) {
        fs::create_directories("menuData");
        fs::create_directories("fish");
        std::ofstream("menuData/fish.hbk") << "[Bench Fish]\nA fish for measuring.\n";
        std::ofstream("menuData/Bench.hbk") << "Bench Fish\n";
        const std::vector<uint8_t> bytes = WriteModelFile(fishModel());
        std::ofstream("fish/Bench Fish.model", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        texturecache::SetLoader([](const std::string&) {
            std::vector<uint16_t> px(64 * 64);
            for (int i = 0; i < 64 * 64; ++i) px[static_cast<size_t>(i)] = ((i % 64) / 6) % 2 ? 0xFC00 : 0xFFDF;
            return platform::RasterTexture::Create(px.data(), 64, 64, 64, false, 0);
        });
        CDlgHandbook::Database() = {};
        {
            CDlgHandbook handbook(&frame, "Bench", 13003, 0);
            auto* view = dynamic_cast<CCtrlD3d*>(handbook.GetControl(CDlgHandbook::kView));
            if (!view || !view->GetModelFrame()) state.SkipWithError("the handbook shows no fish");
            else
                for (auto _ : state) {
                    platform::Sleep(16);
                    menuFrame(backend, input);
                    benchmark::DoNotOptimize(primary.GetRenderTarget()->Pixels()[240 * 640 + 400]);
                }
        }
        CDlgHandbook::Database() = {};
        texturecache::SetLoader(nullptr);
        texturecache::Reset();
    });
}
BENCHMARK(BM_HandbookFrame)->Unit(benchmark::kMicrosecond);


} // namespace

BENCHMARK_MAIN();
