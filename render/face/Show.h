#pragma once
// The face scene: the face rig of a scene file over the user's photo, its morph machinery
// (expressions, mouth shapes, eye poses, animated levels and regions), the inner mouth, the
// refined lip and eyelid contours and the eyelids, drawn frame by frame into a context.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/RKVertex.h"
#include "render/RKCamera.h"
#include "render/RKTexture.h"
#include "render/face/MeshMorph.h"
#include "render/face/MorphLevel.h"
#include "render/face/MouthTables.h"
#include "render/scn/ScnRecords.h"

struct RKContext;
struct RKShape;

namespace face {
inline constexpr int kMaxMeshes = 100;
inline constexpr int kMaxExpressions = 200;
inline constexpr int kExpressionNameSize = 32;
inline constexpr int kMorphSlots = 100;
inline constexpr int kMaxFaceVertices = 300;
inline constexpr int kMaxEyeVertices = 48;
}  // namespace face

// The 40-byte bitmap info header as written to files.
struct ShowBitmapInfoHeader {
    uint32_t size;
    int32_t width, height;
    uint16_t planes, bitCount;
    uint32_t compression, sizeImage;
    int32_t xPelsPerMeter, yPelsPerMeter;
    uint32_t clrUsed, clrImportant;
};
static_assert(sizeof(ShowBitmapInfoHeader) == 40);

// Normalised offsets of one morph-target slot.
struct MorphTargetSlot {
    float face[face::kMaxFaceVertices][3];
    float leftEye[face::kMaxEyeVertices][3];
    float rightEye[face::kMaxEyeVertices][3];
};

// Inserted point of one contour segment.
struct InsertedVertex {
    int32_t vertex;
    float u, v;
};

class CShow {
public:
    using TickSource = std::function<uint32_t()>;

    CShow();
    ~CShow();
    CShow(const CShow&) = delete;
    CShow& operator=(const CShow&) = delete;

    // ---- life cycle and context ----
    RKContext* CreateContext(void* window);
    RKContext* RecreateContext(void* window, bool reload);
    void UnloadScene();
    std::string MakeTempFileName(const std::string& name) const;
    void SetWindowSize(int width, int height) { windowWidth_ = width, windowHeight_ = height; }
    void SetTempFolder(const std::string& folder) { tempFolder_ = folder; }
    void SetScenePath(const std::string& path) { scenePath_ = path; }
    // Scene bytes used instead of the scene path (the built-in scene).
    void SetSceneBytes(std::span<const uint8_t> bytes) { sceneBytes_ = bytes; }
    // The clock of the level easing, in milliseconds (the system tick count by default).
    void SetTickSource(TickSource source) { tick_ = std::move(source); }
    const TickSource& GetTickSource() const { return tick_; }

    // ---- scene ----
    int InitScene();
    int LoadScene(const std::string& path);
    int FindMesh(const char* name) const;
    int SetShapeUnlit(RKShape* shape, uint32_t colour);
    // The mesh's texture coordinates from its place over the photo; the face mesh's give the
    // eyeballs theirs too.
    int MapTexCoords(const char* meshName);

    // ---- textures and images ----
    RKTexture* CreateTex(const std::string& path);
    int SetFaceTexture(const char* path);
    int LoadFaceImage(const std::string& path);
    // Why the last picture was refused (empty after a success).
    const std::string& ImageError() const { return imageError_; }
    int ConvertFaceImage(const std::string& path);
    bool WriteJpegCopy(const std::string& path);
    int ConvertImageToBmp(const std::string& target, const std::string& source);
    // 1 written; 0 with the reason, naming the file, in `error`. For the scene's working files:
    // complete once renamed into place, not waited for on the disk (they are made again from
    // the model at every load).
    static int WriteBmpFile(const ShowBitmapInfoHeader& info, const uint8_t* bits, const std::string& path,
                            std::string* error = nullptr);
    int CreateEyeballTexture();
    int SetEyeTexture(const std::string& path);

    // ---- drawing ----
    int DrawScene(void* deviceContext = nullptr);

    // ---- morph targets and levels ----
    void SetOriginalBBox();
    void BuildMorphTarget(const char* name, int slot);
    void MeasureFace();
    void FitMorphTarget(const char* name, int slot);
    void CaptureMorphBase();
    void ResetMeshes();
    void RestoreMeshes() { ResetMeshes(); }
    void ClearMorphs();
    int AddFaceMorph(const char* name, int level, float ax, float ay, float az);
    int AddLeftEyeMorph(const char* name, int level);
    int AddRightEyeMorph(const char* name, int level);
    // The posed meshes take their morphed places; the face's outer border stays where it
    // rests, so that the skin inside it stretches and meets the photo around it seamlessly.
    void ApplyMorphs();
    int InitLevels(int regionCount);
    void SetMorphLevel(const char* meshName, int target, int step, float acceleration);
    void SetRegionLevel(int region, int target, int step, float acceleration);
    void DefineRegion(int region, const char* meshName, int count, const int8_t* vertices);
    int UpdateLevels(bool animate);
    // Every level back at rest at 0 and the easing clock forgotten: what follows is posed as
    // after a fresh load.
    void ResetLevels();
    static int EaseLevel(int target, int current, int* step, int* direction, int initialStep, float acceleration);

    // ---- mouth, contours, eyelids ----
    void FixTriangleOrder();
    int SetMouthTexture(const char* path);
    void PrepareMouth();
    void BeginRefinedDraw();
    void UpdateMouthShapes();
    void EndRefinedDraw();
    // The upper lids come down over the eyes from where the photo has them to the lower lids
    // (0 open .. 256 shut); the skin above the lid fold, the brows and what lies over them
    // stay. Sets the closure of the pose being built (ClearMorphs opens the lids again): a
    // second call replaces the first.
    void CloseEyelids(int amount) { lidClosure_ = amount < 0 ? 0 : amount > 256 ? 256 : amount; }
    int EyelidClosure() const { return lidClosure_; }
    void RefineContours();
    void RefineContour(int contour);
    // n points (x, y) in, n - 1 points (x, y) out.
    static void ContourMidpoints(const float (*points)[2], int n, float (*out)[2]);
    void MapContourTexCoords();
    void MoveInsertedVertices();
    void UseRefinedTriangles();
    void UsePlainTriangles();
    void BuildMouthShapes();
    // The lips part from where the photo has them: the upper lip carries the photo's own gap
    // between the lips (the parting's shadow, or teeth), the lower lip opens at its own edge
    // in its own colour, and the inner mouth shows only in what the pose opens beyond the
    // gap, where that is two pixels or more; what it does not show of that opening is left
    // to the parting's line (DrawParting). False when the mouth opens no further than at
    // rest.
    bool OpenMouthFromRest(int which);
    // Over the drawn frame, the parting's dark line where the lips part by less than the
    // inner mouth shows: along the opening from corner to corner, as wide as that part of it
    // (a parting thinner than a pixel as a faint line), nothing at rest.
    void DrawParting();
    // Over the drawn frame, the open mouth's lower edge (the lower lip against the inner
    // mouth) mixed by coverage: each pixel it crosses shows the lip and the opening in the
    // share of the pixel each covers. Nothing where the lower lip has no edge bands.
    void SmoothLowerLipEdge();
    // Over the drawn frame, the open mouth's ends: the opening narrows from the column next to
    // each corner into a rounded end well short of the corner, where the lips meet as the
    // photo has them, instead of running out in a point. Nothing while the mouth is at rest.
    void RoundMouthCorners();
    // The vertex lies on the lower lip's edge (its inserted points included while refined).
    bool OnLowerLip(int vertex) const;
    // The eyeballs show the photo's own eyes: the photo is their texture, each vertex at the
    // place of the photo it covers at rest. Glances move the photo's iris within the
    // opening; the lids close over it.
    void MapEyesToPhoto();

    // ---- state read by the owner and the tests ----
    RKContext* Context() { return context_; }
    RKShape* FaceShape();
    RKShape* MeshShape(int mesh);
    int MeshCount() const { return meshCount_; }
    int ExpressionCount() const { return expressionCount_; }
    const char* ExpressionName(int i) const { return expressionNames_[i]; }
    const RKCamera& Camera() const { return camera_; }
    CMeshMorph* FaceMorph() { return morphs_[0]; }
    CMeshMorph* LeftEyeMorph() { return morphs_[1]; }
    CMeshMorph* RightEyeMorph() { return morphs_[2]; }
    const MorphTargetSlot& Slot(int i) const { return slots_[i]; }
    const float* FaceBox() const { return faceBox_; }
    const float* MeasuredFaceBox() const { return measuredFaceBox_; }
    float RollCos() const { return rollCos_; }
    float RollSin() const { return rollSin_; }
    MorphLevel* Levels() { return levels_; }
    RKShape* MouthShape(int which) { return which == 0 ? mouthShape1_ : mouthShape2_; }
    RKShape* MouthRestFill() { return mouthFill_; }
    RKTexture* FaceTexture() { return faceTexture_; }
    RKTexture* EyeballTexture() { return eyeballTexture_; }
    RKTexture* MouthTexture() { return mouthTexture_; }
    int TextureWidth() const { return textureWidth_; }
    int TextureHeight() const { return textureHeight_; }
    void SetMouthVariant(int variant) { mouthVariant_ = variant; }
    void SetModelHasMouthTexture(bool has) { modelHasMouthTexture_ = has; }
    int PlainIndexCount() const { return plainIndexCount_; }
    int RefinedIndexCount() const { return refinedIndexCount_; }
    int PlainVertexCount() const { return plainVertexCount_; }
    int RefinedVertexCount() const { return refinedVertexCount_; }
    const InsertedVertex& Inserted(int contour, int segment) const { return inserted_[contour][segment]; }

private:
    void MakeCurrent();
    // The photo keeps its proportions in a context of any shape: the scene is drawn in the
    // largest centred rectangle of the photo's shape that the context holds (the whole
    // context when their shapes agree), with black bars beside or above and below it.
    void FitViewToPhoto();
    // A BMP face picture as it is; other pictures through the image library when allowed.
    int LoadFacePicture(const std::string& path, bool mayConvert);
    void ShareFaceVertices();
    void ProjectToUV(const float p[3], float* u, float* v) const;
    // Draws the shape's triangles that a pose has moved off the photo: a photo-textured
    // triangle whose corners all sit where their texture coordinates were taken shows the
    // photo as the background already has it. Shapes with another texture are drawn whole.
    // `projection` maps the scene to the screen. False when nothing was drawn.
    bool DrawMovedTriangles(RKShape* shape, const float projection[16]);
    // The vertex sits where its texture coordinates were taken from the photo.
    bool InPlace(const RKVertex& v, const float projection[16]) const;
    // Which way the face's triangles turn on the screen (the sign of the first one's area);
    // a triangle added turned that way, none when it has no area.
    bool FaceTurn() const;
    static void AddTurnedTriangle(RKShape* shape, bool turn, int a, int b, int c);
    // Edge coverage: a band from the edge a-b (the photo's colours there, opaque) to the
    // edge moved by the offsets at a and b (transparent, or opaque too when `solid`), drawn
    // over the frame at its end; none without a photo.
    void AddFeather(const RKVertex& a, const RKVertex& b, const float offsetA[2], const float offsetB[2], bool turn,
                    bool solid = false);
    // The open borders of the drawn face triangles (the lids, the lips and the outline where a
    // pose moved it) get their bands, outward.
    void FeatherFaceBorders(const std::vector<uint16_t>& all, const std::vector<uint16_t>& drawn,
                            const float projection[16]);
    void DrawFeathers();
    // The upper lids at the pose's closure, on the drawn frame: the skin from the lid fold
    // down to the lash line, lashes included, slides down to where the closure puts the lid's
    // edge, easing in from the fold and the lid's ends; below the edge the eye stays, and a
    // spectacle rim crossing the lid keeps its place on top.
    void DrawLids();
    // Of the photo-textured face triangles drawn (`drawn`, three indices each), the pixels
    // that a pose moved by less than a pixel go back to the photo as it rests, so that a
    // frame changes only what moved, at every size.
    void KeepStillPixels(const std::vector<uint16_t>& drawn);
    // What the eye drew outside the opening of the face `ring` (its eight contour vertices
    // in order around it) goes back to the photo, over a soft border of a pixel.
    void ClipEyeToOpening(const RKShape* eye, const int (&ring)[8]);
    // The face mesh's outer border (its vertices), where the moved face meets the photo
    // around it.
    void FindOutline();
    uint32_t PhotoColour(float u, float v) const;
    void ProjectionMatrix(float out[16]) const;
    void FitPart(const char* meshName, int baseMesh, const float (*offsets)[3], int maxCount, const float* box);
    void BuildPart(const char* meshName, int baseMesh, float (*offsets)[3], int maxCount, const float* box);
    void FreeMorphs();

    RKContext* context_ = nullptr;
    RKCamera camera_{};
    int screenWidth_ = 0, screenHeight_ = 0;
    int windowWidth_ = 450, windowHeight_ = 500;
    CMeshMorph* morphs_[3] = {};
    float faceBox_[6] = {}, leftEyeBox_[6] = {}, rightEyeBox_[6] = {};
    float measuredFaceBox_[6] = {}, measuredLeftEyeBox_[6] = {}, measuredRightEyeBox_[6] = {};
    MorphTargetSlot* slots_ = nullptr;  // kMorphSlots entries
    char expressionNames_[face::kMaxExpressions][face::kExpressionNameSize] = {};
    int expressionCount_ = 0;
    std::string scenePath_ = "female.scn";
    std::span<const uint8_t> sceneBytes_;
    bool sceneLoaded_ = false;
    SCNSCENE scene_{};
    ShowMesh meshes_[face::kMaxMeshes] = {};
    int meshCount_ = 0;
    bool contextMade_ = false, sceneReady_ = false;
    RKTexture* faceTexture_ = nullptr;
    RKTexture facePicture_{};
    RKTexture* eyeballTexture_ = nullptr;
    int textureWidth_ = 256, textureHeight_ = 256;
    std::string imageError_;
    void* window_ = nullptr;
    std::string tempFolder_;

    // mouth data
    RKShape* mouthShape1_ = nullptr;
    std::string pendingMouthTexture_;
    RKShape* mouthShape2_ = nullptr;
    bool modelHasMouthTexture_ = false, mouthTextureAttached_ = false;
    RKTexture* mouthTexture_ = nullptr;
    int refinedVertexCount_ = 0, plainVertexCount_ = 0;
    InsertedVertex inserted_[face::kContourCount][face::kMaxContourPoints - 1] = {};
    int32_t replacedA_[face::kContourCount][face::kMaxContourPoints - 1] = {};
    int32_t replacedB_[face::kContourCount][face::kMaxContourPoints - 1] = {};
    int plainIndexCount_ = 0, refinedIndexCount_ = 0;
    uint16_t refinedMouthList_[66] = {};
    uint16_t plainMouthList_[66] = {};
    int plainMouthLength_ = 0, refinedMouthLength_ = 0;
    bool refinedDraw_ = false;
    int mouthVariant_ = 0;
    // Per inner-mouth shape (refined, plain) and vertex: the rest position (x, y) and the
    // photo's texture coordinates there.
    float mouthRest_[2][24][4] = {};
    RKShape* mouthFill_ = nullptr;  // the photo between the lips, four vertices a column
    bool lowerLipBanded_ = false;   // the frame's open mouth gave the lower lip its edge bands
    bool mouthOpened_ = false;      // the frame's inner mouth shows between the lips
    // Per column of the open mouth: the middle of the parting's line, the way across it (from
    // the upper lip to the lower) and its width, in scene units; none at rest.
    struct PartingColumn {
        float x, y, z, ux, uy, width;
    };
    PartingColumn parting_[face::kRefinedMouthColumnCount] = {};
    uint32_t lowerLipColour_[face::kRefinedMouthColumnCount] = {};  // per column, the lower lip's own colour
    int partingColumns_ = 0;
    std::vector<uint16_t> movedIndices_;  // scratch list of DrawMovedTriangles
    RKShape* feather_ = nullptr;            // the frame's edge bands
    float featherWidth_ = 0;                // their width in scene units
    std::vector<uint16_t> outline_;         // the face mesh's outer border, kept where it rests
    // The face's triangles on that border: its two corners there and the inner corner.
    std::vector<std::array<uint16_t, 3>> outlineTriangles_;
    std::vector<float> outlineKeep_;  // scratch of ApplyMorphs: how much of each inner corner's move is kept
    bool refined_ = false;  // contours refined for the current model
    int lidClosure_ = 0;         // of the pose: 0 open .. 256 shut

    float rollCos_ = 1, rollSin_ = 0;
    MorphLevel* levels_ = nullptr;
    int levelCount_ = 0;
    MorphRegion* regions_ = nullptr;
    int regionCount_ = 0;
    uint32_t lastTick_ = 0;
    TickSource tick_;
};
