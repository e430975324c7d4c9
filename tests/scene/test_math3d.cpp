/*
 * Checks the vector and matrix helpers on small cases worked out by hand, including the degenerate
 * ones: a zero vector, a singular matrix and a point whose w comes out as 0.
 */
#include "scene/Math3D.h"

#include <gtest/gtest.h>

namespace {
// Points are row vectors, so the offset belongs in the fourth row; in the fourth column it would
// change w instead of moving the point.
D3DMATRIX translation(float x, float y, float z) {
    D3DMATRIX m = IdentityMatrix();
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}
} // namespace

TEST(Math3D, VectorOperations) {
    D3DVECTOR a{1, 2, 3}, b{4, 5, 6};
    EXPECT_EQ(a + b, (D3DVECTOR{5, 7, 9}));
    EXPECT_EQ(b - a, (D3DVECTOR{3, 3, 3}));
    EXPECT_FLOAT_EQ(DotProduct(a, b), 32.0f);
    EXPECT_EQ(CrossProduct(D3DVECTOR{1, 0, 0}, D3DVECTOR{0, 1, 0}), (D3DVECTOR{0, 0, 1}));
    EXPECT_FLOAT_EQ(SquareMagnitude(a), 14.0f);
    EXPECT_EQ(Normalize(D3DVECTOR{}), (D3DVECTOR{}));
}

TEST(Math3D, TransformMultiplyAndInverse) {
    D3DMATRIX t = translation(1, 2, 3);
    D3DMATRIX s = IdentityMatrix();
    s._11 = 2; // scale x by 2
    D3DVECTOR p = TransformPoint(D3DVECTOR{1, 1, 1}, MatrixMultiply(s, t));
    EXPECT_EQ(p, (D3DVECTOR{3, 3, 4})); // scaled first, then moved (row vectors)

    D3DMATRIX m = MatrixMultiply(s, t);
    m._12 = 0.5f; // something not diagonal
    D3DMATRIX back = MatrixMultiply(m, MatrixInverse(m));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(back.at(i, j), i == j ? 1.0f : 0.0f, 1e-5f);

    D3DMATRIX singular = IdentityMatrix();
    singular._22 = 0;
    // A matrix with determinant 0 gives the all-zero matrix as its inverse, so no infinities reach
    // the caller.
    D3DMATRIX z = MatrixInverse(singular);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(z.at(i, j), 0.0f);

    D3DMATRIX w0; // w = 0 everywhere
    EXPECT_EQ(TransformPoint(D3DVECTOR{1, 2, 3}, w0), (D3DVECTOR{}));
}
