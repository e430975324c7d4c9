// A model being built: the contents of a ".model" file (texture names, vertices, texture
// coordinates, faces, animation frames) with the helpers the generators share.
//
// Faces are seen from the side where their corners run clockwise, which is the side the
// normal (b - a) x (c - a) points to; fish face -z.
#pragma once

#include "platform/Math3DTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace content::world {

struct Uv {
    float u = 0, v = 0;
};

struct Face {
    int32_t v[3] = {0, 0, 0};
    int32_t texture = 0;
    int32_t t[3] = {0, 0, 0};
};

struct Mesh {
    std::vector<std::string> textures;
    std::vector<D3DVECTOR> vertices;
    std::vector<Uv> uvs;
    std::vector<Face> faces;
    // Animation frames: each holds one position per vertex. No frames: a static model (the
    // file then has an animation block with no frames).
    std::vector<std::string> frameNames;
    std::vector<std::vector<D3DVECTOR>> frames;

    // The index of a texture name, added when new.
    int Texture(const std::string& name);
    int AddVertex(float x, float y, float z);
    int AddVertex(const D3DVECTOR& p) { return AddVertex(p.x, p.y, p.z); }
    int AddUv(float u, float v);
    void AddFace(int a, int b, int c, int texture, int ta, int tb, int tc);
    // A face whose texture coordinates have the same indices as its vertices.
    void AddFaceSameUv(int a, int b, int c, int texture) { AddFace(a, b, c, texture, a, b, c); }
    // A face turned so that it is seen from the side `outward` points to.
    void AddFaceFacing(int a, int b, int c, int texture, int ta, int tb, int tc, const D3DVECTOR& outward);
    // Both sides of a triangle.
    void AddTwoSided(int a, int b, int c, int texture, int ta, int tb, int tc);

    // Appends another mesh (its textures merged by name, frames by index: both must have the
    // same number of frames, or the other none, when its base positions are used throughout).
    void Append(const Mesh& other);

    // Applies f to the base positions and every frame.
    template <class F> void Transform(F f) {
        for (D3DVECTOR& p : vertices) p = f(p);
        for (auto& fr : frames)
            for (D3DVECTOR& p : fr) p = f(p);
    }

    void Bounds(D3DVECTOR& min, D3DVECTOR& max) const;
    // The game centres a model on the box of its base vertices unless told otherwise; this adds
    // two vertices that no face uses (in every frame too) so that the box is centred on c and
    // the model's own origin is where the game places it.
    void CentreBoxOn(const D3DVECTOR& c);
    // True when every index is in range and every frame has one position per vertex.
    bool Valid(std::string* why = nullptr) const;
};

D3DVECTOR Sub(const D3DVECTOR& a, const D3DVECTOR& b);
D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b);
float Dot(const D3DVECTOR& a, const D3DVECTOR& b);
float Length(const D3DVECTOR& a);
D3DVECTOR Normalized(const D3DVECTOR& a);
// The normal (b - a) x (c - a) of a face, normalised: the side it is seen from.
D3DVECTOR FaceNormal(const Mesh& m, const Face& f);

} // namespace content::world
