#pragma once
#include <cstdint>

#include "render/scn/ScnRecords.h"

struct RKShape;

// The vertex arithmetic of one morphed mesh: neutral, blend and result positions (x, y, z per
// vertex of the base shape) and weighted additions of other meshes of the same table.
class CMeshMorph {
public:
    // `meshes` is the owner's mesh table (it must outlive this object).
    explicit CMeshMorph(ShowMesh* meshes, int meshCount = 0);
    ~CMeshMorph();
    CMeshMorph(const CMeshMorph&) = delete;
    CMeshMorph& operator=(const CMeshMorph&) = delete;

    void SetMeshCount(int count) { meshCount_ = count; }
    int SetBase(int mesh);
    int CaptureNeutral(int mesh);
    int RestoreNeutral(int mesh);
    void ResetResult();
    int AddTarget(int mesh, float w, float ax, float ay, float az);
    int ResetBlend();
    int LerpTarget(int mesh, float w, float ax, float ay, float az);
    int LerpTargetSubset(int mesh, int count, const int8_t* vertices, float w, float ax, float ay, float az);
    int AddRotatedBlend(float w, float angleX, float angleY, float angleZ, const char* axes);
    int Apply();
    void FreeBuffers();

    int VertexCount() const { return count_; }
    float* Neutral() { return neutral_; }
    float* Blend() { return blend_; }
    float* Result() { return result_; }
    RKShape* Shape() { return shape_; }

private:
    RKShape* TargetShape(int mesh) const;

    ShowMesh* meshes_;
    int meshCount_;
    RKShape* shape_ = nullptr;
    float* neutral_ = nullptr;
    int count_ = 0;
    int32_t lightingMode_ = 0;
    float* blend_ = nullptr;
    float* result_ = nullptr;
};
