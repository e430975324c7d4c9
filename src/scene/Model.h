// Models: textured triangle meshes with optional vertex-animation frames, shared (reference
// counted) by the frames that show them. CModelFile reads a ".model" file; CModelDynamic takes a
// mesh built at run time and is drawn translucent.
#pragma once

#include "platform/GlobalPtr.h"
#include "platform/Math3DTypes.h"
#include "platform/raster/RasterDevice.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

class CModel {
public:
    // A face as stored: corner vertex indices, texture index, corner texture-coordinate indices.
    struct modelFace {
        int32_t vertex[3] = {0, 0, 0};
        int32_t texture = 0;
        int32_t texCoord[3] = {0, 0, 0};
    };
    // Corner indices only.
    struct face {
        int32_t vertex[3] = {0, 0, 0};
    };
    struct textureCoords {
        float u = 0, v = 0;
    };

    CModel();
    CModel(const CModel&) = delete;
    CModel& operator=(const CModel&) = delete;
    virtual ~CModel() = 0;
    virtual void Clear() = 0;
    virtual void Draw(platform::RasterDevice* device);
    virtual void BuildVertices();

    void AddRef() { ++m_nRefs; }
    // The new count; at 0 the model deletes itself.
    int Release();

    void Prepare();
    void LoadTextures(const std::vector<std::string>& names);
    void SetScale(float scale);
    float GetScale() const { return m_fScale; }
    void SetOffset(float x, float y, float z);
    void AlignBottom(float y);
    void AlignTop(float y);
    void GetBoundingBox(D3DVECTOR& min, D3DVECTOR& max);
    D3DVECTOR GetOffset();

    int GetVertexCount() const { return m_nVertices; }
    int GetFaceCount() const { return m_nFaces; }
    int GetFrameCount() const { return m_nFrames; }
    int GetTextureCount() const { return m_nTextures; }
    // Copies [first, first + count) into out; out is left alone when the range does not lie
    // within the model.
    void GetVertices(int first, int count, std::vector<D3DVECTOR>& out) const;
    void GetFaces(int first, int count, std::vector<face>& out) const;
    void GetModelFaces(int first, int count, std::vector<modelFace>& out) const;
    void GetFrameVertices(int frame, int first, int count, std::vector<D3DVECTOR>& out) const;
    // Every vertex where it is drawn (offset and scale applied, animation included); prepares
    // the model first.
    void GetDrawnVertices(std::vector<D3DVECTOR>& out);
    const std::vector<std::string>& GetTextureNames() const { return m_textureNames; }
    const std::vector<std::string>& GetFrameNames() const { return m_frameNames; }
    platform::RasterTexture* GetTexture(int i) const;

    float SetAnimationTime(float time);
    float GetAnimationTime() const { return m_fTime; }
    void SetAnimationRange(int lo, int hi);
    void HideTexture(const std::string& name);

    bool IsTranslucent() const { return m_bTranslucent != 0; }
    bool IsEnabled() const { return m_bEnabled != 0; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled ? 1 : 0; }
    bool IsPrepared() const { return m_bPrepared != 0; }
    bool IsDirty() const { return m_bDirty != 0; }
    // The vertex buffer: three vertices per face, in face order (made from the drawn vertices
    // when asked for).
    const std::vector<D3DLVERTEX>& GetVertexBuffer() const;
    // What is drawn: one vertex per distinct pair of vertex and texture coordinate, and three
    // indices into them per face, in face order.
    const std::vector<D3DLVERTEX>& GetDrawVertices() const { return m_drawVertices; }
    const std::vector<uint32_t>& GetDrawIndices() const { return m_indices; }
    // Off: every face goes to the device, none is left out for lying outside the view (for
    // comparing the two).
    static void SetViewRejection(bool on);

    static void PrepareAll();
    static void SetTextureSubstitution(const std::string& name, const std::string& replacement);
    static void ClearTextureSubstitutions();
    // Forgets the texture last given to the device (start of every render pass).
    static void ResetCurrentTexture();
    static size_t LiveCount();

protected:
    // A run of consecutive faces on one texture, with the box of its corners as drawn.
    struct faceBlock {
        int32_t first = 0, count = 0;
        D3DVECTOR min, max;
    };
    static constexpr int kBlockFaces = 32;

    // Fills the drawn vertices with positionOf(vertex index), their texture coordinates and one
    // diffuse colour, and the boxes the view tests. While the faces stay as they are, only the
    // positions change: the rest is written once.
    template <class PositionOf>
    void FillFaceVertices(DWORD color, PositionOf positionOf) {
        BuildIndex();
        const size_t n = m_pairVertex.size();
        const bool all = m_bAttributesStale || m_drawVertices.size() != n || m_nFillColour != color;
        m_bAttributesStale = 0;
        m_nFillColour = color;
        m_drawVertices.resize(n);
        D3DLVERTEX* out = m_drawVertices.data();
        D3DVECTOR mn = {kInf, kInf, kInf}, mx = {-kInf, -kInf, -kInf};
        for (size_t i = 0; i < n; ++i, ++out) {
            const D3DVECTOR p = positionOf(m_pairVertex[i]);
            out->x = p.x;
            out->y = p.y;
            out->z = p.z;
            mn.x = std::min(mn.x, p.x), mn.y = std::min(mn.y, p.y), mn.z = std::min(mn.z, p.z);
            mx.x = std::max(mx.x, p.x), mx.y = std::max(mx.y, p.y), mx.z = std::max(mx.z, p.z);
            if (all) {
                out->dwReserved = 0;
                out->color = color;
                out->specular = 0xFF000000;
                const textureCoords& t = m_pTexCoords[m_pairTexCoord[i]];
                out->tu = t.u;
                out->tv = t.v;
            }
        }
        m_vDrawnMin = mn;
        m_vDrawnMax = mx;
        FinishVertices();
    }
    // The distinct corners, the indices and the blocks, when the faces have changed.
    void BuildIndex();
    // The boxes of the blocks from the drawn vertices.
    void FinishVertices();
    static constexpr float kInf = std::numeric_limits<float>::infinity();
    // Blocks are tested one by one in static models of more than one; an animated model (whose
    // boxes would change every frame) is tested whole.
    bool UsesBlocks() const { return m_blocks.size() > 1 && m_nFrames <= 1; }

    // m_interpolated: the vertices between frames cur and next at f (0: cur), offset and scaled.
    void BlendFrames(const D3DVECTOR* cur, const D3DVECTOR* next, float f);
    // Frame index wrapped into the frames there are.
    int FrameIndex(int i) const;
    void ReleaseTextures();
    void ClearBase();
    void SortFaces();

    int32_t m_bEnabled = 1;
    D3DVECTOR m_vBoxMin, m_vBoxMax;
    float m_fScale = 1.0f;
    std::vector<std::string> m_textureNames;
    std::vector<platform::RasterTexture*> m_pTextures;
    int32_t m_nTextures = 0;
    int32_t m_nRefs = 1;
    int32_t m_bTranslucent = 0;
    mutable std::vector<D3DLVERTEX> m_pVertexBuffer; // corners, made by GetVertexBuffer
    mutable int32_t m_bCornersStale = 1;
    std::vector<D3DLVERTEX> m_drawVertices;
    std::vector<int32_t> m_pairVertex, m_pairTexCoord; // per drawn vertex: its vertex and coordinate
    std::vector<uint32_t> m_indices;
    std::vector<faceBlock> m_blocks;
    std::vector<uint32_t> m_visibleIndices; // the indices of the blocks in view, for one draw
    D3DVECTOR m_vDrawnMin, m_vDrawnMax;
    int32_t m_bIndexDirty = 1;
    int32_t m_bAttributesStale = 1; // the drawn vertices' coordinates and colour are to be written
    DWORD m_nFillColour = 0;
    D3DVECTOR m_vOffset;
    std::vector<std::string> m_frameNames;
    int32_t m_bPrepared = 0;
    int32_t m_bDirty = 1;
    std::vector<const D3DVECTOR*> m_ppFrames;
    int32_t m_nFrames = 0;
    float m_fTime = 0;
    std::vector<D3DVECTOR> m_interpolated;
    int32_t m_nVertices = 0;
    int32_t m_nTexCoords = 0;
    int32_t m_nFaces = 0;
    std::vector<modelFace> m_pFaces;
    const D3DVECTOR* m_pVertices = nullptr;
    const textureCoords* m_pTexCoords = nullptr;
    int32_t m_nRangeStart = 0, m_nRangeEnd = 0;
    int32_t m_nTarget = -1;
    int32_t m_bToTarget = 0;
};

// The contents of a ".model" file, decoded.
struct ModelData {
    std::vector<std::string> textureNames;
    std::vector<D3DVECTOR> vertices;
    std::vector<CModel::textureCoords> texCoords;
    std::vector<CModel::modelFace> faces;
    bool hasAnimation = false; // the animation tag was there
    int32_t verticesPerFrame = 0;
    std::vector<std::string> frameNames;
    std::vector<D3DVECTOR> frameVertices; // frame after frame, verticesPerFrame each
};

enum class ModelReadResult {
    Ok,          // a mesh (with or without frames)
    NotAMesh,    // the mesh tag is not there: an empty model
    Damaged,     // shorter than its counts announce, counts or indices out of range, or a position
                 // that is not a number or lies beyond a million units
};

// Reads the bytes of a ".model" file field by field.
ModelReadResult ReadModelFile(const uint8_t* data, size_t size, ModelData& out);
// Writes a ".model" file (the animation block is written when hasAnimation is set).
std::vector<uint8_t> WriteModelFile(const ModelData& data);

// A model loaded from "<name>.model" through the file manager. A file that cannot be found or
// read, or that is damaged, raises CModelFile::error; a file without the mesh tag gives an
// empty model.
class CModelFile : public CModel {
public:
    struct error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    explicit CModelFile(const std::string& name);
    ~CModelFile() override;
    void Clear() override;

    // Loads from the bytes of a model file (what the constructor does after mapping the file).
    void LoadBytes(const uint8_t* data, size_t size, const std::string& nameForErrors);

private:
    void LoadFile(const std::string& name);

    // The mesh as read from the file; the base pointers point into it.
    std::vector<D3DVECTOR> m_vertexData;
    std::vector<textureCoords> m_texCoordData;
    std::vector<D3DVECTOR> m_frameData;
};

// A mesh given by the program (the water surface), drawn translucent at alpha 0x99.
class CModelDynamic : public CModel {
public:
    CModelDynamic();
    ~CModelDynamic() override;
    void Clear() override;
    void BuildVertices() override;

    // Nonzero on success; an invalid mesh is refused with 0 and leaves the model empty.
    int SetMesh(const std::vector<std::string>& names, const std::vector<textureCoords>& coords,
                const std::vector<D3DVECTOR>& vertices, const std::vector<modelFace>& faces);

private:
    std::vector<textureCoords> m_texCoords;
    std::vector<D3DVECTOR> m_vertices;
};
