// The model reader on arbitrary bytes, and what a loaded model goes through: preparing,
// animating, picking's and the height map's copies, and drawing. The same bytes also go to the
// rasterizer as raw corners (any float, finite or not), plain and through indices.
#include "device/TextureCache.h"
#include "platform/raster/RasterDevice.h"
#include "scene/Model.h"
#include "scene/Terrain.h"

#include <cstdint>
#include <vector>

namespace {

// The device fetches its target through a callback that captures this, so a Target must stay at
// its address; a copy would still draw into the first one's buffers. Rows have no padding, so 64
// is both pitch and width.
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
        // 1.7320508 is 1 / tan(30 degrees), a view 60 degrees wide. Depth becomes 1.0001 - 0.10001
        // / z, which is 0 at z = 0.1 and 1 at about z = 1000.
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
        // The loader needs no files. Its first texel equals the key colour, so keyed drawing has a
        // texel to match; the second varies with the name's length: 3 letters give 2931.
        texturecache::SetLoader([](const std::string& name) {
            uint16_t px[4] = {0xF81F, static_cast<uint16_t>(name.size() * 977), 0x07E0, 0xFFFF};
            return platform::RasterTexture::Create(px, 2, 2, 2, true, 0xF81F);
        });
    }
};

// Built byte by byte, lowest first, so p needs no alignment and an input means the same on every
// machine: 01 02 00 00 gives 513.
uint32_t Word(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Corners of 24 bytes: x, y, z, u, v as floats and the diffuse colour; the same corners as a
// strip through indices taken from their colour words.
void DrawRaw(Target& t, const uint8_t* data, size_t size) {
    // A tail shorter than 24 bytes is dropped: 50 bytes make 2 corners. Under 24 bytes make none,
    // so the draws below also run with a count of 0.
    std::vector<D3DLVERTEX> v(size / 24);
    std::vector<uint32_t> idx(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const uint8_t* p = data + 24 * i;
        v[i].x = platform::BitsFloat(Word(p));
        v[i].y = platform::BitsFloat(Word(p + 4));
        v[i].z = platform::BitsFloat(Word(p + 8));
        v[i].tu = platform::BitsFloat(Word(p + 12));
        v[i].tv = platform::BitsFloat(Word(p + 16));
        v[i].color = Word(p + 20);
        // With 3 corners the divisor is 4: a colour word of 6 gives index 2, the last corner, and
        // 7 gives 3, which no corner has.
        idx[i] = Word(p + 20) % static_cast<uint32_t>(v.size() + 1); // now and then one past the end
    }
    t.dev->BeginScene();
    t.dev->SetRenderState(D3DRENDERSTATE_CULLMODE, size & 1 ? D3DCULL_NONE : D3DCULL_CCW);
    t.dev->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, v.data(), static_cast<DWORD>(v.size()), 0);
    t.dev->SetIndexedVertices(v.data(), static_cast<DWORD>(v.size()));
    t.dev->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, idx.data(), static_cast<DWORD>(idx.size()));
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
        const D3DVECTOR a{v[i].x, v[i].y, v[i].z}, b{v[i + 1].x, v[i + 1].y, v[i + 1].z};
        (void)t.dev->IsBoxOutside(a, b);
    }
    // The device outlives this input, so the mode chosen from this input's size must not carry
    // over to the next.
    t.dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
    t.dev->EndScene();
}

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
    // A refused input doesn't end the run: the steps below work on whatever the failed load left,
    // so they must cope with a model without vertices or textures. Exceptions of other types
    // aren't caught here.
    try {
        m->LoadBytes(data, size, "fuzz");
    } catch (const CModelFile::error&) {
    }
    m->Prepare();
    // The times and ranges are fixed, whatever frames the model has: a time between two frames, a
    // negative one, and a range whose ends are equal.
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
    // Unbound before the model is released and the cache reset, since the static device stays.
    // DrawRaw then draws its corners without a texture.
    t.dev->SetTexture(0, nullptr);
    t.dev->EndScene();
    m->Release();
    texturecache::Reset();
    DrawRaw(t, data, size);
    return 0;
}
