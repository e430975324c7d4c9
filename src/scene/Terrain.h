// A location's world: the terrain model, the water surface drawn from both sides and a surface
// model riding with the camera; and the height of the ground under a point.
#pragma once

#include "platform/Math3DTypes.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class CFrame;
class CModel;

// The terrain's triangles sorted into a 64 x 64 grid over its x-z box; finds the highest
// triangle over a point.
//
// The grid is built in one coordinate space, the one the terrain is drawn in: the triangles
// are the model's vertices with its offset and scale applied, the same space as its bounding
// box. So every terrain file works, centred or not, and a height is a height in the world (the
// terrain frame sits at the origin of the scene).
class CHeightMap {
public:
    struct triangle {
        int32_t a = 0, b = 0, c = 0;
    };

    explicit CHeightMap(CModel* model);
    virtual ~CHeightMap() = default;

    float GetHeight(float x, float z) const;
    const D3DVECTOR& GetMin() const { return m_vMin; }
    const D3DVECTOR& GetMax() const { return m_vMax; }
    int GetGrid() const { return m_nGrid; }
    const std::vector<int32_t>& GetCell(int i, int j) const { return m_cells[static_cast<size_t>(i + j * m_nGrid)]; }

private:
    int m_nGrid = 64;
    std::vector<std::vector<int32_t>> m_cells;
    std::vector<D3DVECTOR> m_vertices;
    double m_dCellX = 1, m_dCellZ = 1;
    D3DVECTOR m_vMin, m_vMax;
    std::vector<triangle> m_triangles;
};

// The water surface around the camera: a 13 x 13 grid of 300 units, once seen from above and
// once from below, snapped to whole texture repeats so its texture stays fixed in the world;
// and a surface model that follows the camera exactly.
class CWaterPlane {
public:
    // names: [0] the surface model, [1] the texture seen from above, [2] from below.
    explicit CWaterPlane(const std::vector<std::string>& names);
    CWaterPlane(const CWaterPlane&) = delete;
    CWaterPlane& operator=(const CWaterPlane&) = delete;
    virtual ~CWaterPlane();

    void Follow(float x, float y, float z);
    CFrame* GetSurfaceTop() const { return m_pSurfaceTop; }
    CFrame* GetSurfaceUnder() const { return m_pSurfaceUnder; }
    CFrame* GetFollowFrame() const { return m_pFollowFrame; }

    static constexpr float kTextureScale = 0.4f; // the texture repeats every 2.5 units

private:
    CFrame* m_pSurfaceTop = nullptr;
    CFrame* m_pSurfaceUnder = nullptr;
    CFrame* m_pFollowFrame = nullptr;
};

class CTerrain {
public:
    // names: [0] the surface model, [1] and [2] the water textures from above and below, [3]
    // the terrain model. Raises CTerrain::error when the terrain model cannot be loaded.
    struct error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    explicit CTerrain(const std::vector<std::string>& names);
    CTerrain(const CTerrain&) = delete;
    CTerrain& operator=(const CTerrain&) = delete;
    virtual ~CTerrain();

    // Once per dive frame with the camera's world position: the water follows it.
    void Update(float x, float y, float z);
    // The height of the ground under (x, z); y plays no part.
    float GetHeight(float x, float y, float z) const;

    CWaterPlane* GetWaterPlane() const { return m_pWaterPlane; }
    CFrame* GetFrame() const { return m_pFrame; }
    CHeightMap* GetHeightMap() const { return m_pHeightMap; }

private:
    CWaterPlane* m_pWaterPlane = nullptr;
    CFrame* m_pFrame = nullptr;
    CHeightMap* m_pHeightMap = nullptr;
};
