/*
 * Scatters one model over the terrain: PlaceOnTexture turns the matching faces into centroids,
 * thins them at random and puts a frame at each one kept. The frames share a small pool of model
 * copies, so scale and animation time belong to a copy and show in each frame that uses it.
 * RandomizeScale and Update do nothing to the scene until a placement has filled the lists.
 */
#include "world/SeaFeature.h"

#include "platform/Crt.h"
#include "platform/GlobalPtr.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "scene/Frame.h"
#include "scene/Math3D.h"
#include "scene/Model.h"
#include "scene/RenderEngine.h"

#include <cstdio>

CSeaFeature::CSeaFeature() = default;

// Named with its class because the base destructor, which runs later, can no longer reach this
// override.
CSeaFeature::~CSeaFeature() { CSeaFeature::Unload(); }

void CSeaFeature::PlaceOnTexture(const std::string& model, CModel* terrain, const std::string& texture) {
    if (!terrain) return;
    const std::vector<std::string>& names = terrain->GetTextureNames();
    int tex = -1;
    // Searching from the end makes the last of several equal names win.
    for (size_t i = names.size(); i-- > 0;)
        if (platform::EqualsNoCase(names[i], texture)) {
            tex = static_cast<int>(i);
            break;
        }
    if (tex < 0) {
        platform::log::Notice("the terrain has no texture \"" + texture + "\"; the feature \"" + model + "\" is not placed");
        return;
    }

    std::vector<CModel::modelFace> faces;
    std::vector<D3DVECTOR> vertices;
    terrain->GetModelFaces(0, terrain->GetFaceCount(), faces);
    terrain->GetVertices(0, terrain->GetVertexCount(), vertices);
    const D3DVECTOR offset = terrain->GetOffset();
    const float scale = terrain->GetScale();
    std::vector<D3DVECTOR> candidates;
    for (size_t i = faces.size(); i-- > 0;) {
        const CModel::modelFace& f = faces[i];
        if (f.texture != tex) continue;
        D3DVECTOR sum{};
        // Scale first, then offset, takes the vertex from the model's own space to where the
        // terrain stands.
        for (int32_t v : f.vertex) sum += vertices[static_cast<size_t>(v)] * scale + offset;
        candidates.push_back(sum / 3.0f);
    }

    for (int i = 0; i < kModelCopies; ++i) {
        CModelFile* copy = nullptr;
        try {
            copy = new CModelFile(model);
        } catch (const std::exception& e) {
            platform::log::Notice("the feature model \"" + model + "\" cannot be loaded (" + e.what() + ")");
            for (CModel* m : m_models) m->Release();
            m_models.clear();
            return;
        }
        copy->AlignBottom(0);
        // With 40 animation frames the copies start at 0, 8, 16, 24 and 32.
        copy->SetAnimationTime(static_cast<float>(i * copy->GetFrameCount() / kModelCopies));
        m_models.push_back(copy);
    }

    std::vector<D3DVECTOR> kept;
    // Both tested bits must be clear, one of their four combinations.
    for (const D3DVECTOR& p : candidates)
        if ((crt::rand() & 0x110) == 0) kept.push_back(p);
    for (size_t n = kept.size(); n-- > 0;) {
        auto* frame = new CFrame;
        frame->SetModel(m_models[n % kModelCopies]);
        frame->SetPosition(kept[n]);
        m_instances.push_back(frame);
    }
    SetAnimationPeriod(12);
}

void CSeaFeature::RandomizeScale(float scale) {
    for (CModel* m : m_models) m->SetScale(scale * crt::uniform(0.9f, 1.1f));
}

void CSeaFeature::Unload() {
    for (CFrame* f : m_instances) delete f;
    m_instances.clear();
    for (CModel* m : m_models) m->Release();
    m_models.clear();
    CSeaCreatures::Unload();
}

void CSeaFeature::Update() {
    CRenderEngine* engine = GlobalPtr<CRenderEngine>::Get();
    for (CFrame* f : m_instances) f->SetVisible(!engine->IsOutOfView(f->GetPosition()));
    // Advanced once per copy, however many frames share it, so the copies keep their distance in
    // the cycle.
    for (CModel* m : m_models) m->SetAnimationTime(m->GetAnimationTime() + m_anim.rate);
}
