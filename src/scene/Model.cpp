/*
 * Loads, prepares and draws textured triangle models, either still or blended between stored
 * frames. ReadModelFile decodes bytes into a ModelData, whose arrays CModelFile takes over and
 * points the base class at; CModelDynamic does the same with copies of a caller's arrays. Changes
 * to scale, offset or animation time only mark a model dirty, and the next Prepare sorts the faces
 * if needed and rebuilds the vertices. Draw uses what Prepare left behind, so Prepare or
 * PrepareAll has to run between a change and the drawing. All models share a registry of live
 * instances and the record of the texture last set.
 */
#include "scene/Model.h"

#include "device/TextureSurface.h"
#include "files/MgrFile.h"
#include "scene/Math3D.h"
#include "scene/TextureSubstitution.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <unordered_map>

namespace {

// A static inside a function is built on first use, so a global model in another source file can
// register before this file's own globals exist. The pointers don't own their models: the
// constructor adds one and the destructor takes it out.
AutoPtr<std::vector<CModel*>>& Registry() {
    static AutoPtr<std::vector<CModel*>> registry;
    return registry;
}

// The texture last given to the device by any model (no reference held).
platform::RasterTexture* s_pCurrentTexture = nullptr;

// Faces outside the view are left out (off only to compare with drawing everything).
bool s_bViewRejection = true;

// A file must begin with these 16 bytes to be read as a mesh.
const uint8_t kMeshTag[16] = {0xa0, 0xf0, 0xc1, 0xac, 0xf6, 0x52, 0xd3, 0x11,
                              0xa7, 0x65, 0x00, 0x60, 0x97, 0x07, 0xc2, 0x50};
// Marks the optional animation part, looked for directly after the last face.
const uint8_t kAnimationTag[16] = {0x60, 0xee, 0x7e, 0x20, 0x48, 0x0e, 0xd3, 0x11,
                                   0xa7, 0x65, 0x00, 0x60, 0x97, 0x07, 0xc2, 0x50};

// Bounds-checked little-endian reading.
class Reader {
public:
    // The bytes are not copied, so they must outlive the Reader. m_pos never passes m_n, which
    // keeps the unsigned subtraction in Left() from wrapping round to a huge number.
    Reader(const uint8_t* d, size_t n) : m_p(d), m_n(n) {}
    size_t Left() const { return m_n - m_pos; }
    bool Int(int32_t& v) {
        if (Left() < 4) return false;
        // Built from single bytes, so neither the host's byte order nor the alignment matters: 01
        // 02 00 00 gives 1 + 2 * 256 = 513. The casts to unsigned keep the shift by 24 from
        // overflowing a signed int.
        uint32_t u = uint32_t(m_p[m_pos]) | (uint32_t(m_p[m_pos + 1]) << 8) | (uint32_t(m_p[m_pos + 2]) << 16) |
                     (uint32_t(m_p[m_pos + 3]) << 24);
        m_pos += 4;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool Float(float& f) {
        int32_t v;
        if (!Int(v)) return false;
        // Copies the bit pattern; a plain conversion would turn the integer's value into a float.
        std::memcpy(&f, &v, 4);
        return true;
    }
    bool Bytes(size_t n, std::string& s) {
        if (Left() < n) return false;
        s.assign(reinterpret_cast<const char*>(m_p + m_pos), n);
        m_pos += n;
        return true;
    }
    // Only looks: the position stays put, so the caller must Skip(16) after a match.
    bool Tag(const uint8_t* tag) const { return Left() >= 16 && std::memcmp(m_p + m_pos, tag, 16) == 0; }
    void Skip(size_t n) { m_pos += std::min(n, Left()); }
    // A count of items of itemSize bytes that must all still be there.
    bool Count(int32_t& n, size_t itemSize) {
        // Callers size their arrays by n, so a damaged count has to fail here, before the
        // allocation. A count of 1000 with 12-byte items needs 12000 bytes still unread. The
        // product is taken in 64 bits so that it can't wrap. The count itself is consumed even
        // when it is refused.
        if (!Int(n) || n < 0) return false;
        return static_cast<uint64_t>(n) * itemSize <= Left();
    }
    bool Vector(D3DVECTOR& v) { return Float(v.x) && Float(v.y) && Float(v.z); }
    bool Name(std::string& s) {
        int32_t len;
        return Count(len, 1) && Bytes(static_cast<size_t>(len), s);
    }

private:
    const uint8_t* m_p;
    size_t m_n;
    size_t m_pos = 0;
};

// No game file has a position beyond a million units (the worlds are a few hundred across) or one
// that is not a number: such a file is damage, and its numbers would overflow the transforms.
constexpr float kMaxCoordinate = 1e6f;
bool Plausible(const D3DVECTOR& v) {
    // A comparison with NaN is false, so NaN fails here without a test of its own. Turning the
    // tests round to look for values above the limit would let it through.
    return std::fabs(v.x) <= kMaxCoordinate && std::fabs(v.y) <= kMaxCoordinate && std::fabs(v.z) <= kMaxCoordinate;
}

void PutInt(std::vector<uint8_t>& out, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    // Lowest byte first, the order that Reader::Int expects.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}
void PutFloat(std::vector<uint8_t>& out, float f) {
    int32_t v;
    std::memcpy(&v, &f, 4);
    PutInt(out, v);
}
void PutName(std::vector<uint8_t>& out, const std::string& s) {
    PutInt(out, static_cast<int32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The file format.

ModelReadResult ReadModelFile(const uint8_t* data, size_t size, ModelData& out) {
    // Starts from empty, so nothing of an earlier read survives. After a result of Damaged, out
    // may hold the parts decoded so far and must not be used. Null data counts as a file of zero
    // bytes, which is Damaged too; NotAMesh needs at least 16 bytes that differ from the tag.
    out = ModelData{};
    Reader r(data, data ? size : 0);
    if (r.Left() < 16) return ModelReadResult::Damaged;
    if (!r.Tag(kMeshTag)) return ModelReadResult::NotAMesh;
    r.Skip(16);
    int32_t n;
    // Each name takes at least the 4 bytes of its length, which is the least a list of n names can
    // occupy.
    if (!r.Count(n, 4)) return ModelReadResult::Damaged;
    out.textureNames.resize(static_cast<size_t>(n));
    for (std::string& name : out.textureNames)
        if (!r.Name(name)) return ModelReadResult::Damaged;
    if (!r.Count(n, 12)) return ModelReadResult::Damaged;
    out.vertices.resize(static_cast<size_t>(n));
    for (D3DVECTOR& v : out.vertices)
        if (!r.Vector(v) || !Plausible(v)) return ModelReadResult::Damaged;
    if (!r.Count(n, 8)) return ModelReadResult::Damaged;
    out.texCoords.resize(static_cast<size_t>(n));
    // The results can be ignored because Count has already proved that all n pairs of 8 bytes are
    // there.
    for (CModel::textureCoords& t : out.texCoords) r.Float(t.u), r.Float(t.v);
    if (!r.Count(n, 28)) return ModelReadResult::Damaged;
    out.faces.resize(static_cast<size_t>(n));
    const auto nv = static_cast<int32_t>(out.vertices.size());
    const auto nt = static_cast<int32_t>(out.texCoords.size());
    for (CModel::modelFace& f : out.faces) {
        // A face is seven integers, 28 bytes, and Count has checked them all, so these reads can't
        // fail. The values still can be wrong: they become array indices later without another
        // check, so they are tested here.
        for (int32_t& i : f.vertex) r.Int(i);
        r.Int(f.texture);
        for (int32_t& i : f.texCoord) r.Int(i);
        for (int k = 0; k < 3; ++k)
            if (f.vertex[k] < 0 || f.vertex[k] >= nv || f.texCoord[k] < 0 || f.texCoord[k] >= nt)
                return ModelReadResult::Damaged;
        // A texture index past the list is a face that is never drawn; a negative one is damage.
        if (f.texture < 0) return ModelReadResult::Damaged;
    }
    // Bytes after the faces that don't start with the tag are ignored, and the mesh still counts
    // as good.
    if (!r.Tag(kAnimationTag)) return ModelReadResult::Ok; // a mesh without frames
    r.Skip(16);
    out.hasAnimation = true;
    int32_t frames, perFrame;
    if (!r.Int(frames) || frames < 0 || !r.Int(perFrame) || perFrame < 0) return ModelReadResult::Damaged;
    // Every corner of every face must exist in every frame.
    if (frames > 0 && perFrame < nv) return ModelReadResult::Damaged;
    // The least one frame can occupy: a 4-byte name length and 12 bytes per vertex, so 100
    // vertices make 1204 bytes.
    const uint64_t frameBytes = 4 + static_cast<uint64_t>(perFrame) * 12;
    // Divided, not multiplied: the product of two file counts can pass 64 bits.
    if (frames > 0 && frameBytes > r.Left() / static_cast<uint64_t>(frames)) return ModelReadResult::Damaged;
    out.verticesPerFrame = perFrame;
    out.frameNames.resize(static_cast<size_t>(frames));
    // The check above bounds this product by the file's size, so it can't ask for more memory than
    // the data justifies.
    out.frameVertices.resize(static_cast<size_t>(frames) * static_cast<size_t>(perFrame));
    size_t k = 0;
    for (std::string& name : out.frameNames) {
        if (!r.Name(name)) return ModelReadResult::Damaged;
        // The earlier check assumed empty names. Real names have used up some bytes since, so the
        // space is checked again for each frame.
        if (r.Left() < static_cast<uint64_t>(perFrame) * 12) return ModelReadResult::Damaged;
        for (int32_t i = 0; i < perFrame; ++i)
            if (!r.Vector(out.frameVertices[k]) || !Plausible(out.frameVertices[k++])) return ModelReadResult::Damaged;
    }
    return ModelReadResult::Ok;
}

// Writes the layout that ReadModelFile reads, field for field; a change to one needs the same
// change in the other. Indices and counts are written as given, without the reader's checks.
std::vector<uint8_t> WriteModelFile(const ModelData& d) {
    std::vector<uint8_t> out(kMeshTag, kMeshTag + 16);
    PutInt(out, static_cast<int32_t>(d.textureNames.size()));
    for (const std::string& s : d.textureNames) PutName(out, s);
    PutInt(out, static_cast<int32_t>(d.vertices.size()));
    for (const D3DVECTOR& v : d.vertices) PutFloat(out, v.x), PutFloat(out, v.y), PutFloat(out, v.z);
    PutInt(out, static_cast<int32_t>(d.texCoords.size()));
    for (const CModel::textureCoords& t : d.texCoords) PutFloat(out, t.u), PutFloat(out, t.v);
    PutInt(out, static_cast<int32_t>(d.faces.size()));
    for (const CModel::modelFace& f : d.faces) {
        for (int32_t i : f.vertex) PutInt(out, i);
        PutInt(out, f.texture);
        for (int32_t i : f.texCoord) PutInt(out, i);
    }
    if (!d.hasAnimation) return out;
    out.insert(out.end(), kAnimationTag, kAnimationTag + 16);
    PutInt(out, static_cast<int32_t>(d.frameNames.size()));
    PutInt(out, d.verticesPerFrame);
    size_t k = 0;
    for (const std::string& name : d.frameNames) {
        PutName(out, name);
        for (int32_t i = 0; i < d.verticesPerFrame; ++i, ++k) {
            // A frame array that is too short is filled up with zero vectors, so each frame still
            // has the verticesPerFrame entries its header promises.
            D3DVECTOR v = k < d.frameVertices.size() ? d.frameVertices[k] : D3DVECTOR{};
            PutFloat(out, v.x), PutFloat(out, v.y), PutFloat(out, v.z);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// CModel

CModel::CModel() { Registry().Create()->push_back(this); }

CModel::~CModel() {
    // The base destructor gives back the texture references itself. After a subclass has already
    // cleared the model the list is empty and this does nothing.
    ReleaseTextures();
    if (!Registry().IsEmpty()) {
        std::vector<CModel*>& r = *Registry();
        auto it = std::find(r.begin(), r.end(), this);
        if (it != r.end()) r.erase(it);
    }
}

int CModel::Release() {
    // The count is kept in a local because the member is gone once the object deletes itself. The
    // object must have been made with new.
    int n = --m_nRefs;
    if (n <= 0) delete this;
    return n;
}

size_t CModel::LiveCount() { return Registry().IsEmpty() ? 0 : Registry()->size(); }

void CModel::ReleaseTextures() {
    // Gives back the one reference that LoadTextures took for each filled slot. Slots are null
    // where loading stopped early, and emptying the list makes a second call harmless.
    for (platform::RasterTexture* t : m_pTextures)
        if (t) t->Release();
    m_pTextures.clear();
}

void CModel::ClearBase() {
    m_textureNames.clear();
    ReleaseTextures();
    m_nTextures = 0;
    m_pFaces.clear();
    m_ppFrames.clear();
    m_pVertexBuffer.clear();
    m_drawVertices.clear();
    m_pairVertex.clear();
    m_pairTexCoord.clear();
    m_indices.clear();
    m_blocks.clear();
    m_bIndexDirty = 1;
    m_bCornersStale = 1;
    m_interpolated.clear();
    // These point into arrays that the subclasses own, so the subclasses call this first and empty
    // their arrays afterwards.
    m_pVertices = nullptr;
    m_pTexCoords = nullptr;
    m_nFrames = m_nVertices = m_nTexCoords = m_nFaces = 0;
    m_bPrepared = 0;
    m_bDirty = 1;
    m_fScale = 1.0f;
}

platform::RasterTexture* CModel::GetTexture(int i) const {
    return i >= 0 && i < static_cast<int>(m_pTextures.size()) ? m_pTextures[static_cast<size_t>(i)] : nullptr;
}

void CModel::LoadTextures(const std::vector<std::string>& names) {
    ReleaseTextures();
    m_textureNames = names;
    m_nTextures = static_cast<int32_t>(names.size());
    // Every slot exists from the start, so a failure part way leaves no slot unfilled.
    m_pTextures.assign(names.size(), nullptr);
    for (size_t i = 0; i < names.size(); ++i) {
        // Only the lookup uses the substitute. m_textureNames keeps the original names, and those
        // are what HideTexture compares with.
        std::string name = FindTextureSubstitution(names[i]);
        platform::RasterTexture* t = CTextureSurface::FindTexture(name).texture;
        if (!t) throw CAutoRelease<platform::RasterTexture>::error{};
        // Taken before the pointer is stored, so that every non-null slot owns exactly one
        // reference.
        t->AddRef();
        m_pTextures[i] = t;
    }
}

void CModel::SortFaces() {
    // Draw needs the faces of one texture side by side. The stable sort keeps their previous order
    // within a texture, so overlapping faces are still drawn in the same sequence.
    std::stable_sort(m_pFaces.begin(), m_pFaces.begin() + m_nFaces,
                     [](const modelFace& a, const modelFace& b) { return a.texture < b.texture; });
    // The indices are stored in face order and are wrong as soon as faces move.
    m_bIndexDirty = 1;
}

void CModel::Prepare() {
    if (m_nVertices == 0 || !m_bEnabled) return;
    // New indices can change which vertices are drawn, so they force a rebuild of the vertices as
    // well.
    if (m_bIndexDirty) m_bDirty = 1;
    if (!m_bPrepared) {
        // The box comes from the base mesh and not from the animation frames, and is found once
        // per load.
        D3DVECTOR mn = m_pVertices[0], mx = m_pVertices[0];
        for (int i = 1; i < m_nVertices; ++i) {
            const D3DVECTOR& v = m_pVertices[i];
            mn.x = std::min(mn.x, v.x), mn.y = std::min(mn.y, v.y), mn.z = std::min(mn.z, v.z);
            mx.x = std::max(mx.x, v.x), mx.y = std::max(mx.y, v.y), mx.z = std::max(mx.z, v.z);
        }
        m_vBoxMin = mn;
        m_vBoxMax = mx;
        // By default the middle of the box moves to the origin: x from 2 to 10 gives an offset of
        // -6, so the model spans -4 to 4. This overwrites m_vOffset, which is why the offset
        // setters prepare first.
        m_vOffset = -((mn + mx) * 0.5f);
        if (m_nTextures != 1) SortFaces();
    }
    if (m_bPrepared && !m_bDirty) return;
    m_bPrepared = 1;
    m_bDirty = 0;
    BuildVertices();
}

namespace {
// Frames in the loop: the range's length, or every frame; at least 1.
int LoopLength(int32_t start, int32_t end, int32_t frames) {
    // An end of 0 means no range is set. Frames 10 to 13 give 4, and a reversed range of 5 to 3
    // gives -1, raised to 1. The 64-bit sum keeps extreme ends from overflowing, and a result of
    // at least 1 makes it usable as a divisor.
    const int64_t n = end != 0 ? static_cast<int64_t>(end) - start + 1 : frames;
    return static_cast<int>(std::clamp<int64_t>(n, 1, INT32_MAX));
}
} // namespace

int CModel::FrameIndex(int i) const {
    if (m_nFrames <= 0) return 0;
    // The remainder keeps the sign of i, so negative results are moved up: with 10 frames, 12
    // becomes 2 and -1 becomes 9.
    i %= m_nFrames;
    return i < 0 ? i + m_nFrames : i;
}

void CModel::BuildVertices() {
    // A single stored frame has nothing to blend with, so such a model is drawn from its base
    // vertices.
    const bool animated = m_nFrames > 1;
    const D3DVECTOR* cur = nullptr;
    const D3DVECTOR* next = nullptr;
    float f = 0;
    if (animated) {
        int n;
        for (;;) {
            n = LoopLength(m_nRangeStart, m_nRangeEnd, m_nFrames); // a reversed range holds its first frame
            // With a target set, time is a blend from 0 to 1 and not a position in the loop. While
            // m_bToTarget is on, the blend goes from the range's end to the target; once it is
            // off, from the target to the range's start. When that second blend passes 1, the
            // target is dropped and the length is worked out again for the normal loop.
            if (m_nTarget >= 1) {
                if (!m_bToTarget && m_fTime > 1.0f) {
                    m_nTarget = -1; // blended back: the target is done
                    continue;
                }
                n = 1;
            }
            break;
        }
        if (!std::isfinite(m_fTime)) m_fTime = 0;
        m_fTime = std::fmod(m_fTime, static_cast<float>(n));
        if (m_fTime < 0) m_fTime += static_cast<float>(n);
        // Adding n to a tiny negative time can round to n itself. For n = 4 the time is then 4.0,
        // i is held at 3 and f becomes 1, which shows the first frame of the loop in full.
        const int i = std::min(static_cast<int>(std::floor(m_fTime)), n - 1);
        f = m_fTime - static_cast<float>(i);
        int a, b;
        if (m_nTarget < 1) {
            // With the range 10 to 13 and a time of 3.25, i is 3, so a is 13, b wraps to 10, and
            // the result is three quarters of frame 13 and one quarter of frame 10. The 64-bit
            // sums can't overflow, and FrameIndex later brings any result into the stored frames.
            a = static_cast<int>((static_cast<int64_t>(m_nRangeStart) + i) % INT32_MAX);
            b = static_cast<int>((static_cast<int64_t>(m_nRangeStart) + (i + 1) % n) % INT32_MAX);
        } else if (m_bToTarget) {
            a = m_nRangeEnd;
            b = m_nTarget;
        } else {
            a = m_nTarget;
            b = m_nRangeStart;
        }
        cur = m_ppFrames[static_cast<size_t>(FrameIndex(a))];
        next = m_ppFrames[static_cast<size_t>(FrameIndex(b))];
        // Must have its full size before BlendFrames, which writes through a raw pointer.
        m_interpolated.resize(static_cast<size_t>(m_nVertices));
        BlendFrames(cur, next, f);
    }
    if (animated)
        FillFaceVertices(0xFFFFFFFF, [&](int vi) { return m_interpolated[static_cast<size_t>(vi)]; });
    else
        FillFaceVertices(0xFFFFFFFF, [&](int vi) { return (m_vOffset + m_pVertices[vi]) * m_fScale; });
}

void CModel::BlendFrames(const D3DVECTOR* cur, const D3DVECTOR* next, float f) {
    // (offset + next * f + cur * (1 - f)) * scale, coordinate by coordinate: the operations and
    // their order are those of the vector operators, four floats at a time (the offset repeats
    // every three, so three groups of four cover four vertices).
    static_assert(sizeof(D3DVECTOR) == 3 * sizeof(float));
    typedef float Float4 __attribute__((vector_size(16)));
    const float g = 1.0f - f, scale = m_fScale;
    const D3DVECTOR o = m_vOffset;
    // Twelve floats hold four vertices as x y z x, y z x y, z x y z, and each row lines the offset
    // up with one of those groups.
    const Float4 off[3] = {{o.x, o.y, o.z, o.x}, {o.y, o.z, o.x, o.y}, {o.z, o.x, o.y, o.z}};
    const float* c = &cur[0].x;
    const float* n = &next[0].x;
    float* out = &m_interpolated[0].x;
    const size_t floats = 3 * static_cast<size_t>(m_nVertices);
    size_t i = 0;
    for (; i + 12 <= floats; i += 12)
        for (int k = 0; k < 3; ++k) {
            Float4 a, b;
            // memcpy because the vertex arrays needn't be aligned to the 16 bytes that a direct
            // vector access would assume.
            std::memcpy(&a, n + i + 4 * k, sizeof a);
            std::memcpy(&b, c + i + 4 * k, sizeof b);
            const Float4 r = (off[k] + a * f + b * g) * scale;
            std::memcpy(out + i + 4 * k, &r, sizeof r);
        }
    const float off1[3] = {o.x, o.y, o.z};
    // Up to three vertices remain. With 5 vertices there are 15 floats: one pass above does 12 and
    // this loop the last 3. i is a multiple of 3 on entry, so i % 3 picks x, y or z correctly.
    for (; i < floats; ++i) out[i] = (off1[i % 3] + n[i] * f + c[i] * g) * scale;
}

void CModel::BuildIndex() {
    // Positions that move don't change the pairing, so an animated model keeps its indices from
    // frame to frame.
    if (!m_bIndexDirty) return;
    m_bIndexDirty = 0;
    m_bAttributesStale = 1;
    m_pairVertex.clear();
    m_pairTexCoord.clear();
    m_indices.resize(static_cast<size_t>(m_nFaces) * 3);
    // One drawn vertex per distinct (vertex, coordinate) pair, numbered in order of first use.
    std::unordered_map<uint64_t, uint32_t> pairs;
    pairs.reserve(static_cast<size_t>(m_nVertices) + 16);
    for (int i = 0; i < m_nFaces; ++i) {
        const modelFace& fc = m_pFaces[static_cast<size_t>(i)];
        for (int k = 0; k < 3; ++k) {
            // The vertex fills the upper half and the coordinate the lower, so different pairs
            // can't share a key: vertex 2 with coordinate 5 gives 0x0000000200000005.
            const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(fc.vertex[k])) << 32) |
                                 static_cast<uint32_t>(fc.texCoord[k]);
            // The size before the push is the position the new pair is about to take. Two
            // triangles that share two corners with equal coordinates end up with 4 drawn vertices
            // and 6 indices; an edge whose coordinates differ keeps separate vertices.
            auto [it, added] = pairs.try_emplace(key, static_cast<uint32_t>(m_pairVertex.size()));
            if (added) {
                m_pairVertex.push_back(fc.vertex[k]);
                m_pairTexCoord.push_back(fc.texCoord[k]);
            }
            m_indices[static_cast<size_t>(3 * i + k)] = it->second;
        }
    }
    // Blocks of consecutive faces, never across a change of texture, so a draw per texture
    // run can leave out the blocks outside the view and keep the order of the rest.
    m_blocks.clear();
    // The inner loop takes in neighbouring faces until the texture changes or the block is full,
    // so a long run of one texture becomes several blocks.
    for (int i = 0; i < m_nFaces;) {
        faceBlock b;
        b.first = i;
        const int32_t t = m_pFaces[static_cast<size_t>(i)].texture;
        while (i < m_nFaces && i - b.first < kBlockFaces && m_pFaces[static_cast<size_t>(i)].texture == t) ++i;
        b.count = i - b.first;
        m_blocks.push_back(b);
    }
}

void CModel::FinishVertices() {
    // Only marks the unindexed copy as old; GetVertexBuffer rebuilds it when somebody asks, so
    // models that are only drawn never pay for it.
    m_bCornersStale = 1;
    auto grow = [](D3DVECTOR& mn, D3DVECTOR& mx, const D3DLVERTEX& v) {
        mn.x = std::min(mn.x, v.x), mn.y = std::min(mn.y, v.y), mn.z = std::min(mn.z, v.z);
        mx.x = std::max(mx.x, v.x), mx.y = std::max(mx.y, v.y), mx.z = std::max(mx.z, v.z);
    };
    const float inf = kInf;
    // A non-finite corner makes its box unusable, so that block is never left out.
    auto finite = [](const D3DVECTOR& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    if (!UsesBlocks()) return; // the model's own box does the job
    for (faceBlock& b : m_blocks) {
        // Starts inside out, so that the first corner sets both ends. Blocks have to be measured
        // again after each fill because the animation moves the corners.
        b.min = {inf, inf, inf};
        b.max = {-inf, -inf, -inf};
        const uint32_t* idx = m_indices.data() + 3 * static_cast<size_t>(b.first);
        for (int k = 0; k < 3 * b.count; ++k) grow(b.min, b.max, m_drawVertices[idx[k]]);
        if (!finite(b.min) || !finite(b.max)) b.min = {inf, inf, inf}, b.max = {-inf, -inf, -inf};
    }
}

const std::vector<D3DLVERTEX>& CModel::GetVertexBuffer() const {
    // Expands the indices into three vertices per face. If faces have changed and the indices
    // don't match them yet, the previous buffer is returned as it is, until the indices are
    // rebuilt.
    if (m_bCornersStale && m_indices.size() == 3 * static_cast<size_t>(m_nFaces)) {
        m_bCornersStale = 0;
        m_pVertexBuffer.resize(m_indices.size());
        for (size_t i = 0; i < m_indices.size(); ++i) m_pVertexBuffer[i] = m_drawVertices[m_indices[i]];
    }
    return m_pVertexBuffer;
}

void CModel::SetViewRejection(bool on) { s_bViewRejection = on; }

void CModel::Draw(platform::RasterDevice* device) {
    if (m_nVertices == 0 || !m_bPrepared || !m_bEnabled || m_nFaces == 0 || !device) return;
    // After HideTexture has removed faces, the old indices no longer fit. Nothing is drawn then
    // until the model has been prepared again.
    if (m_indices.size() != 3 * static_cast<size_t>(m_nFaces)) return;
    // A box with a non-finite corner is never outside.
    const bool reject = s_bViewRejection;
    if (reject && device->IsBoxOutside(m_vDrawnMin, m_vDrawnMax)) return;
    const bool byBlock = reject && UsesBlocks();
    device->SetIndexedVertices(m_drawVertices.data(), static_cast<DWORD>(m_drawVertices.size()));
    // Carried on from one texture run to the next, since blocks and runs both follow the order of
    // the faces.
    size_t block = 0;
    int t = m_pFaces[0].texture;
    int e = 0;
    // Faces whose texture index lies past the list sort to the end, so reaching m_nTextures ends
    // the drawing before them.
    while (e < m_nFaces && t < m_nTextures) {
        platform::RasterTexture* tex = m_pTextures[static_cast<size_t>(t)];
        if (tex != s_pCurrentTexture) {
            // Takes the texture of the next undrawn face, not of t, because t may have no faces.
            // With faces on textures 0 and 2 only, the pass for 1 already sets texture 2, and the
            // pass for 2 finds it in place.
            const int fi = m_pFaces[static_cast<size_t>(e)].texture;
            s_pCurrentTexture = fi < m_nTextures ? m_pTextures[static_cast<size_t>(fi)] : nullptr;
            device->SetTexture(0, s_pCurrentTexture);
        }
        int last = -1;
        // Looks for the end of the run from the back. If no face uses t, last stays -1 and n is 0,
        // so e doesn't move and the next texture is tried.
        for (int j = m_nFaces - 1; j >= e; --j)
            if (m_pFaces[static_cast<size_t>(j)].texture == t) {
                last = j;
                break;
            }
        const int n = last >= e ? last - e + 1 : 0;
        const uint32_t* idx = m_indices.data() + 3 * static_cast<size_t>(e);
        DWORD count = static_cast<DWORD>(3 * n);
        if (byBlock && n > 0) {
            // The blocks of this run that may show, in order.
            m_visibleIndices.clear();
            bool all = true;
            for (; block < m_blocks.size() && m_blocks[block].first < e + n; ++block) {
                const faceBlock& b = m_blocks[block];
                if (device->IsBoxOutside(b.min, b.max)) {
                    all = false;
                    continue;
                }
                const uint32_t* from = m_indices.data() + 3 * static_cast<size_t>(b.first);
                m_visibleIndices.insert(m_visibleIndices.end(), from, from + 3 * b.count);
            }
            if (!all) {
                idx = m_visibleIndices.data();
                count = static_cast<DWORD>(m_visibleIndices.size());
            }
        }
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, idx, count);
        e += n;
        t += 1;
    }
}

void CModel::SetScale(float scale) {
    m_fScale = scale;
    m_bDirty = 1;
}

void CModel::SetOffset(float x, float y, float z) {
    // The first Prepare would replace the new offset with the centring one, so it has to be over
    // before the offset is stored.
    if (!m_bPrepared) Prepare();
    m_vOffset = {x, y, z};
    m_bDirty = 1;
}

void CModel::AlignBottom(float y) {
    if (!m_bPrepared) Prepare();
    m_vOffset = -((m_vBoxMin + m_vBoxMax) * 0.5f);
    // The offset is added before scaling, so y is in unscaled units. A box from -2 to 6 with y = 0
    // gets an offset of 2, which puts the bottom at 0. x and z stay centred.
    m_vOffset.y = y - m_vBoxMin.y;
    m_bDirty = 1;
}

void CModel::AlignTop(float y) {
    if (!m_bPrepared) Prepare();
    m_vOffset = -((m_vBoxMin + m_vBoxMax) * 0.5f);
    // For the same box from -2 to 6, y = 0 gives -6 here and puts the top at 0.
    m_vOffset.y = y - m_vBoxMax.y;
    m_bDirty = 1;
}

void CModel::GetBoundingBox(D3DVECTOR& min, D3DVECTOR& max) {
    if (!m_bPrepared) Prepare();
    // Worked out from the base mesh's box, so an animation frame that reaches further than the
    // base mesh isn't covered.
    min = (m_vBoxMin + m_vOffset) * m_fScale;
    max = (m_vBoxMax + m_vOffset) * m_fScale;
}

D3DVECTOR CModel::GetOffset() {
    Prepare();
    return m_vOffset * m_fScale;
}

void CModel::GetVertices(int first, int count, std::vector<D3DVECTOR>& out) const {
    // Written as a subtraction because first + count could overflow. A bad range leaves out as it
    // was, so the caller can't rely on it having been resized.
    if (first < 0 || count < 0 || first > m_nVertices - count) return;
    out.resize(static_cast<size_t>(count));
    // The two sources differ: a still model gives its raw positions, an animated one its last
    // blend, with offset and scale already in it. GetDrawnVertices applies both in either case.
    for (int i = 0; i < count; ++i)
        out[static_cast<size_t>(i)] = m_interpolated.empty() ? m_pVertices[first + i] : m_interpolated[static_cast<size_t>(first + i)];
}

void CModel::GetFaces(int first, int count, std::vector<face>& out) const {
    if (first < 0 || count < 0 || first > m_nFaces - count) return;
    out.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k) out[static_cast<size_t>(i)].vertex[k] = m_pFaces[static_cast<size_t>(first + i)].vertex[k];
}

void CModel::GetModelFaces(int first, int count, std::vector<modelFace>& out) const {
    if (first < 0 || count < 0 || first > m_nFaces - count) return;
    out.assign(m_pFaces.begin() + first, m_pFaces.begin() + first + count);
}

void CModel::GetFrameVertices(int frame, int first, int count, std::vector<D3DVECTOR>& out) const {
    if (frame < 0 || frame >= m_nFrames || first < 0 || count < 0 || first > m_nVertices - count) return;
    const D3DVECTOR* p = m_ppFrames[static_cast<size_t>(frame)];
    out.assign(p + first, p + first + count);
}

void CModel::GetDrawnVertices(std::vector<D3DVECTOR>& out) {
    // Brings the blend up to date first, unlike GetVertices, which returns whatever the last
    // Prepare produced.
    Prepare();
    out.resize(static_cast<size_t>(m_nVertices));
    for (int i = 0; i < m_nVertices; ++i)
        out[static_cast<size_t>(i)] =
            m_interpolated.empty() ? (m_vOffset + m_pVertices[i]) * m_fScale : m_interpolated[static_cast<size_t>(i)];
}

float CModel::SetAnimationTime(float time) {
    // An unchanged time leaves the model clean and saves a rebuild. NaN differs from everything,
    // so it gets in here and becomes 0.
    if (time != m_fTime) {
        const int n = LoopLength(m_nRangeStart, m_nRangeEnd, m_nFrames);
        if (!std::isfinite(time)) time = 0;
        m_fTime = std::fmod(time, static_cast<float>(n));
        // The second fmod turns a sum that rounds up to n into 0, so the result stays below the
        // loop length. For 4 frames, a time of -1 gives 3.
        if (m_fTime < 0) m_fTime = std::fmod(static_cast<float>(n) + m_fTime, static_cast<float>(n));
        m_bDirty = 1;
    }
    return m_fTime;
}

void CModel::SetAnimationRange(int lo, int hi) {
    // Different ends set a loop; equal ends name a single frame to blend to. After the range 10 to
    // 13, a call with (20, 20) blends from 13 to 20. A later (30, 35) blends from 20 to 30 and
    // then loops.
    if (lo != hi) {
        m_nRangeStart = lo;
        m_nRangeEnd = hi;
        m_bToTarget = 0;
    } else {
        m_nTarget = lo;
        m_bToTarget = 1;
    }
}

void CModel::HideTexture(const std::string& name) {
    int found = -1;
    // Runs backwards, so when a name is listed twice the later entry is the one hidden.
    for (size_t i = m_textureNames.size(); i-- > 0;)
        if (platform::EqualsNoCase(m_textureNames[i], name)) {
            found = static_cast<int>(i);
            break;
        }
    if (found < 0) return;
    // One past the last texture makes these faces sort behind the drawable ones. With three
    // textures, faces on 0, 1, 1, 2 become 0, 3, 3, 2 when 1 is hidden, sort to 0, 2, 3, 3, and
    // the last two are cut off.
    for (int i = 0; i < m_nFaces; ++i)
        if (m_pFaces[static_cast<size_t>(i)].texture == found) m_pFaces[static_cast<size_t>(i)].texture = m_nTextures;
    SortFaces();
    m_bIndexDirty = 1;
    while (m_nFaces > 0 && m_pFaces[static_cast<size_t>(m_nFaces - 1)].texture == m_nTextures) --m_nFaces;
    m_pFaces.resize(static_cast<size_t>(m_nFaces));
    // The buffer must follow the new face order.
    m_bDirty = 1;
}

void CModel::PrepareAll() {
    // Before the first model there is nothing to prepare (a 3-D view whose model failed to load).
    if (Registry().IsEmpty()) return;
    std::vector<CModel*>& r = *Registry();
    // A model may not remove others while preparing, but index from the end defensively.
    for (size_t i = r.size(); i-- > 0;)
        if (i < r.size()) r[i]->Prepare();
}

void CModel::SetTextureSubstitution(const std::string& name, const std::string& replacement) {
    ::SetTextureSubstitution(name, replacement);
}

void CModel::ClearTextureSubstitutions() { ::ClearTextureSubstitutions(); }

// Needed when something other than Draw has set the device's texture: a model whose texture equals
// the remembered pointer would otherwise skip SetTexture and be drawn with the wrong one.
void CModel::ResetCurrentTexture() { s_pCurrentTexture = nullptr; }

// ---------------------------------------------------------------------------------------------
// CModelFile

CModelFile::CModelFile(const std::string& name) {
    // An empty name gives an empty model, which LoadBytes can fill later.
    if (name.empty()) return;
    LoadFile(name);
}

CModelFile::~CModelFile() { CModelFile::Clear(); }

void CModelFile::Clear() {
    ClearBase();
    m_vertexData.clear();
    m_texCoordData.clear();
    m_frameData.clear();
}

void CModelFile::LoadFile(const std::string& name) {
    // Done before the file is looked up, so a failed load leaves an empty model and not the
    // previous one.
    Clear();
    const std::string fileName = name + ".model";
    // The mesh is decoded out of the view field by field, so the file need not stay mapped.
    TMemMapFile file(GlobalPtr<CMgrFile>::Get()->FindFile(fileName), 0, 1);
    LoadBytes(file.m_pView, file.m_pView ? static_cast<size_t>(file.m_nSize) : 0, fileName);
}

void CModelFile::LoadBytes(const uint8_t* data, size_t size, const std::string& nameForErrors) {
    Clear();
    ModelData d;
    // Data that isn't a mesh leaves the model empty without an error, while a damaged mesh throws.
    // Callers who must tell the first case apart can look at the vertex count.
    switch (ReadModelFile(data, size, d)) {
    case ModelReadResult::NotAMesh: return;
    case ModelReadResult::Damaged: throw error("The model file \"" + nameForErrors + "\" is damaged");
    case ModelReadResult::Ok: break;
    }
    // Comes before the geometry because it can throw. The vertex count is still 0 at that point,
    // so Prepare and Draw pass the model over.
    LoadTextures(d.textureNames);
    m_vertexData = std::move(d.vertices);
    m_texCoordData = std::move(d.texCoords);
    m_nVertices = static_cast<int32_t>(m_vertexData.size());
    // Taken after the move, since it must point into the member's storage. The member arrays can't
    // be resized afterwards without setting the pointers again.
    m_pVertices = m_vertexData.data();
    m_nTexCoords = static_cast<int32_t>(m_texCoordData.size());
    m_pTexCoords = m_texCoordData.data();
    m_pFaces = std::move(d.faces);
    m_bIndexDirty = 1;
    m_nFaces = static_cast<int32_t>(m_pFaces.size());
    // m_nFrames stays 0, so BuildVertices uses the base vertices.
    if (!d.hasAnimation) return;
    m_frameData = std::move(d.frameVertices);
    m_frameNames.insert(m_frameNames.end(), d.frameNames.begin(), d.frameNames.end());
    m_nFrames = static_cast<int32_t>(d.frameNames.size());
    // The step is the file's vertices per frame, which may be more than the mesh has: with 40 per
    // frame, frame 2 starts at element 80.
    for (int i = 0; i < m_nFrames; ++i)
        m_ppFrames.push_back(m_frameData.data() + static_cast<size_t>(i) * static_cast<size_t>(d.verticesPerFrame));
}

// ---------------------------------------------------------------------------------------------
// CModelDynamic

CModelDynamic::CModelDynamic() { m_bTranslucent = 1; }

CModelDynamic::~CModelDynamic() { CModelDynamic::Clear(); }

void CModelDynamic::Clear() {
    ClearBase();
    m_texCoords.clear();
    m_vertices.clear();
}

int CModelDynamic::SetMesh(const std::vector<std::string>& names, const std::vector<textureCoords>& coords,
                           const std::vector<D3DVECTOR>& vertices, const std::vector<modelFace>& faces) {
    Clear();
    const auto nn = static_cast<int64_t>(names.size()), nv = static_cast<int64_t>(vertices.size());
    const auto nc = static_cast<int64_t>(coords.size());
    // Checked before anything is stored, so a bad index returns 0 with the model empty. Unlike a
    // model file, a texture index past the names is refused here.
    for (const modelFace& f : faces) {
        if (f.texture < 0 || f.texture >= nn) return 0;
        for (int k = 0; k < 3; ++k) {
            if (f.vertex[k] < 0 || f.vertex[k] >= nv) return 0;
            // One coordinate per vertex, and never past the coordinates given.
            if (f.texCoord[k] < 0 || f.texCoord[k] >= nv || f.texCoord[k] >= nc) return 0;
        }
    }
    m_bPrepared = 0;
    m_nFrames = 1;
    m_nVertices = static_cast<int32_t>(vertices.size());
    m_nFaces = static_cast<int32_t>(faces.size());
    m_nTexCoords = static_cast<int32_t>(coords.size());
    LoadTextures(names);
    // Copied, so the caller's arrays may go away after the call. The pointers are taken after the
    // inserts because growing a vector can move its storage.
    m_texCoords.insert(m_texCoords.end(), coords.begin(), coords.end());
    m_vertices.insert(m_vertices.end(), vertices.begin(), vertices.end());
    m_pTexCoords = m_texCoords.data();
    m_pVertices = m_vertices.data();
    m_pFaces = faces;
    m_bIndexDirty = 1;
    return 1;
}

void CModelDynamic::BuildVertices() {
    // There are no frames to blend here; each corner is its source position moved by the offset.
    FillFaceVertices(0x99FFFFFF, [&](int vi) { return m_vOffset + m_pVertices[vi]; });
}
