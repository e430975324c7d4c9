/*
 * Answers how high the terrain is at a point and keeps a water surface around a moving position.
 * CTerrain loads the terrain model, shifts it into place and only then builds the height map,
 * which copies the vertices as drawn and does not see later moves. The map sorts triangles into a
 * grid over x and z, so a height query tests just those listed in one cell. Update passes a
 * position to the water plane, whose two sheets move in whole texture repeats so that the pattern
 * seems to stand still.
 */
#include "scene/Terrain.h"

#include "platform/GlobalPtr.h"
#include "scene/Frame.h"
#include "scene/Math3D.h"
#include "scene/Model.h"
#include "scene/RenderEngine.h"

#include <algorithm>
#include <cmath>

namespace {

bool Finite(const D3DVECTOR& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// trunc((v - min) / cell) as a cell index, or -1 / grid when it falls outside.
int CellIndex(double v, double min, double cell, int grid) {
    const double t = (v - min) / cell;
    // Values just below the minimum truncate to 0 and count as the first cell: with min 0 and cell
    // 2, v = -1.5 gives 0 and v = -2 gives -1.
    if (!(t > -1.0)) return -1; // also NaN
    // Both limits are tested before the cast, since converting a double that does not fit an int
    // is undefined.
    if (t >= static_cast<double>(grid)) return grid;
    return static_cast<int>(t); // truncation toward zero
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CHeightMap

CHeightMap::CHeightMap(CModel* model) {
    m_nGrid = 64;
    m_cells.assign(static_cast<size_t>(m_nGrid * m_nGrid), {});
    model->GetBoundingBox(m_vMin, m_vMax);
    // The box is divided into 63 steps for 64 cells, so a vertex on the far edge still has a cell:
    // a box from 0 to 126 has cells of 2, and x = 126 falls in cell 63.
    const int last = m_nGrid - 1;
    m_dCellX = (static_cast<double>(m_vMax.x) - m_vMin.x) / last;
    m_dCellZ = (static_cast<double>(m_vMax.z) - m_vMin.z) / last;
    // A terrain flat in x or z (or a damaged box) still gets cells of some size.
    if (!(m_dCellX > 0) || !std::isfinite(m_dCellX)) m_dCellX = 1;
    if (!(m_dCellZ > 0) || !std::isfinite(m_dCellZ)) m_dCellZ = 1;

    // The vertices where they are drawn: the same space as the box.
    model->GetDrawnVertices(m_vertices);
    std::vector<CModel::face> faces;
    model->GetFaces(0, model->GetFaceCount(), faces);
    m_triangles.resize(faces.size());
    for (size_t i = 0; i < faces.size(); ++i)
        m_triangles[i] = {faces[i].vertex[0], faces[i].vertex[1], faces[i].vertex[2]};

    const auto nv = static_cast<int32_t>(m_vertices.size());
    for (size_t t = m_triangles.size(); t-- > 0;) {
        triangle& tr = m_triangles[t];
        // A triangle with a bad index is listed in no cell, so GetHeight can use the indices it
        // finds without checking them. The same goes for vertices that are not finite.
        if (tr.a < 0 || tr.b < 0 || tr.c < 0 || tr.a >= nv || tr.b >= nv || tr.c >= nv) continue;
        const D3DVECTOR &a = m_vertices[static_cast<size_t>(tr.a)], &b = m_vertices[static_cast<size_t>(tr.b)],
                        &c = m_vertices[static_cast<size_t>(tr.c)];
        if (!Finite(a) || !Finite(b) || !Finite(c)) continue;
        // Gives the listed triangles one winding in x and z, which GetHeight relies on to count
        // points on an edge as inside. The swap changes indices only; a, b and c still refer to
        // the same vertices below.
        if ((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x) > 0) std::swap(tr.a, tr.c);
        const float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
        const float minZ = std::min({a.z, b.z, c.z}), maxZ = std::max({a.z, b.z, c.z});
        // Within the box by construction; clamped against rounding at its edges.
        const int i0 = std::clamp(CellIndex(minX, m_vMin.x, m_dCellX, m_nGrid), 0, last);
        const int i1 = std::clamp(CellIndex(maxX, m_vMin.x, m_dCellX, m_nGrid), 0, last);
        const int j0 = std::clamp(CellIndex(minZ, m_vMin.z, m_dCellZ, m_nGrid), 0, last);
        const int j1 = std::clamp(CellIndex(maxZ, m_vMin.z, m_dCellZ, m_nGrid), 0, last);
        // Lists the triangle in every cell its bounding rectangle touches, even where it misses
        // the cell itself; GetHeight does the exact test. With cells of 2 from 0, a triangle from
        // x = 3 to 7 goes into columns 1 to 3.
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) m_cells[static_cast<size_t>(i + j * m_nGrid)].push_back(static_cast<int32_t>(t));
    }
}

float CHeightMap::GetHeight(float x, float z) const {
    // The lowest height of the box is the answer outside the grid, over a hole and for coordinates
    // that are not finite.
    float result = m_vMin.y;
    if (!std::isfinite(x) || !std::isfinite(z)) return result;
    const int i = CellIndex(x, m_vMin.x, m_dCellX, m_nGrid);
    if (i < 0) return result;
    const int j = CellIndex(z, m_vMin.z, m_dCellZ, m_nGrid);
    if (j < 0) return result;
    if (i >= m_nGrid || j >= m_nGrid) return result;
    const std::vector<int32_t>& cell = m_cells[static_cast<size_t>(i + j * m_nGrid)];
    // Zero counts as negative. With the winding set by the constructor, o is 1 for a triangle with
    // area, so a point exactly on an edge gives -1 and stays inside; neighbours leave no gap
    // between them.
    auto s = [](float v) { return v > 0 ? 1 : -1; };
    for (size_t k = cell.size(); k-- > 0;) {
        const triangle& tr = m_triangles[static_cast<size_t>(cell[k])];
        const D3DVECTOR &a = m_vertices[static_cast<size_t>(tr.a)], &b = m_vertices[static_cast<size_t>(tr.b)],
                        &c = m_vertices[static_cast<size_t>(tr.c)];
        const int o = s((a.z - c.z) * (b.x - a.x) - (b.z - a.z) * (a.x - c.x));
        // A point is outside when one edge gives the sign o. Take a (0, 0), b (0, 4), c (4, 0) in
        // x and z, where o is 1: the point (1, 1) gives -4, -8 and -4 and is inside, while (5, 1)
        // gives +8 at the second edge and is dropped.
        if (s((z - a.z) * (b.x - a.x) - (x - a.x) * (b.z - a.z)) == o) continue;
        if (s((c.x - b.x) * (z - b.z) - (c.z - b.z) * (x - b.x)) == o) continue;
        if (s((z - c.z) * (a.x - c.x) - (x - c.x) * (a.z - c.z)) == o) continue;
        const D3DVECTOR n = CrossProduct(b - a, a - c);
        if (n.y == 0) continue; // a wall has no height to stand on
        // Solves the triangle's plane for y at x and z.
        const float h = a.y + (n.x * (a.x - x) + n.z * (a.z - z)) / n.y;
        // Where triangles lie above one another, the highest wins.
        if (std::isfinite(h)) result = std::max(result, h);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// CWaterPlane

CWaterPlane::CWaterPlane(const std::vector<std::string>& names) {
    m_pSurfaceTop = new CFrame;
    m_pSurfaceUnder = new CFrame;
    m_pFollowFrame = new CFrame;
    try {
        // A list that is too short yields an empty name instead of a read past its end.
        auto name = [&](size_t i) { return i < names.size() ? names[i] : std::string(); };
        GlobalPtr<CRenderEngine>::Get()->LoadModel(m_pFollowFrame, name(0));

        std::vector<D3DVECTOR> vertices;
        std::vector<CModel::textureCoords> coords;
        for (int i = 0; i < 13; ++i)
            for (int j = 0; j < 13; ++j) {
                // The 13 rows are 300 / 13, about 23.1, apart and run from -150 to about 126.9.
                const float x = (static_cast<float>(i) / 13.0f - 0.5f) * 300.0f;
                const float z = (static_cast<float>(j) / 13.0f - 0.5f) * 300.0f;
                vertices.push_back({x, 0.0f, z});
                // Coordinates grow in step with position, so moving a sheet by 1 / kTextureScale
                // shifts the texture by exactly one repeat. Follow depends on this.
                coords.push_back({kTextureScale * x, kTextureScale * z});
            }
        std::vector<CModel::modelFace> top, under;
        auto face = [](int a, int b, int c) {
            CModel::modelFace f;
            // Vertices and coordinates were pushed in pairs, so one index serves for both.
            f.vertex[0] = f.texCoord[0] = a;
            f.vertex[1] = f.texCoord[1] = b;
            f.vertex[2] = f.texCoord[2] = c;
            f.texture = 0;
            return f;
        };
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j) {
                // The corner at row i, column j; k + 1 is its neighbour in z and k + 13 its
                // neighbour in x. The lower sheet has the same triangles with two corners
                // exchanged, so with back faces culled each sheet shows from one side.
                const int k = 13 * i + j;
                top.push_back(face(k, k + 1, k + 13));
                top.push_back(face(k + 1, k + 14, k + 13));
                under.push_back(face(k, k + 13, k + 1));
                under.push_back(face(k + 1, k + 13, k + 14));
            }
        auto* topModel = new CModelDynamic;
        m_pSurfaceTop->SetModel(topModel);
        // The frame holds its own reference by now, so the pointer stays good for SetMesh.
        topModel->Release();
        topModel->SetMesh({name(1)}, coords, vertices, top);
        auto* underModel = new CModelDynamic;
        m_pSurfaceUnder->SetModel(underModel);
        underModel->Release();
        underModel->SetMesh({name(2)}, coords, vertices, under);

        m_pFollowFrame->GetModel()->AlignBottom(0);
    } catch (...) {
        // A destructor does not run for an object whose constructor throws, so the frames are
        // deleted here.
        delete m_pFollowFrame;
        delete m_pSurfaceUnder;
        delete m_pSurfaceTop;
        throw;
    }
}

CWaterPlane::~CWaterPlane() {
    delete m_pFollowFrame;
    delete m_pSurfaceUnder;
    delete m_pSurfaceTop;
}

void CWaterPlane::Follow(float x, float y, float z) {
    // Rounds down to a whole texture repeat. If a repeat were 10 units long, x = 37 would put the
    // sheets at 30, and they would jump by 10 at x = 40 without a visible change in the pattern.
    // The follow frame takes x and z unrounded, and y is ignored.
    const float sx = std::floor(kTextureScale * x) / kTextureScale;
    const float sz = std::floor(kTextureScale * z) / kTextureScale;
    m_pSurfaceTop->SetPosition(sx, 0, sz);
    m_pSurfaceUnder->SetPosition(sx, 0, sz);
    m_pFollowFrame->SetPosition(x, 0, z);
}

// ---------------------------------------------------------------------------------------------
// CTerrain

CTerrain::CTerrain(const std::vector<std::string>& names) {
    // The first three names go to the water plane, the fourth is the terrain model.
    if (names.size() < 4) throw error("A terrain needs four names");
    m_pWaterPlane = new CWaterPlane(names);
    m_pFrame = GlobalPtr<CRenderEngine>::Get()->CreateModelFrame(names[3]);
    if (!m_pFrame) {
        // There is no sea bed to swim over without it: the location cannot be played.
        delete m_pWaterPlane;
        m_pWaterPlane = nullptr;
        throw error("The terrain model \"" + names[3] + "\" could not be loaded");
    }
    CModel* model = m_pFrame->GetModel();
    // Has to precede the height map, which would otherwise hold heights from before the shift.
    model->AlignTop(0);
    model->HideTexture("icewater.bmp");
    m_pHeightMap = new CHeightMap(model);
    // Registered last, so a constructor that throws leaves no terrain to be found.
    GlobalPtr<CTerrain>::Register(this);
}

CTerrain::~CTerrain() {
    GlobalPtr<CTerrain>::Unregister(this);
    delete m_pFrame;
    delete m_pWaterPlane;
    delete m_pHeightMap;
}

void CTerrain::Update(float x, float y, float z) { m_pWaterPlane->Follow(x, y, z); }

// The y argument has no effect: a point beneath an overhang gets the height of the overhang.
float CTerrain::GetHeight(float x, float y, float z) const {
    // The height map answers in the terrain's drawn space, offset included.
    return m_pHeightMap->GetHeight(x, z);
}
