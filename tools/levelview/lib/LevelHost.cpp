/*
 * Runs the game's level code without a window: it builds the services a level needs over memory
 * buffers, loads a location, steps it and saves pictures. The constructor sets up folders, then
 * services, then the level, and the destructor takes the level down first and the services after
 * it. Load picks a fish to follow, Step updates the level and then moves the viewer diver and the
 * camera to that fish, and WritePicture draws the scene as it then stands.
 */
#include "levelview/lib/LevelHost.h"

#include "app/GameState.h"
#include "device/Direct3DIM.h"
#include "device/DirectDraw.h"
#include "device/DirectSound.h"
#include "device/TextureCache.h"
#include "files/MgrFile.h"
#include "platform/fs/Settings.h"
#include "platform/gfx/Png.h"
#include "platform/res/Resources.h"
#include "scene/Frame.h"
#include "scene/Math3D.h"
#include "scene/RenderEngine.h"
#include "world/GameFish.h"
#include "world/Level.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace levelview {

namespace fs = std::filesystem;

namespace {

ILevelDiver* MakeViewerDiver(const diverCreateInfo&) { return new ViewerDiver; }

} // namespace

ViewerDiver::ViewerDiver() { GlobalPtr<ILevelDiver>::Register(this); }

ViewerDiver::~ViewerDiver() { GlobalPtr<ILevelDiver>::Unregister(this); }

void ViewerDiver::Hold(CGameFish* fish, bool bHook) {
    m_pHeld = fish;
    if (fish && bHook) fish->Hook();
}

int ViewerDiver::FishTaken(CGameFish* fish) {
    // Null is refused first: with nothing held, m_pHeld is null too and would match it.
    if (!fish || fish != m_pHeld) return 0;
    // Let go the way the diver does: the fish goes back into the water elsewhere.
    m_pHeld = nullptr;
    ++m_nTaken;
    fish->Respawn();
    return 1;
}

// The start folder is read before the working folder changes, so the destructor can return to it.
// Each buffer holds 640 x 480 = 307200 cells of 16 bits.
LevelHost::LevelHost(const std::string& root, DiverFactory factory)
    : m_strStart(fs::current_path().string()), m_color(size_t(kWidth) * kHeight), m_z(size_t(kWidth) * kHeight) {
    // Display settings come from a folder of our own, never the player's.
    m_strConfig = (fs::temp_directory_path() / ("mflevelview-" + std::to_string(::getpid()))).string();
    fs::create_directories(m_strConfig);
    platform::settings::SetConfigDir(m_strConfig);
    fs::current_path(root);
    // A file manager that already exists is used as it is; m_pFiles then stays null and the
    // destructor deletes nothing.
    if (!GlobalPtr<CMgrFile>::Exists()) m_pFiles = std::make_unique<CMgrFile>();
    CMgrFile::ResetPaths();
    RegisterDataPaths(*GlobalPtr<CMgrFile>::Get(), fs::current_path().string());
    m_pDD = std::make_unique<CDirectDraw>();
    texturecache::Reset();
    m_pD3D = std::make_unique<CDirect3DIM>(
        [this] { return platform::RenderTarget{m_color.data(), kWidth, m_z.data(), kWidth, kWidth, kHeight}; });
    m_pEngine = std::make_unique<CRenderEngine>();
    m_pEngine->SetViewportRect(RECT{0, 0, kWidth, kHeight});
    m_pSound = std::make_unique<CDirectSound>();
    // The level makes its diver through this factory, so it is set before the level exists.
    SetDiverFactory(factory ? factory : MakeViewerDiver);
    m_pLevel = std::make_unique<CLevel>();
}

LevelHost::~LevelHost() {
    m_pLevel.reset();
    SetDiverFactory(nullptr);
    m_pSound.reset();
    m_pEngine.reset();
    m_pD3D.reset();
    texturecache::Reset();
    m_pDD.reset();
    CMgrFile::ResetPaths();
    m_pFiles.reset();
    platform::settings::SetConfigDir("");
    std::error_code ec;
    // The error-code forms report a failure in ec instead of throwing out of the destructor.
    fs::current_path(m_strStart, ec);
    fs::remove_all(m_strConfig, ec);
}

ViewerDiver* LevelHost::GetDiver() const { return dynamic_cast<ViewerDiver*>(m_pLevel->GetDiver()); }

void LevelHost::Load(int location) {
    g_nLocation = location;
    std::string levelName;
    // Level names are consecutive string resources: location 0 is 202 and location 5 is 207.
    if (!platform::res::Resources().LoadString(202 + static_cast<UINT>(location), levelName))
        throw std::runtime_error("no level name for location " + std::to_string(location));
    m_pLevel->Load(levelName);
    m_pFollowed = nullptr;
    for (CSeaCreatures* c : m_pLevel->GetCreatures())
        if (auto* g = dynamic_cast<CGameFish*>(c); g && g->GetFrame() && !m_pFollowed) m_pFollowed = g;
    // Without a game fish another animating fish will do, but not the diver's own creature: the
    // viewer diver is an animating fish too and would follow itself.
    if (!m_pFollowed)
        for (CSeaCreatures* c : m_pLevel->GetCreatures())
            if (auto* f = dynamic_cast<CAnimatingFish*>(c); f && f->GetFrame() && f != m_pLevel->GetDiver()->GetCreature() && !m_pFollowed)
                m_pFollowed = f;
    if (m_pFollowed && GetDiver()) {
        const D3DVECTOR p = m_pFollowed->GetPosition();
        GetDiver()->SetPosition(p.x, p.y, p.z);
    }
}

void LevelHost::Step() {
    m_pLevel->Update();
    if (!m_pFollowed || !GetDiver()) return;
    // The diver keeps to the school, so the fish around it stay in the 200-unit circle.
    const D3DVECTOR p = m_pFollowed->GetPosition();
    GetDiver()->SetPosition(p.x, p.y, p.z);
    // The camera beside the fish and a little above it, looking at it, so its school shows.
    const D3DVECTOR w = Normalize(m_pFollowed->GetSwimDirection());
    // A quarter turn of the flat heading: for w = (1, 0, 0) side is (0, 0, 1), and eye becomes p +
    // (-8, 4, 22).
    const D3DVECTOR side = Normalize(D3DVECTOR{-w.z, 0, w.x});
    D3DVECTOR eye = p + side * 22.0f - D3DVECTOR{w.x, 0, w.z} * 8.0f + D3DVECTOR{0, 4, 0};
    // Keeps the camera at least 1.5 units under the surface at y = 0: a fish at y = -3 would
    // otherwise put it at y = 1.
    eye.y = std::min(eye.y, -1.5f);
    CCamera* camera = GlobalPtr<CCamera>::Get();
    camera->SetPosition(eye.x, eye.y, eye.z);
    camera->SetTarget(p.x, p.y, p.z);
}

void LevelHost::WritePicture(const std::string& path) {
    m_pEngine->PrepareModels();
    m_pEngine->Render();
    const platform::RgbImage img = platform::RgbFrom565(m_color.data(), kWidth, kHeight, kWidth);
    std::string err;
    const fs::path out = fs::path(path).is_absolute() ? fs::path(path) : fs::path(m_strStart) / path;
    if (!platform::WritePng(out.string(), img, err)) throw std::runtime_error("cannot write " + out.string() + ": " + err);
}

} // namespace levelview
