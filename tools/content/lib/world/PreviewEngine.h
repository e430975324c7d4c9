// The game's own rendering set up for the content tool's pictures: file manager over a game
// root, display object, texture cache, 3-D device and render engine over a memory target.
#pragma once

#include "device/DirectDraw.h"
#include "device/Direct3DIM.h"
#include "device/TextureCache.h"
#include "files/MgrFile.h"
#include "platform/fs/Settings.h"
#include "scene/RenderEngine.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace content::world {

constexpr int kWidth = 640, kHeight = 480;

struct Engine {
    std::string configDir;
    std::unique_ptr<CMgrFile> files;
    std::unique_ptr<CDirectDraw> dd;
    std::vector<uint16_t> color, z;
    std::unique_ptr<CDirect3DIM> d3d;
    std::unique_ptr<CRenderEngine> engine;

    explicit Engine(const std::string& root) : color(size_t(kWidth) * kHeight), z(size_t(kWidth) * kHeight) {
        // Display settings are read from a folder of our own, never the player's.
        configDir = (std::filesystem::temp_directory_path() / ("mfcontent-preview-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(configDir);
        platform::settings::SetConfigDir(configDir);
        if (!GlobalPtr<CMgrFile>::Exists()) files = std::make_unique<CMgrFile>();
        CMgrFile::ResetPaths();
        RegisterDataPaths(*GlobalPtr<CMgrFile>::Get(), root);
        dd = std::make_unique<CDirectDraw>();
        texturecache::Reset();
        d3d = std::make_unique<CDirect3DIM>([this] { return platform::RenderTarget{color.data(), kWidth, z.data(), kWidth, kWidth, kHeight}; });
        engine = std::make_unique<CRenderEngine>();
        engine->SetViewportRect(RECT{0, 0, kWidth, kHeight});
    }
    ~Engine() {
        engine.reset();
        d3d.reset();
        texturecache::Reset();
        dd.reset();
        CMgrFile::ResetPaths();
        files.reset();
        platform::settings::SetConfigDir("");
        std::error_code ec;
        std::filesystem::remove_all(configDir, ec);
    }
};


// Runs f(engine) with the working folder at the game root, restoring it afterwards.
template <class F> void InRoot(const std::string& root, F f) {
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(root);
    try {
        Engine e(std::filesystem::current_path().string());
        f(e);
    } catch (...) {
        std::filesystem::current_path(old);
        throw;
    }
    std::filesystem::current_path(old);
}


} // namespace content::world
