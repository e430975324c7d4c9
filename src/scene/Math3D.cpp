/*
 * Moves points through 4x4 matrices and inverts such matrices. The functions share no state and
 * leave their inputs unchanged. A point or matrix with no usable answer gives zeros, not an error,
 * so a caller that cares has to test for that.
 */
#include "scene/Math3D.h"

#include <utility>

D3DMATRIX IdentityMatrix() {
    D3DMATRIX m;
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

D3DVECTOR TransformPoint(const D3DVECTOR& v, const D3DMATRIX& m) {
    // w is 1 for a matrix whose fourth column is (0, 0, 0, 1), so the divide then changes nothing.
    float w = v.x * m._14 + v.y * m._24 + v.z * m._34 + m._44;
    if (std::fabs(w) < 0.000001f) return {};
    return {(v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41) / w,
            (v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42) / w,
            (v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43) / w};
}

D3DMATRIX MatrixInverse(const D3DMATRIX& m) {
    // The left half starts as m and the right half as the identity. The row steps that turn the
    // left half into the identity turn the right half into the inverse.
    float a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m.at(i, j);
            a[i][j + 4] = (i == j) ? 1.0f : 0.0f;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (a[pivot][col] == 0.0f) return D3DMATRIX{};
        if (pivot != col)
            for (int j = 0; j < 8; ++j) std::swap(a[pivot][j], a[col][j]);
        // Copied first, because the loop overwrites a[col][col] with 1 on its way along the row; f
        // below is copied for the same reason.
        float d = a[col][col];
        for (int j = 0; j < 8; ++j) a[col][j] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            float f = a[r][col];
            if (f == 0.0f) continue;
            for (int j = 0; j < 8; ++j) a[r][j] -= f * a[col][j];
        }
    }
    // Every diagonal element should now be exactly 1; put a row with a 1 there if not.
    for (int i = 0; i < 4; ++i) {
        if (a[i][i] == 1.0f) continue;
        int swapWith = -1;
        for (int r = i + 1; r < 4; ++r)
            if (a[r][i] == 1.0f) {
                swapWith = r;
                break;
            }
        if (swapWith < 0) return D3DMATRIX{};
        for (int j = 0; j < 8; ++j) std::swap(a[i][j], a[swapWith][j]);
    }
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.at(i, j) = a[i][j + 4];
    return r;
}
