/*
 * Checks the matrix helpers: point transforms with their divide by w, construction of projection
 * and view matrices, general and affine inverses, rotation sign conventions and two small vector
 * helpers. Each case starts from the identity or from a hand-written array of 16 floats. Results
 * are compared element by element or by transforming points, so a change to element layout or sign
 * shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/diag/Diagnostics.h"
#include "render/RKMath.h"

namespace {
// Compares all 16 elements one at a time and names the failing index; a tolerance of 0 demands
// exact equality, which the failure and unknown-axis cases use.
void ExpectMatrixNear(const float* a, const float* b, float tol = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tol) << "element " << i;
}
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}  // namespace

TEST(RKMath, TransformPointByIdentityAndProjection) {
    const float p[3] = {1, 2, 3};
    float out[3];
    // The return value is the w of the transformed point; with the identity w is 1, so the divide
    // leaves the point unchanged.
    EXPECT_EQ(rkTransformPoint(out, p, kIdentity), 1.0f);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 2.0f);
    EXPECT_EQ(out[2], 3.0f);

    float proj[16];
    // Near 1 and far 100, as the depth checks below confirm, and a field of view of 1 radian,
    // which gives the x scale of 1/tan(0.5).
    BuildProjectionMatrix(1.0f, 100.0f, 1.0f, 1.0f, proj);
    EXPECT_FLOAT_EQ(rkTransformPoint(out, p, proj), 3.0f);  // w is the view depth
    // x = 1 is scaled by 1/tan(0.5) ≈ 1.830 and then divided by w = 3, giving about 0.610.
    EXPECT_FLOAT_EQ(out[0], 1.0f / std::tan(0.5f) / 3.0f);
    // Depth runs from 0 at the near plane to 1 at the far plane.
    const float nearPoint[3] = {0, 0, 1}, farPoint[3] = {0, 0, 100};
    rkTransformPoint(out, nearPoint, proj);
    EXPECT_NEAR(out[2], 0.0f, 1e-6f);
    rkTransformPoint(out, farPoint, proj);
    EXPECT_NEAR(out[2], 1.0f, 1e-6f);
}

TEST(RKMath, TransformPointSkipsTinyW) {
    // With every entry of the w row zero, w comes out 0, the divide is skipped and the call
    // returns 0; out keeps the undivided x = 4.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};  // w = 0
    const float p[3] = {4, 5, 6};
    float out[3];
    EXPECT_EQ(rkTransformPoint(out, p, m), 0.0f);
    EXPECT_EQ(out[0], 4.0f);
    m[15] = 2.0f;
    // With m[15] = 2, w = 2 and z = 6 / 2 = 3.
    EXPECT_EQ(rkTransformPoint(out, p, m), 2.0f);
    EXPECT_EQ(out[2], 3.0f);
    // Column form: translation in column 3.
    float t[16] = {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30, 0, 0, 0, 1};
    // The column variant takes the matrix before the point and reads the translation from m[3],
    // m[7] and m[11]: x = 4 + 10 = 14 and z = 6 + 30 = 36.
    EXPECT_EQ(rkTransformPointColumn(out, t, p), 1.0f);
    EXPECT_EQ(out[0], 14.0f);
    EXPECT_EQ(out[2], 36.0f);
}

TEST(RKMath, ViewMatrixFramesAndFailures) {
    float m[16];
    {
        const float eye[3] = {0, 0, -700}, up[3] = {0, 1, 0};
        float dir[3] = {0, 0, 2};
        // dir is rewritten through the pointer, so the caller's array must be writable and
        // afterwards holds the unit direction.
        BuildViewMatrix(eye, dir, up, m);
        EXPECT_EQ(dir[2], 1.0f);  // normalised in place
        const float origin[3] = {0, 0, 0};
        float out[3];
        rkTransformPoint(out, origin, m);
        // The origin lies 700 units ahead of an eye at z = -700, so its view-space z is 700.
        EXPECT_FLOAT_EQ(out[2], 700.0f);
    }
    {
        // Looking along +y with up +y: the up vector falls back to (1, 0, 0).
        const float eye[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        float dir[3] = {0, 1, 0};
        // With dir parallel to up, the basis is built from the fallback up vector; m[1], m[5] and
        // m[9] hold u's x, y and z, and m[6] holds the direction's y component.
        BuildViewMatrix(eye, dir, up, m);
        EXPECT_NEAR(m[1], 1.0f, 1e-6f);  // u.x
        EXPECT_NEAR(m[5], 0.0f, 1e-6f);
        EXPECT_NEAR(m[9], 0.0f, 1e-6f);
        EXPECT_NEAR(m[6], 1.0f, 1e-6f);  // d.y
    }
    {
        platform::diag::Capture cap;
        const float eye[3] = {1, 2, 3}, up[3] = {0, 1, 0};
        float dir[3] = {0, 0, 0};
        BuildViewMatrix(eye, dir, up, m);
        // A zero direction cannot be normalised, so the builder prints this exact line, including
        // its source tag, and writes the identity.
        EXPECT_EQ(cap.joined(), "RK:BuildViewMatrix fail. (rkUtil:215)\n");
        ExpectMatrixNear(m, kIdentity, 0.0f);
    }
}

TEST(RKMath, InversesUndoTheMatrix) {
    float m[16];
    std::copy(kIdentity, kIdentity + 16, m);
    // Rotations about two axes, a non-uniform scale and a translation give a general affine
    // matrix, so both inverse routines see more than a pure rotation.
    rkRotateMatrix(m, 0, 0.3f);
    rkRotateMatrix(m, 1, -1.1f);
    rkScaleMatrix(m, 2.0f, 3.0f, 0.5f);
    rkTranslateMatrix(m, 5, -6, 7);
    float inv[16], prod[16];
    rkMatrixInverse(inv, m);
    rkMatrixMultiply(prod, m, inv);
    ExpectMatrixNear(prod, kIdentity);
    // The affine inverse must agree on this matrix because it has no projective part.
    rkMatrixInverseAffine(inv, m);
    rkMatrixMultiply(prod, m, inv);
    ExpectMatrixNear(prod, kIdentity);
    // A matrix that needs row swaps.
    const float swapped[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 1, 0};
    // m[0] is zero here, so the inverse has to choose another pivot row to succeed.
    rkMatrixInverse(inv, swapped);
    rkMatrixMultiply(prod, swapped, inv);
    ExpectMatrixNear(prod, kIdentity);
    // Output aliasing an input.
    float t[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Source and destination are the same array; element 1 must end up with the old element 4 (5)
    // and element 4 with the old element 1 (2).
    rkMatrixTranspose(t, t);
    EXPECT_EQ(t[1], 5.0f);
    EXPECT_EQ(t[4], 2.0f);
}

TEST(RKMath, RotationSignsAndUnknownAxis) {
    const float p[3] = {1, 0, 0};
    float m[16], out[3];
    std::copy(kIdentity, kIdentity + 16, m);
    // A quarter turn about axis 2 sends (1, 0, 0) to (0, 1, 0), which pins the sign of the sine
    // term.
    rkRotateMatrix(m, 2, float(M_PI / 2));
    rkTransformPoint(out, p, m);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    EXPECT_NEAR(out[1], 1.0f, 1e-6f);  // R[0][1] = sin
    std::copy(kIdentity, kIdentity + 16, m);
    // An axis index other than the ones used above leaves the matrix exactly the identity.
    rkRotateMatrix(m, 7, 1.0f);
    ExpectMatrixNear(m, kIdentity, 0.0f);
    rkTranslateMatrix(nullptr, 1, 2, 3);  // nothing happens without a matrix
    const float a[3] = {1, 2, 3}, b[3] = {4, 6, 3};
    // The difference is (3, 4, 0), so the distance is 5.
    EXPECT_FLOAT_EQ(rkVecDistance(a, b), 5.0f);
    float c[3];
    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    rkVecCross(c, x, y);
    EXPECT_EQ(c[2], 1.0f);
}
