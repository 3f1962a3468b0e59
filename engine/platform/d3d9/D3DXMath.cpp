// D3DX matrix and vector helpers in the row-vector convention (v * M), as the engine composes
// its transforms.
#include <cmath>
#include <cstring>

#include "platform/d3d9/d3dx9.h"

// Builds, combines, inverts and applies 4x4 float matrices whose fourth row holds the translation.
// The builders start from D3DXMatrixIdentity, overwrite the elements they need and return out, so
// that calls can be nested. Both multiplication operators go through D3DXMatrixMultiply, which,
// like the transpose and the inverse, works apart from its output, so input and output may be the
// same matrix. The vector functions take their input as a point with w = 1 and divide by the w
// that comes out.
BOOL D3DXCheckVersion(UINT d3dSdkVersion, UINT d3dxSdkVersion) {
    return d3dSdkVersion == D3D_SDK_VERSION && d3dxSdkVersion == D3DX_SDK_VERSION;
}

D3DXMATRIX::D3DXMATRIX() {
    // D3DXMatrixIdentity counts on these zeros, since it sets the diagonal alone.
    std::memset(m, 0, sizeof m);
}

D3DXMATRIX::D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                       float m31, float m32, float m33, float m34, float m41, float m42, float m43,
                       float m44) {
    _11 = m11, _12 = m12, _13 = m13, _14 = m14;
    _21 = m21, _22 = m22, _23 = m23, _24 = m24;
    _31 = m31, _32 = m32, _33 = m33, _34 = m34;
    _41 = m41, _42 = m42, _43 = m43, _44 = m44;
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const {
    D3DXMATRIX out;
    D3DXMatrixMultiply(&out, this, &other);
    return out;
}

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& other) {
    // The left operand is both input and output here, which works because D3DXMatrixMultiply
    // stores its product only once it is complete.
    D3DXMatrixMultiply(this, this, &other);
    return *this;
}

bool D3DXMATRIX::operator==(const D3DXMATRIX& other) const {
    // The comparison is bit for bit with no tolerance: 0.0 and -0.0 count as different.
    return std::memcmp(m, other.m, sizeof m) == 0;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    *out = D3DXMATRIX();
    out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
    return out;
}

// In the row-vector convention a takes effect first: v * (a * b) equals (v * a) * b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    D3DXMATRIX result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            result.m[r][c] = a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] + a->m[r][2] * b->m[2][c] +
                             a->m[r][3] * b->m[3][c];
        }
    }
    *out = result;
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
    D3DXMatrixIdentity(out);
    out->_41 = x;
    out->_42 = y;
    out->_43 = z;
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z) {
    D3DXMatrixIdentity(out);
    out->_11 = x;
    out->_22 = y;
    out->_33 = z;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    D3DXMatrixIdentity(out);
    // A positive angle turns x towards y: at 90 degrees c = 0 and s = 1, so (1, 0) becomes (0, 1).
    out->_11 = c;
    out->_12 = s;
    out->_21 = -s;
    out->_22 = c;
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* in) {
    D3DXMATRIX result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            result.m[r][c] = in->m[c][r];
    }
    *out = result;
    return out;
}

// Reduces the left half of a to the identity, which turns the right half into the inverse. A
// matrix that cannot be inverted gives nullptr and a determinant of 0, and leaves out untouched.
// The determinant pointer may be null.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* in) {
    // Gauss-Jordan elimination with partial pivoting, in double precision.
    double a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = in->m[r][c];
            a[r][c + 4] = (r == c) ? 1.0 : 0.0;
        }
    }
    double det = 1.0;
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        }
        if (std::fabs(a[pivot][col]) < 1e-30) {
            if (determinant) *determinant = 0.0f;
            return nullptr;
        }
        if (pivot != col) {
            for (int c = 0; c < 8; ++c)
                std::swap(a[pivot][c], a[col][c]);
            // Exchanging two rows flips the determinant's sign. The identity with its first two
            // rows swapped needs one exchange and has pivots of 1, so det ends at -1.
            det = -det;
        }
        // The pivot must be multiplied in before the row is scaled, which turns it into 1.
        det *= a[col][col];
        const double inv = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            const double factor = a[r][col];
            for (int c = 0; c < 8; ++c)
                a[r][c] -= factor * a[col][c];
        }
    }
    if (determinant) *determinant = static_cast<float>(det);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            out->m[r][c] = static_cast<float>(a[r][c + 4]);
    }
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
    D3DXMatrixIdentity(out);
    out->_11 = 2.0f / w;
    out->_22 = 2.0f / h;
    // Depth runs from 0 at zn to 1 at zf. With zn = 1 and zf = 101, _33 is 0.01 and _43 is -0.01,
    // so z = 101 gives 1.01 - 0.01 = 1.
    out->_33 = 1.0f / (zf - zn);
    out->_43 = zn / (zn - zf);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t, float zn,
                                       float zf) {
    D3DXMatrixIdentity(out);
    out->_11 = 2.0f / (r - l);
    out->_22 = 2.0f / (t - b);
    out->_33 = 1.0f / (zf - zn);
    // Moves the middle of the range to 0. With l = 0 and r = 800, _11 is 0.0025 and _41 is -1, so
    // x = 0 lands on -1 and x = 800 on 1.
    out->_41 = (l + r) / (l - r);
    out->_42 = (t + b) / (b - t);
    out->_43 = zn / (zn - zf);
    return out;
}

D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
    // The results wait in locals so that out may be the same vector as v. The missing z counts as
    // 0, which is why the third row is not used.
    const float x = v->x * m->_11 + v->y * m->_21 + m->_41;
    const float y = v->x * m->_12 + v->y * m->_22 + m->_42;
    const float w = v->x * m->_14 + v->y * m->_24 + m->_44;
    out->x = x / w;
    out->y = y / w;
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    const float x = v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + m->_41;
    const float y = v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + m->_42;
    const float z = v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + m->_43;
    const float w = v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + m->_44;
    out->x = x / w;
    out->y = y / w;
    out->z = z / w;
    return out;
}
