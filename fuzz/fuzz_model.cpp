// The model reader on arbitrary bytes, and what a loaded model goes through: preparing,
// animating, picking's and the height map's copies, and drawing.
#include "device/TextureCache.h"
#include "platform/raster/RasterDevice.h"
#include "scene/Model.h"
#include "scene/Terrain.h"

#include <cstdint>
#include <vector>

namespace {

struct Target {
    std::vector<uint16_t> color = std::vector<uint16_t>(64 * 48), z = std::vector<uint16_t>(64 * 48, 0xFFFF);
    platform::RasterDevice* dev = nullptr;
    platform::RasterViewport* vp = nullptr;
    Target() {
        dev = new platform::RasterDevice([this] { return platform::RenderTarget{color.data(), 64, z.data(), 64, 64, 48}; });
        platform::Raster3D* d3d = platform::Raster3D::Create();
        d3d->CreateViewport(&vp);
        d3d->Release();
        dev->AddViewport(vp);
        D3DVIEWPORT2 v;
        v.dwWidth = 64, v.dwHeight = 48;
        v.dvClipX = -1, v.dvClipY = 0.75f, v.dvClipWidth = 2, v.dvClipHeight = 1.5f;
        vp->SetViewport2(&v);
        dev->SetCurrentViewport(vp);
        D3DMATRIX view, proj;
        view._11 = view._22 = view._33 = view._44 = 1;
        view._43 = 10; // the eye 10 units in front of the model
        proj._11 = proj._22 = 1.7320508f;
        proj._33 = 1.0001f, proj._34 = 1, proj._43 = -0.10001f;
        dev->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
        dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
        dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        dev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        dev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1);
        dev->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
        dev->SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR);
        dev->SetRenderState(D3DRENDERSTATE_FOGTABLESTART, platform::FloatBits(10));
        dev->SetRenderState(D3DRENDERSTATE_FOGTABLEEND, platform::FloatBits(100));
        texturecache::SetLoader([](const std::string& name) {
            uint16_t px[4] = {0xF81F, static_cast<uint16_t>(name.size() * 977), 0x07E0, 0xFFFF};
            return platform::RasterTexture::Create(px, 2, 2, 2, true, 0xF81F);
        });
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Target t;
    ModelData d;
    if (ReadModelFile(data, size, d) == ModelReadResult::Ok) {
        // What was read writes back to bytes that read the same.
        std::vector<uint8_t> again = WriteModelFile(d);
        ModelData e;
        if (ReadModelFile(again.data(), again.size(), e) != ModelReadResult::Ok || e.faces.size() != d.faces.size() ||
            e.vertices.size() != d.vertices.size() || e.frameNames.size() != d.frameNames.size())
            __builtin_trap();
    }
    auto* m = new CModelFile("");
    try {
        m->LoadBytes(data, size, "fuzz");
    } catch (const CModelFile::error&) {
    }
    m->Prepare();
    m->SetAnimationTime(2.7f);
    m->Prepare();
    m->SetAnimationRange(1, 2);
    m->SetAnimationTime(-0.3f);
    m->Prepare();
    m->SetAnimationRange(3, 3);
    m->SetAnimationTime(0.5f);
    std::vector<D3DVECTOR> v;
    m->GetVertices(0, m->GetVertexCount(), v);
    std::vector<CModel::face> f;
    m->GetFaces(0, m->GetFaceCount(), f);
    if (m->GetVertexCount() > 0) {
        CHeightMap hm(m);
        for (float x : {-1e9f, -3.0f, 0.0f, 0.5f, 7.0f})
            for (float z : {-2.0f, 0.0f, 3.0f}) (void)hm.GetHeight(x, z);
    }
    t.dev->BeginScene();
    CModel::ResetCurrentTexture();
    m->Draw(t.dev);
    if (!m->GetTextureNames().empty()) m->HideTexture(m->GetTextureNames()[0]);
    m->AlignTop(0);
    m->Prepare();
    m->Draw(t.dev);
    t.dev->SetTexture(0, nullptr);
    t.dev->EndScene();
    m->Release();
    texturecache::Reset();
    return 0;
}
