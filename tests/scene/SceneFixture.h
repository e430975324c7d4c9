// A render engine over a memory render target, with textures made in memory: a name's texture
// is a solid colour (an "rgbRRGGBB" name gives that colour; "key" is all magenta; any other name
// a colour of its own), or a checker ("checker...").
#pragma once

#include "device/Direct3DIM.h"
#include "device/TextureCache.h"
#include "files/MgrFile.h"
#include "platform/raster/RasterDevice.h"
#include "scene/Frame.h"
#include "scene/Math3D.h"
#include "scene/Model.h"
#include "scene/RenderEngine.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace scenetest {

inline uint16_t ColourForName(const std::string& name) {
    unsigned rgb = 0;
    if (name.rfind("rgb", 0) == 0 && std::sscanf(name.c_str() + 3, "%6x", &rgb) == 1)
        return platform::Pixel565FromRgb(rgb);
    if (name == "key") return 0xF81F;
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return static_cast<uint16_t>((h & 0xE79C) | 0x0821);
}

inline platform::RasterTexture* MakeNamedTexture(const std::string& name) {
    const int n = 16;
    std::vector<uint16_t> px(n * n, ColourForName(name));
    if (name.rfind("checker", 0) == 0)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                px[static_cast<size_t>(y * n + x)] = ((x / 4 + y / 4) & 1) ? 0x8410 : 0xFFE0;
    return platform::RasterTexture::Create(px.data(), n, n, n, true, 0xF81F);
}

// Names asked of the texture cache, in order.
inline std::vector<std::string>& LoadedNames() {
    static std::vector<std::string> names;
    return names;
}

struct Scene {
    int w, h;
    std::vector<uint16_t> color, z;
    std::unique_ptr<CMgrFile> files;
    std::unique_ptr<CDirect3DIM> d3d;
    std::unique_ptr<CRenderEngine> engine;

    explicit Scene(int width = 160, int height = 120)
        : w(width), h(height), color(static_cast<size_t>(width) * height), z(static_cast<size_t>(width) * height) {
        if (!GlobalPtr<CMgrFile>::Exists()) files = std::make_unique<CMgrFile>();
        texturecache::Reset();
        LoadedNames().clear();
        texturecache::SetLoader([](const std::string& name) {
            LoadedNames().push_back(name);
            return name == "missing" ? nullptr : MakeNamedTexture(name);
        });
        d3d = std::make_unique<CDirect3DIM>(
            [this] { return platform::RenderTarget{color.data(), w, z.data(), w, w, h}; });
        engine = std::make_unique<CRenderEngine>();
        engine->SetViewportRect(RECT{0, 0, width, height});
    }
    ~Scene() {
        engine.reset();
        d3d.reset();
        files.reset();
        texturecache::SetLoader(nullptr);
        texturecache::Reset();
        CModel::ClearTextureSubstitutions();
    }
    platform::RasterDevice* dev() { return d3d->GetDevice(); }
    uint16_t at(int x, int y) const { return color[static_cast<size_t>(y) * w + x]; }
    HRESULT Render() {
        // The model list exists once a model has been made; a scene without models skips it.
        if (CModel::LiveCount() > 0) engine->PrepareModels();
        return engine->Render();
    }
};

// A box mesh of two triangles per side, each side its own texture index (6 textures), or all
// with texture 0.
inline ModelData BoxData(float sx, float sy, float sz, std::vector<std::string> textures, bool sideTextures) {
    ModelData d;
    d.textureNames = std::move(textures);
    for (int i = 0; i < 8; ++i)
        d.vertices.push_back({(i & 1) ? sx : -sx, (i & 2) ? sy : -sy, (i & 4) ? sz : -sz});
    d.texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Sides wound clockwise as seen from outside.
    const int sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int s = 0; s < 6; ++s) {
        const int* q = sides[s];
        CModel::modelFace a, b;
        a.vertex[0] = q[0], a.vertex[1] = q[1], a.vertex[2] = q[2];
        b.vertex[0] = q[0], b.vertex[1] = q[2], b.vertex[2] = q[3];
        a.texCoord[0] = 0, a.texCoord[1] = 1, a.texCoord[2] = 2;
        b.texCoord[0] = 0, b.texCoord[1] = 2, b.texCoord[2] = 3;
        a.texture = b.texture = sideTextures ? s : 0;
        d.faces.push_back(a);
        d.faces.push_back(b);
    }
    return d;
}

inline void WriteModel(const std::string& path, const ModelData& d) {
    std::vector<uint8_t> bytes = WriteModelFile(d);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

// A model built from data without a file.
inline CModelFile* ModelFrom(const ModelData& d) {
    auto* m = new CModelFile("");
    std::vector<uint8_t> bytes = WriteModelFile(d);
    m->LoadBytes(bytes.data(), bytes.size(), "test");
    return m;
}

} // namespace scenetest
