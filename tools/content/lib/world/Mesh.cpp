/*
 * Builds and combines triangle meshes and checks them before they are written. The adding methods
 * return indices that later faces refer to, and they check no ranges; Valid does that at the end.
 * Vertices and animation frames are separate arrays that must stay equal in length, so Append and
 * CentreBoxOn extend both. The vector helpers at namespace level supply the normals that decide
 * which side a face is seen from.
 */
#include "content/lib/world/Mesh.h"

#include <algorithm>
#include <cmath>

namespace content::world {

// A name already present returns its old index, which lets Append merge textures without
// duplicates.
int Mesh::Texture(const std::string& name) {
    for (size_t i = 0; i < textures.size(); ++i)
        if (textures[i] == name) return int(i);
    textures.push_back(name);
    return int(textures.size() - 1);
}

int Mesh::AddVertex(float x, float y, float z) {
    vertices.push_back(D3DVECTOR{x, y, z});
    return int(vertices.size() - 1);
}

int Mesh::AddUv(float u, float v) {
    uvs.push_back(Uv{u, v});
    return int(uvs.size() - 1);
}

void Mesh::AddFace(int a, int b, int c, int texture, int ta, int tb, int tc) {
    Face f;
    f.v[0] = a;
    f.v[1] = b;
    f.v[2] = c;
    f.texture = texture;
    f.t[0] = ta;
    f.t[1] = tb;
    f.t[2] = tc;
    faces.push_back(f);
}

// The second face swaps b and c along with their coordinates, so its normal is reversed and the
// picture stays in place on the triangle.
void Mesh::AddTwoSided(int a, int b, int c, int texture, int ta, int tb, int tc) {
    AddFace(a, b, c, texture, ta, tb, tc);
    AddFace(a, c, b, texture, ta, tc, tb);
}

void Mesh::Append(const Mesh& o) {
    // The sizes are taken before anything is inserted, as they are the offsets for the incoming
    // indices: with 10 vertices here, the other mesh's vertex 2 becomes 12.
    int v0 = int(vertices.size()), t0 = int(uvs.size());
    std::vector<int> texMap;
    for (const std::string& n : o.textures) texMap.push_back(Texture(n));
    vertices.insert(vertices.end(), o.vertices.begin(), o.vertices.end());
    uvs.insert(uvs.end(), o.uvs.begin(), o.uvs.end());
    for (Face f : o.faces) {
        for (int k = 0; k < 3; ++k) {
            f.v[k] += v0;
            f.t[k] += t0;
        }
        f.texture = texMap[size_t(f.texture)];
        faces.push_back(f);
    }
    // Every frame here must grow by the same number of positions as the base. A static mesh
    // supplies its base positions, and one with fewer frames repeats its last.
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::vector<D3DVECTOR>& src = o.frames.empty() ? o.vertices : o.frames[std::min(i, o.frames.size() - 1)];
        frames[i].insert(frames[i].end(), src.begin(), src.end());
    }
}

void Mesh::Bounds(D3DVECTOR& mn, D3DVECTOR& mx) const {
    // Starting from the first vertex keeps the origin out of the box; an empty mesh gives a box of
    // zeros.
    mn = mx = vertices.empty() ? D3DVECTOR{} : vertices[0];
    for (const D3DVECTOR& p : vertices) {
        mn.x = std::min(mn.x, p.x);
        mn.y = std::min(mn.y, p.y);
        mn.z = std::min(mn.z, p.z);
        mx.x = std::max(mx.x, p.x);
        mx.y = std::max(mx.y, p.y);
        mx.z = std::max(mx.z, p.z);
    }
}

bool Mesh::Valid(std::string* why) const {
    // The first failed check ends the validation, and the reason is stored only if the caller
    // passed a string.
    auto fail = [&](const char* w) {
        if (why) *why = w;
        return false;
    };
    if (frameNames.size() != frames.size()) return fail("frame names and frames differ in number");
    for (const auto& fr : frames)
        if (fr.size() != vertices.size()) return fail("a frame has the wrong number of positions");
    for (const Face& f : faces) {
        if (f.texture < 0 || size_t(f.texture) >= textures.size()) return fail("texture index out of range");
        for (int k = 0; k < 3; ++k) {
            if (f.v[k] < 0 || size_t(f.v[k]) >= vertices.size()) return fail("vertex index out of range");
            if (f.t[k] < 0 || size_t(f.t[k]) >= uvs.size()) return fail("texture coordinate index out of range");
        }
    }
    for (const D3DVECTOR& p : vertices)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return fail("a position is not finite");
    return true;
}

D3DVECTOR Sub(const D3DVECTOR& a, const D3DVECTOR& b) { return D3DVECTOR{a.x - b.x, a.y - b.y, a.z - b.z}; }
D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b) {
    return D3DVECTOR{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const D3DVECTOR& a) { return std::sqrt(Dot(a, a)); }
D3DVECTOR Normalized(const D3DVECTOR& a) {
    float l = Length(a);
    // A zero vector stays zero instead of dividing by zero, so a degenerate face has a zero
    // normal.
    return l > 0 ? D3DVECTOR{a.x / l, a.y / l, a.z / l} : D3DVECTOR{};
}
D3DVECTOR FaceNormal(const Mesh& m, const Face& f) {
    const D3DVECTOR& a = m.vertices[size_t(f.v[0])];
    const D3DVECTOR& b = m.vertices[size_t(f.v[1])];
    const D3DVECTOR& c = m.vertices[size_t(f.v[2])];
    return Normalized(Cross(Sub(b, a), Sub(c, a)));
}

void Mesh::AddFaceFacing(int a, int b, int c, int texture, int ta, int tb, int tc, const D3DVECTOR& outward) {
    // Only the sign of the dot product counts, so the normal is not normalised. At exactly zero
    // the given order is kept.
    D3DVECTOR n = Cross(Sub(vertices[size_t(b)], vertices[size_t(a)]), Sub(vertices[size_t(c)], vertices[size_t(a)]));
    if (Dot(n, outward) < 0) AddFace(a, c, b, texture, ta, tc, tb);
    else AddFace(a, b, c, texture, ta, tb, tc);
}

void Mesh::CentreBoxOn(const D3DVECTOR& c) {
    D3DVECTOR mn, mx;
    Bounds(mn, mx);
    // The larger distance on each axis makes the new box enclose the old one: for x from 0 to 4
    // and a centre of 1, half is 3 and the box runs from -2 to 4.
    D3DVECTOR half{std::max(c.x - mn.x, mx.x - c.x), std::max(c.y - mn.y, mx.y - c.y), std::max(c.z - mn.z, mx.z - c.z)};
    const D3DVECTOR lo{c.x - half.x, c.y - half.y, c.z - half.z}, hi{c.x + half.x, c.y + half.y, c.z + half.z};
    vertices.push_back(lo);
    vertices.push_back(hi);
    for (auto& fr : frames) {
        fr.push_back(lo);
        fr.push_back(hi);
    }
}

} // namespace content::world
