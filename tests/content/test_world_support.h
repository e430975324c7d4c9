// The world content generated once per test program into a game root of its own, and the
// game's services needed to load it (file manager with the root's data folders, the display
// object for textures, a render engine over a memory target).
#pragma once

#include "content/lib/Content.h"
#include "device/DirectDraw.h"
#include "device/Direct3DIM.h"
#include "device/TextureCache.h"
#include "device/TextureSurface.h"
#include "files/FileParser.h"
#include "files/MgrFile.h"
#include "platform/fs/Archive.h"
#include "platform/fs/Files.h"
#include "platform/fs/Settings.h"
#include "scene/Model.h"
#include "scene/RenderEngine.h"
#include "support/SharedContent.h"
#include "support/TestUtil.h"
#include "world/FishAI.h"
#include "content/lib/world/Locations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace worldtest {

inline std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}

// The generator groups the tests load: the world and the pictures of the dive and the pier.
inline const std::vector<std::string>& Groups() {
    static const std::vector<std::string> groups = {"world", "pictures"};
    return groups;
}

// Fills an empty folder with the world's generated content (seed 1).
inline void MakeWorld(const std::filesystem::path& into) {
    testutil::SharedContent("world", into, [](const std::filesystem::path& dir) {
        content::Output out(dir.string());
        content::RunGenerators(out, 1, Groups());
    });
}

// The generated root, made on first use and kept for the whole test program.
inline const testutil::TempDir& Root() {
    // A static object, not a leaked one, so the folder goes when the program ends.
    static const testutil::TempDir dir;
    static const bool made = [] {
        MakeWorld(dir.path());
        return true;
    }();
    (void)made;
    return dir;
}

// The game's view of a root (the shared generated one unless given): working folder, data
// folders, display object, texture cache with the bitmap loader, 3-D device and render engine.
class Game {
public:
    Game() : Game(Root().path()) {}
    explicit Game(const std::filesystem::path& root) : m_cwd(root) {
        platform::settings::SetConfigDir(m_config.str());
        m_files = std::make_unique<CMgrFile>();
        CMgrFile::ResetPaths();
        RegisterDataPaths(*m_files, std::filesystem::current_path().string());
        m_dd = std::make_unique<CDirectDraw>();
        texturecache::SetLoader(nullptr);
        texturecache::Reset();
        m_d3d = std::make_unique<CDirect3DIM>(
            [this] { return platform::RenderTarget{m_color.data(), 64, m_z.data(), 64, 64, 48}; });
        m_engine = std::make_unique<CRenderEngine>();
        m_engine->SetViewportRect(RECT{0, 0, 64, 48});
    }
    ~Game() {
        m_engine.reset();
        m_d3d.reset();
        texturecache::Reset();
        texturecache::SetLoader(nullptr);
        m_dd.reset();
        CMgrFile::ResetPaths();
        m_files.reset();
        platform::settings::SetConfigDir("");
    }
    CRenderEngine& Engine() { return *m_engine; }

    // A model loaded by the game's model reader (with its textures), or null with a message.
    static std::unique_ptr<CModelFile, void (*)(CModelFile*)> Load(const std::string& name, std::string& error) {
        auto release = [](CModelFile* m) {
            if (m) m->Release();
        };
        try {
            return {new CModelFile(name), release};
        } catch (const char* msg) {
            error = msg;
        } catch (const std::exception& e) {
            error = e.what();
        } catch (int code) {
            error = "error " + std::to_string(code);
        }
        return {nullptr, release};
    }

private:
    testutil::ScopedCwd m_cwd;
    testutil::TempDir m_config;
    std::unique_ptr<CMgrFile> m_files;
    std::unique_ptr<CDirectDraw> m_dd;
    std::vector<uint16_t> m_color = std::vector<uint16_t>(64 * 48), m_z = std::vector<uint16_t>(64 * 48);
    std::unique_ptr<CDirect3DIM> m_d3d;
    std::unique_ptr<CRenderEngine> m_engine;
};

// The sections of a script as the game's parser reads them: name (lower case) -> value lines.
inline std::vector<std::pair<std::string, std::vector<std::string>>> ReadSections(const std::string& name) {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    CFileParser p(name);
    for (std::string sec = p.ReadSection(); !sec.empty(); sec = p.ReadSection()) {
        out.push_back({Lower(sec), {}});
        for (std::string v = p.ReadValue(); !v.empty(); v = p.ReadValue()) out.back().second.push_back(v);
    }
    return out;
}

inline std::vector<std::string> Section(const std::string& script, const std::string& name) {
    std::vector<std::string> lines;
    for (auto& [sec, values] : ReadSections(script))
        if (sec == Lower(name)) lines.insert(lines.end(), values.begin(), values.end());
    return lines;
}

// A location's behaviour table as the game reads it.
inline void LoadBehaviour(CFishAI& ai, const content::world::LocationInfo& loc) {
    platform::Archive ar(platform::fs::HostPath(content::world::BehaviourFileName(loc)), platform::Archive::load);
    ai.Serialize(ar);
}

} // namespace worldtest
