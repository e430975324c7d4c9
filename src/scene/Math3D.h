// Vector and matrix functions on D3DVECTOR and D3DMATRIX (row vectors, translation in row 4).
#pragma once

#include "platform/Math3DTypes.h"

#include <cmath>

inline D3DVECTOR operator+(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline D3DVECTOR operator-(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline D3DVECTOR operator-(const D3DVECTOR& a) { return {-a.x, -a.y, -a.z}; }
inline D3DVECTOR operator*(const D3DVECTOR& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline D3DVECTOR operator*(float s, const D3DVECTOR& a) { return a * s; }
inline D3DVECTOR operator/(const D3DVECTOR& a, float s) { return {a.x / s, a.y / s, a.z / s}; }
inline D3DVECTOR& operator+=(D3DVECTOR& a, const D3DVECTOR& b) { return a = a + b; }
inline D3DVECTOR& operator-=(D3DVECTOR& a, const D3DVECTOR& b) { return a = a - b; }
inline D3DVECTOR& operator*=(D3DVECTOR& a, float s) { return a = a * s; }
inline bool operator==(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool operator!=(const D3DVECTOR& a, const D3DVECTOR& b) { return !(a == b); }

inline float DotProduct(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline D3DVECTOR CrossProduct(const D3DVECTOR& a, const D3DVECTOR& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float SquareMagnitude(const D3DVECTOR& a) { return DotProduct(a, a); }
inline float Magnitude(const D3DVECTOR& a) { return std::sqrt(SquareMagnitude(a)); }
// The unit vector of a; the zero vector stays zero.
inline D3DVECTOR Normalize(const D3DVECTOR& a) {
    float m = Magnitude(a);
    return m > 0 ? a / m : D3DVECTOR{};
}

D3DMATRIX IdentityMatrix();
// v * M with the perspective divide; (0,0,0) when |w| < 0.000001.
D3DVECTOR TransformPoint(const D3DVECTOR& v, const D3DMATRIX& m);
// Gauss-Jordan with partial pivoting; a singular matrix gives the zero matrix.
D3DMATRIX MatrixInverse(const D3DMATRIX& m);
