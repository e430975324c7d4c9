// Static scenery (weed, coral and the like): one model scattered over the terrain faces that
// carry a given texture, five model copies swaying out of step, copies out of view hidden.
#pragma once

#include "world/SeaCreatures.h"

#include <string>
#include <vector>

class CSeaFeature : public CSeaCreatures {
public:
    CSeaFeature();
    ~CSeaFeature() override;

    // Places copies of the model at about a quarter of the centroids of the terrain model's
    // faces that use the texture. A texture the terrain lacks places nothing.
    void PlaceOnTexture(const std::string& model, CModel* terrain, const std::string& texture);
    // Each model copy gets scale x a factor in [0.9, 1.1].
    void RandomizeScale(float scale);

    void Unload() override;
    void Update() override;

    const std::vector<CFrame*>& GetInstances() const { return m_instances; }
    const std::vector<CModel*>& GetModels() const { return m_models; }

    static constexpr int kModelCopies = 5;

private:
    std::vector<CFrame*> m_instances; // owned
    std::vector<CModel*> m_models;    // one reference each
    float m_fScale = 1.0f;
};
