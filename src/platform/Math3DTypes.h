// The vector and matrix types shared by the scene, the 3-D device and the world.
// Left-handed: x right, y up, z forward; row vectors, translation in the fourth row.
#pragma once

struct D3DVECTOR {
    float x = 0, y = 0, z = 0;
};

struct D3DMATRIX {
    float _11 = 0, _12 = 0, _13 = 0, _14 = 0;
    float _21 = 0, _22 = 0, _23 = 0, _24 = 0;
    float _31 = 0, _32 = 0, _33 = 0, _34 = 0;
    float _41 = 0, _42 = 0, _43 = 0, _44 = 0;

    float& at(int row, int col) { return (&_11)[row * 4 + col]; }
    float at(int row, int col) const { return (&_11)[row * 4 + col]; }
};

// a * b (a first, then b, for row vectors).
inline D3DMATRIX MatrixMultiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.at(i, k) * b.at(k, j);
            r.at(i, j) = s;
        }
    return r;
}
