// A generated underwater scene rendered through the render engine into a memory target: a
// 128 x 128-quad terrain with two textures, animated fish, the two water planes, fog. Shared by
// the rendering benchmark and the scene picture test (no test framework needed).
#pragma once

#include "device/Direct3DIM.h"
#include "device/TextureCache.h"
#include "files/MgrFile.h"
#include "platform/fs/Files.h"
#include "scene/Frame.h"
#include "scene/Math3D.h"
#include "scene/Model.h"
#include "scene/RenderEngine.h"
#include "scene/Terrain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace underwater {

// Builds an underwater scene entirely from formulas and renders it into memory. The model
// functions fill ModelData, Scene writes these as model files into a temporary directory, and the
// engine and terrain load them by name, while the texture cache calls MakeTexture for their
// textures. Positions and noise come from Hash and not from a random generator, so equal arguments
// place everything equally. Scene changes the process's current directory, texture loader and
// texture cache and puts the directory and loader back at its end, so scenes should not overlap in
// time.
inline uint16_t Rgb(int r, int g, int b) {
    // Without the clamp a channel above 255 would spill into the bits of its neighbour.
    auto c = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
    // Packs 5 bits of red, 6 of green and 5 of blue: Rgb(250, 130, 20) gives 31, 32 and 2, which
    // is 0xFC02.
    return static_cast<uint16_t>(((c(r) >> 3) << 11) | ((c(g) >> 2) << 5) | (c(b) >> 3));
}

// Mixes two numbers and a seed into repeatable noise; unsigned overflow wraps, so it is well
// defined. Textures use seed 1 and the fish seed 7.
inline uint32_t Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + static_cast<uint32_t>(seed) * 2654435761u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Folds the high bits into the low ones, which matter most to callers that take & 31 or a
    // remainder.
    return h ^ (h >> 16);
}

// 64 x 64 textures drawn from their names.
inline platform::RasterTexture* MakeTexture(const std::string& name) {
    const int n = 64;
    std::vector<uint16_t> px(n * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The low five bits less 16 give -16 to 15.
            const int noise = static_cast<int>(Hash(x, y, 1) & 31) - 16;
            // A product of a sine and a cosine stays within -1 to 1, so the factors below are the
            // largest shifts of a colour.
            const float wave = std::sin((x + 3 * std::sin(y * 0.2f)) * 0.3f) * std::cos(y * 0.25f);
            uint16_t c;
            // Any name not listed ends in the last branch, which is how waterunder.bmp gets its
            // colours.
            if (name == "sand.bmp")
                c = Rgb(196 + noise, 176 + noise, 120 + noise / 2);
            else if (name == "rock.bmp")
                c = Rgb(110 + noise + static_cast<int>(20 * wave), 100 + noise, 90 + noise);
            else if (name == "fish.bmp") {
                const bool stripe = ((x / 6) & 1) != 0;
                c = y < 4 || y >= n - 4 ? 0xF81F : (stripe ? Rgb(250, 130, 20) : Rgb(250, 240, 230));
            } else if (name == "watertop.bmp")
                c = Rgb(90 + static_cast<int>(40 * wave), 170 + static_cast<int>(30 * wave), 220);
            else
                c = Rgb(150 + static_cast<int>(60 * wave), 210 + static_cast<int>(40 * wave), 240);
            px[static_cast<size_t>(y * n + x)] = c;
        }
    return platform::RasterTexture::Create(px.data(), n, n, n, true, 0xF81F);
}

// The same texture coordinate order must follow the vertex order; swapping two corners turns the
// face to the other side.
inline CModel::modelFace Face(int a, int b, int c, int ta, int tb, int tc, int tex) {
    CModel::modelFace f;
    f.vertex[0] = a, f.vertex[1] = b, f.vertex[2] = c;
    f.texCoord[0] = ta, f.texCoord[1] = tb, f.texCoord[2] = tc;
    f.texture = tex;
    return f;
}

// Rolling ground around -18 with a mound at x = 10, z = 60, where the exponent is 0 and the full 9
// units are added.
inline float GroundHeight(float x, float z) {
    return -18 + 6 * std::sin(x * 0.05f) * std::cos(z * 0.04f) + 3 * std::sin(x * 0.13f + z * 0.09f) +
           1.5f * std::cos(z * 0.31f) + 9 * std::exp(-((x - 10) * (x - 10) + (z - 60) * (z - 60)) / 300.0f);
}

// quads x quads cells of 2 units; sand below -14, rock above; the top 2 units higher than the
// rest so that the terrain's highest point (drawn at the surface) is a rock.
inline ModelData TerrainModel(int quads) {
    ModelData d;
    d.textureNames = {"sand.bmp", "rock.bmp"};
    const int n = quads + 1;
    // Cells are 2 units wide, so half the width equals the number of quads: 128 quads run from
    // -128 to 128.
    const float half = quads;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float x = i * 2.0f - half, z = j * 2.0f - half;
            d.vertices.push_back({x, GroundHeight(x, z), z});
            d.texCoords.push_back({i * 0.25f, j * 0.25f});
        }
    // The formula cannot pass -18 + 6 + 3 + 1.5 + 9 = 1.5, so 2 makes this the highest vertex. It
    // is set before the faces are made, so the corner cell also picks rock.
    d.vertices[0].y = 2; // a rock at the corner breaks the surface
    for (int i = 0; i < quads; ++i)
        for (int j = 0; j < quads; ++j) {
            // Vertices were stored with z running fastest: k + 1 is the neighbour along z and k +
            // n the one along x.
            const int k = i * n + j;
            // The height of the cell's first corner alone decides the texture of both triangles.
            const int tex = d.vertices[static_cast<size_t>(k)].y > -14 ? 1 : 0;
            // Wound to face up: seen from above the corners run clockwise.
            d.faces.push_back(Face(k, k + 1, k + n, k, k + 1, k + n, tex));
            d.faces.push_back(Face(k + 1, k + n + 1, k + n, k + 1, k + n + 1, k + n, tex));
        }
    return d;
}

// A fish along +z: an ellipsoid of 12 x 13 quads (about 300 triangles) whose tail half bends
// in four animation frames.
inline ModelData FishModel() {
    ModelData d;
    d.textureNames = {"fish.bmp"};
    const int seg = 12, rings = 13;
    auto pos = [&](int r, int s, float bend) {
        const float t = static_cast<float>(r) / rings; // 0 at the nose, 1 at the tail
        const float a = static_cast<float>(s) / seg * 6.2831853f;
        // The added 0.02 keeps the nose and tail rings from shrinking to a point.
        const float radius = std::sin(t * 3.14159265f) * 0.35f + 0.02f;
        const float zz = 0.8f - 1.6f * t;
        D3DVECTOR p{radius * std::cos(a) * 0.6f, radius * std::sin(a), zz};
        // The bend grows with the square of the distance behind t = 0.4, so it joins the stiff
        // front without a kink. With bend 0.5 the tail moves 0.5 * 0.36 * 1.5 = 0.27 sideways.
        if (t > 0.4f) p.x += bend * (t - 0.4f) * (t - 0.4f) * 1.5f;
        return p;
    };
    // One extra vertex closes each ring at the place of the first but with texture coordinate 1
    // instead of 0, so the texture does not run backwards across the seam. That makes 14 * 13 =
    // 182 vertices.
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= seg; ++s) {
            d.vertices.push_back(pos(r, s, 0));
            d.texCoords.push_back({static_cast<float>(r) / rings, static_cast<float>(s) / seg});
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < seg; ++s) {
            const int k = r * (seg + 1) + s;
            d.faces.push_back(Face(k, k + seg + 1, k + 1, k, k + seg + 1, k + 1, 0));
            d.faces.push_back(Face(k + 1, k + seg + 1, k + seg + 2, k + 1, k + seg + 1, k + seg + 2, 0));
        }
    d.hasAnimation = true;
    d.verticesPerFrame = static_cast<int32_t>(d.vertices.size());
    // Straight, one side, straight, other side: played in a loop, the tail swings evenly.
    const float bends[4] = {0, 0.5f, 0, -0.5f};
    for (int f = 0; f < 4; ++f) {
        d.frameNames.push_back("swim" + std::to_string(f));
        // Must run in the same order as the loop that filled the vertices, because the faces index
        // each frame's vertices in the same way.
        for (int r = 0; r <= rings; ++r)
            for (int s = 0; s <= seg; ++s) d.frameVertices.push_back(pos(r, s, bends[f]));
    }
    return d;
}

inline ModelData SurfaceModel() {
    ModelData d;
    d.textureNames = {"waterunder.bmp"};
    d.vertices = {{-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}};
    d.texCoords = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    d.faces = {Face(0, 2, 1, 0, 2, 1, 0), Face(0, 3, 2, 0, 3, 2, 0)}; // seen from below
    return d;
}

inline void Write(const std::string& path, const ModelData& d) {
    std::vector<uint8_t> b = WriteModelFile(d);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class Scene {
public:
    Scene(int width, int height, int fishCount, int terrainQuads = 128)
        : m_w(width), m_h(height), m_color(static_cast<size_t>(width) * height), m_z(static_cast<size_t>(width) * height) {
        // The process id keeps programs running at the same time out of each other's files.
        m_dir = std::filesystem::temp_directory_path() / ("mf-underwater-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        Write((m_dir / "reef.model").string(), TerrainModel(terrainQuads));
        Write((m_dir / "fish.model").string(), FishModel());
        Write((m_dir / "surface.model").string(), SurfaceModel());
        m_oldCwd = std::filesystem::current_path();
        // Models are asked for by bare names such as "fish" and "reef", so their directory becomes
        // the current one; the old path was saved first.
        std::filesystem::current_path(m_dir);

        // An existing file manager is used as it is; m_files then stays null and the destructor
        // leaves that manager alone.
        if (!GlobalPtr<CMgrFile>::Exists()) m_files = std::make_unique<CMgrFile>();
        texturecache::Reset();
        m_oldLoader = texturecache::SetLoader(&MakeTexture);
        // The callback captures this and reads the buffers when called, so the Scene must stay at
        // its address while the device lives.
        m_d3d = std::make_unique<CDirect3DIM>(
            [this] { return platform::RenderTarget{m_color.data(), m_w, m_z.data(), m_w, m_w, m_h}; });
        m_engine = std::make_unique<CRenderEngine>();
        m_engine->SetViewportRect(RECT{0, 0, width, height});
        m_engine->SetFogColor(RGB(20, 70, 110));
        m_engine->SetFogRange(10, 100);
        m_terrain = std::make_unique<CTerrain>(std::vector<std::string>{"surface", "watertop.bmp", "waterunder.bmp", "reef"});

        CCamera* cam = GlobalPtr<CCamera>::Get();
        cam->SetPosition(0, -7, -20);
        cam->LookAlong(0, 0.08f, 1);
        // A shoal ahead of the camera, spread in depth and across.
        for (int i = 0; i < fishCount; ++i) {
            CFrame* f = m_engine->CreateModelFrame("fish");
            // A fish without a frame is skipped, so m_fish can hold fewer than fishCount.
            if (!f) continue;
            const float t = static_cast<float>(i) / std::max(1, fishCount);
            // The second argument of Hash picks a separate value for each property. Here x falls
            // within -7 to 7, below y within -11 to -3, and z spreads evenly from -12 up to just
            // under 28.
            const float x = (static_cast<float>(Hash(i, 0, 7) % 1000) / 1000.0f - 0.5f) * 14;
            const float y = -3 - static_cast<float>(Hash(i, 1, 7) % 1000) / 1000.0f * 8;
            const float z = -12 + t * 40;
            f->SetPosition(x, y, z);
            f->SetYaw(static_cast<float>(Hash(i, 2, 7) % 628) / 100.0f);
            f->SetModelScale(1.0f + static_cast<float>(Hash(i, 3, 7) % 100) / 100.0f);
            m_fish.emplace_back(f);
        }
        m_terrain->Update(0, -7, -20);
    }
    ~Scene() {
        // Taken down in reverse order of creation: the fish frames and the terrain go before the
        // engine, and the engine before the device.
        m_fish.clear();
        m_terrain.reset();
        m_engine.reset();
        m_d3d.reset();
        texturecache::SetLoader(m_oldLoader);
        texturecache::Reset();
        m_files.reset();
        // Leaves the temporary directory before deleting it; the error code form keeps a failed
        // removal from throwing out of the destructor.
        std::filesystem::current_path(m_oldCwd);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // One game frame: the fish swim on a little and the view is drawn.
    HRESULT Frame() {
        ++m_frame;
        for (size_t i = 0; i < m_fish.size(); ++i) {
            CModel* m = m_fish[i]->GetModel();
            m->SetAnimationTime(m->GetAnimationTime() + 0.3f);
            CFrame* f = m_fish[i].get();
            // Only the animation time and the heading change; the positions stay as the
            // constructor set them.
            f->SetYaw(f->GetYaw() + 0.01f);
        }
        m_engine->PrepareModels();
        return m_engine->Render();
    }

    // Refers to the live buffer, so the next Frame or FillColor changes what the caller sees.
    const std::vector<uint16_t>& Color() const { return m_color; }
    void FillColor(uint16_t c) { std::fill(m_color.begin(), m_color.end(), c); }
    int Width() const { return m_w; }
    int Height() const { return m_h; }
    platform::RasterDevice* Device() const { return m_d3d->GetDevice(); }
    CRenderEngine* Engine() const { return m_engine.get(); }

private:
    int m_w, m_h;
    // Declared before the device, so the buffers outlive it.
    std::vector<uint16_t> m_color, m_z;
    std::filesystem::path m_dir, m_oldCwd;
    std::unique_ptr<CMgrFile> m_files;
    texturecache::Loader m_oldLoader;
    std::unique_ptr<CDirect3DIM> m_d3d;
    std::unique_ptr<CRenderEngine> m_engine;
    std::unique_ptr<CTerrain> m_terrain;
    std::vector<std::unique_ptr<CFrame>> m_fish;
    int m_frame = 0;
};

} // namespace underwater
