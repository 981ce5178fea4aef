/*
 * Vector and row-major 4x4 matrix helpers built on the row-vector convention. Each function that
 * produces a vector or matrix builds its result in a local array and copies it out at the end, so
 * an output may be the same array as an input. The scale and rotate helpers multiply onto the
 * right of an existing matrix. The projection and view builders produce matrices for
 * rkTransformPoint.
 */
#include "render/RKMath.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "render/RKDebug.h"

namespace {
float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Length(const float a[3]) { return std::sqrt(Dot(a, a)); }
}  // namespace

void rkVecSub(float out[3], const float a[3], const float b[3]) {
    float r[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    // Copying from the temporary is what lets out alias a or b.
    std::memcpy(out, r, sizeof r);
}

void rkVecAdd(float out[3], const float a[3], const float b[3]) {
    float r[3] = {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
    std::memcpy(out, r, sizeof r);
}

void rkVecCross(float out[3], const float a[3], const float b[3]) {
    float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::memcpy(out, r, sizeof r);
}

float rkVecDistance(const float a[3], const float b[3]) {
    float d[3];
    rkVecSub(d, a, b);
    return Length(d);
}

float rkTransformPoint(float out[3], const float p[3], const float m[16]) {
    float x = p[0], y = p[1], z = p[2];
    // For an affine matrix this fast path skips computing w and dividing by it, and returns 1.
    if (m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f) {
        out[0] = x * m[0] + y * m[4] + z * m[8] + m[12];
        out[1] = x * m[1] + y * m[5] + z * m[9] + m[13];
        out[2] = x * m[2] + y * m[6] + z * m[10] + m[14];
        return 1.0f;
    }
    float rx = x * m[0] + y * m[4] + z * m[8] + m[12];
    float ry = x * m[1] + y * m[5] + z * m[9] + m[13];
    float rz = x * m[2] + y * m[6] + z * m[10] + m[14];
    float w = x * m[3] + y * m[7] + z * m[11] + m[15];
    // When w is near zero the coordinates stay undivided, but w is still returned so the caller
    // can spot points on the camera plane.
    if (std::fabs(w) > FLT_EPSILON) {
        rx /= w;
        ry /= w;
        rz /= w;
    }
    out[0] = rx;
    out[1] = ry;
    out[2] = rz;
    return w;
}

float rkTransformPointColumn(float out[3], const float m[16], const float p[3]) {
    float t[16];
    // Transposing moves a column-vector matrix's translation from elements 3, 7 and 11 into 12, 13
    // and 14, which is where rkTransformPoint reads it.
    rkMatrixTranspose(t, m);
    return rkTransformPoint(out, p, t);
}

void rkMatrixIdentity(float out[16]) {
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = out[5] = out[10] = out[15] = 1.0f;
}

void rkMatrixAdd(float out[16], const float a[16], const float b[16]) {
    for (int i = 0; i < 16; ++i) out[i] = a[i] + b[i];
}

void rkMatrixSub(float out[16], const float a[16], const float b[16]) {
    for (int i = 0; i < 16; ++i) out[i] = a[i] - b[i];
}

void rkMatrixMultiply(float out[16], const float a[16], const float b[16]) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = a[i * 4 + 0] * b[0 * 4 + j] + a[i * 4 + 1] * b[1 * 4 + j] +
                           a[i * 4 + 2] * b[2 * 4 + j] + a[i * 4 + 3] * b[3 * 4 + j];
    std::memcpy(out, r, sizeof r);
}

void rkMatrixInverse(float out[16], const float matrix[16]) {
    float a[16], inv[16];
    std::memcpy(a, matrix, sizeof a);
    rkMatrixIdentity(inv);
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r * 4 + c]) > std::fabs(a[pivot * 4 + c])) pivot = r;
        if (pivot != c)
            for (int k = 0; k < 4; ++k) {
                std::swap(a[c * 4 + k], a[pivot * 4 + k]);
                std::swap(inv[c * 4 + k], inv[pivot * 4 + k]);
            }
        float d = a[c * 4 + c];
        for (int k = 0; k < 4; ++k) {
            a[c * 4 + k] /= d;
            inv[c * 4 + k] /= d;
        }
        // Column c is cleared from every other row, not only the rows below. After four columns a
        // is the identity and inv holds the inverse.
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            float f = a[r * 4 + c];
            for (int k = 0; k < 4; ++k) {
                a[r * 4 + k] -= f * a[c * 4 + k];
                inv[r * 4 + k] -= f * inv[c * 4 + k];
            }
        }
    }
    std::memcpy(out, inv, sizeof inv);
}

void rkMatrixInverseAffine(float out[16], const float m[16]) {
    // Determinant of the upper 3x3 from its six triple products, signs kept apart.
    float pos = 0.0f, neg = 0.0f, t;
    t = m[0] * m[5] * m[10];
    (t >= 0 ? pos : neg) += t;
    t = m[1] * m[6] * m[8];
    (t >= 0 ? pos : neg) += t;
    t = m[2] * m[4] * m[9];
    (t >= 0 ? pos : neg) += t;
    t = -m[2] * m[5] * m[8];
    (t >= 0 ? pos : neg) += t;
    t = -m[1] * m[4] * m[10];
    (t >= 0 ? pos : neg) += t;
    t = -m[0] * m[6] * m[9];
    (t >= 0 ? pos : neg) += t;
    // A zero determinant makes every entry below infinite or NaN.
    float det = pos + neg;
    float r[16];
    // The upper 3x3 is the adjugate divided by the determinant.
    r[0] = (m[5] * m[10] - m[6] * m[9]) / det;
    r[1] = -(m[1] * m[10] - m[2] * m[9]) / det;
    r[2] = (m[1] * m[6] - m[2] * m[5]) / det;
    r[4] = -(m[4] * m[10] - m[6] * m[8]) / det;
    r[5] = (m[0] * m[10] - m[2] * m[8]) / det;
    r[6] = -(m[0] * m[6] - m[2] * m[4]) / det;
    r[8] = (m[4] * m[9] - m[5] * m[8]) / det;
    r[9] = -(m[0] * m[9] - m[1] * m[8]) / det;
    r[10] = (m[0] * m[5] - m[1] * m[4]) / det;
    r[3] = r[7] = r[11] = 0.0f;
    // The new translation is −t x R⁻¹. For a pure translation by (1, 2, 3) this gives (−1, −2,
    // −3).
    r[12] = -(m[12] * r[0] + m[13] * r[4] + m[14] * r[8]);
    r[13] = -(m[12] * r[1] + m[13] * r[5] + m[14] * r[9]);
    r[14] = -(m[12] * r[2] + m[13] * r[6] + m[14] * r[10]);
    r[15] = 1.0f;
    std::memcpy(out, r, sizeof r);
}

void rkMatrixTranspose(float out[16], const float m[16]) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[j * 4 + i] = m[i * 4 + j];
    std::memcpy(out, r, sizeof r);
}

void rkTranslateMatrix(float* m, float x, float y, float z) {
    if (!m) return;
    // For an affine matrix, adding to these elements equals multiplying m on the right by a
    // translation, so the shift happens after the existing transform.
    m[12] += x;
    m[13] += y;
    m[14] += z;
}

void rkScaleMatrix(float* m, float sx, float sy, float sz) {
    if (!m) return;
    float s[16];
    rkMatrixIdentity(s);
    s[0] = sx;
    s[5] = sy;
    s[10] = sz;
    // Scaling on the right applies after whatever m already does. rkMatrixMultiply allows out to
    // be m.
    rkMatrixMultiply(m, m, s);
}

void rkRotateMatrix(float* m, int axis, float angle) {
    if (!m) return;
    float r[16];
    rkMatrixIdentity(r);
    float c = std::cos(angle), s = std::sin(angle);
    switch (axis) {
        // With row vectors this gives y' = y·c − z·s and z' = y·s + z·c.
        case 0: r[5] = r[10] = c; r[6] = s; r[9] = -s; break;
        case 1: r[0] = r[10] = c; r[2] = -s; r[8] = s; break;
        case 2: r[0] = r[5] = c; r[1] = s; r[4] = -s; break;
        // An unknown axis leaves r as the identity, so the multiply leaves m unchanged.
        default: break;
    }
    rkMatrixMultiply(m, m, r);
}

void BuildProjectionMatrix(float n, float f, float fov, float aspect, float out[16]) {
    rkMatrixIdentity(out);
    out[0] = 1.0f / std::tan(fov / 2.0f);
    out[5] = 1.0f / std::tan(fov * aspect / 2.0f);
    // With w = z, depth is (z·f − n·f)/(f − n)/z. At z = n this is 0; at z = f it is (f² − n·f)/(f
    // − n)/f = 1.
    out[10] = f / (f - n);
    out[11] = 1.0f;
    out[14] = -n * f / (f - n);
    // Element 11 copies z into w and element 15 clears w's constant, so rkTransformPoint takes its
    // general path and divides by z.
    out[15] = 0.0f;
}

void BuildViewMatrix(const float eye[3], float d[3], const float up[3], float out[16]) {
    rkMatrixIdentity(out);
    float len = Length(d);
    if (len < 1e-6f) {
        rkDebugPrint("BuildViewMatrix fail. (%s:%d)", "rkUtil", 215);
        return;
    }
    d[0] /= len;
    d[1] /= len;
    d[2] /= len;
    // Removes the part of up that lies along d, so u is perpendicular to the view direction.
    float k = Dot(up, d);
    float u[3] = {up[0] - k * d[0], up[1] - k * d[1], up[2] - k * d[2]};
    // When up is parallel to d, the first fallback is the y axis minus its d component. For d =
    // (0, 1, 0) that is zero, and the second fallback gives (1, 0, 0).
    if (Length(u) < 1e-6f) {
        u[0] = -d[1] * d[0];
        u[1] = 1.0f - d[1] * d[1];
        u[2] = -d[1] * d[2];
        if (Length(u) < 1e-6f) {
            u[0] = 1.0f - d[2] * d[2];
            u[1] = -d[2] * d[1];
            u[2] = -d[1] * d[2];
            if (Length(u) < 1e-6f) {
                rkDebugPrint("BuildViewMatrix fail. (%s:%d)", "rkUtil", 249);
                return;
            }
        }
    }
    float ul = Length(u);
    u[0] /= ul;
    u[1] /= ul;
    u[2] /= ul;
    float r[3];
    // r = u × d, then r, u and d fill columns 0, 1 and 2, so camera x = p·r, y = p·u and z = p·d.
    rkVecCross(r, u, d);
    for (int i = 0; i < 3; ++i) {
        out[i * 4 + 0] = r[i];
        out[i * 4 + 1] = u[i];
        out[i * 4 + 2] = d[i];
    }
    // Each translation term is minus eye's projection on that axis, so the eye maps to the origin.
    out[12] = -Dot(r, eye);
    out[13] = -Dot(u, eye);
    out[14] = -Dot(d, eye);
    out[15] = 1.0f;
}
