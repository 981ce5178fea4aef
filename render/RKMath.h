#pragma once

// Vector and 4x4 matrix arithmetic of the renderer. Vectors are 3 floats; matrices are 16
// floats in row-major order used with row vectors: p' = (x, y, z, 1) x M, translation in
// elements 12, 13, 14, and "A then B" is A x B. Every output may alias an input.

void rkVecSub(float out[3], const float a[3], const float b[3]);
void rkVecAdd(float out[3], const float a[3], const float b[3]);
void rkVecCross(float out[3], const float a[3], const float b[3]);
float rkVecDistance(const float a[3], const float b[3]);

// out = point x matrix; returns w. An affine matrix (last column 0, 0, 0, 1) gives w = 1;
// otherwise x, y, z are divided by w when |w| > FLT_EPSILON.
float rkTransformPoint(float out[3], const float point[3], const float matrix[16]);
// Column-vector form: out = matrix x point, translation in column 3; the same w rule.
float rkTransformPointColumn(float out[3], const float matrix[16], const float point[3]);

void rkMatrixIdentity(float out[16]);
void rkMatrixAdd(float out[16], const float a[16], const float b[16]);
void rkMatrixSub(float out[16], const float a[16], const float b[16]);
void rkMatrixMultiply(float out[16], const float a[16], const float b[16]);
// Gauss-Jordan with partial pivoting; a singular matrix gives infinities.
void rkMatrixInverse(float out[16], const float matrix[16]);
// Inverse of a matrix whose last column is (0, 0, 0, 1).
void rkMatrixInverseAffine(float out[16], const float matrix[16]);
void rkMatrixTranspose(float out[16], const float matrix[16]);

// Adds x, y, z to the translation elements (no multiplication); nothing without a matrix.
void rkTranslateMatrix(float* matrix, float x, float y, float z);
// matrix := matrix x diag(sx, sy, sz, 1).
void rkScaleMatrix(float* matrix, float sx, float sy, float sz);
// matrix := matrix x R about axis 0 (x), 1 (y) or 2 (z); another axis leaves it alone.
void rkRotateMatrix(float* matrix, int axis, float angle);

// Perspective projection: depth 0 at the near plane, 1 at the far plane; the aspect scales
// the angle of the vertical extent.
void BuildProjectionMatrix(float nearPlane, float farPlane, float fov, float aspect, float out[16]);
// Left-handed view: direction maps to +z. Normalises the caller's direction in place.
// Leaves the identity and prints a message when no frame can be built.
void BuildViewMatrix(const float eye[3], float direction[3], const float up[3], float out[16]);
