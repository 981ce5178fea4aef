// The face scene's life cycle, scene loading, texture projection and frame drawing.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/diag/Diagnostics.h"
#include "render/RKContext.h"
#include "render/RKDisplay.h"
#include "render/RKMath.h"
#include "render/RKShape.h"
#include "render/face/ScreenPixels.h"
#include "render/face/Show.h"
#include "render/mer/MerState.h"
#include "render/scn/ScnRead.h"

namespace {
namespace diag = platform::diag;

// Reads the steady clock in milliseconds and cuts the count to 32 bits, so the value wraps after
// 2^32 ms (about 49.7 days). Only differences between two readings mean anything.
uint32_t SystemTicks() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Compares two null-terminated strings for equality, ignoring case. Each byte goes through
// std::tolower. The cast to unsigned char keeps bytes above 127 from reaching tolower as negative
// values.
bool EqualsNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // The loop stops at the first terminator, so the strings are equal only if both end there. For
    // example, "leye" does not equal "leye2".
    return *a == *b;
}

// True when s begins with prefix, ignoring case. An empty prefix matches any string. A shorter s
// fails at its own terminator, before anything past it is read, so StartsNoCase("LEye2", "leye")
// is true and StartsNoCase("le", "leye") is false.
bool StartsNoCase(const char* s, const char* prefix) {
    for (; *prefix; ++s, ++prefix)
        if (!*s || std::tolower(static_cast<unsigned char>(*s)) != std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

// Scales a 3-vector to unit length in place. A zero vector stays zero rather than being divided by
// zero.
void Normalise(float v[3]) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0) v[0] /= l, v[1] /= l, v[2] /= l;
}
}  // namespace

// Every morph target slot starts value-initialised, and tick_ is given the millisecond clock. The
// screen size is read once here and never refreshed.
CShow::CShow() : slots_(new MorphTargetSlot[face::kMorphSlots]()), tick_(SystemTicks) {
    const RKDisplayInfo display = rkGetDisplayInfo();
    screenWidth_ = display.screenWidth;
    screenHeight_ = display.screenHeight;
}

// UnloadScene makes the context current and deletes the face and eyeball textures through it, so
// the context is destroyed only after that call.
CShow::~CShow() {
    delete[] levels_;
    delete[] regions_;
    delete[] slots_;
    // The owner unloads the scene first; what is left is released here all the same.
    UnloadScene();
    if (context_) rkDestroyContext(context_);
}

// Switches the current context only when another one (or none) is current.
void CShow::MakeCurrent() {
    if (context_ && rkGetCurrent() != context_) rkMakeCurrent(context_);
}

// Plain concatenation with no separator added. For "texforrk.bmp" to land inside the folder,
// tempFolder_ has to carry its own trailing separator.
std::string CShow::MakeTempFileName(const std::string& name) const { return tempFolder_ + name; }

// Fails on displays with fewer than 16 bits per pixel, or when the library cannot create a
// context; in both cases no member changes. On success the new context becomes current and gets
// its render states, bilinear filtering on both filter stages, the clear colour and no bound
// texture. If a photo is already loaded, its view is letterboxed to the photo.
RKContext* CShow::CreateContext(void* window) {
    if (rkGetDisplayInfo().bitsPerPixel < 16) return nullptr;
    RKContext* c = rkCreateContext(window, 9, windowWidth_, windowHeight_);
    if (!c) return nullptr;
    context_ = c;
    window_ = window;
    rkMakeCurrent(c);
    rkSetRenderState(RK_RS_RESERVED, 0, c);
    rkSetRenderState(RK_RS_TEXTURE, 1, c);
    rkSetClearColor(0.3f, 0.5f, 0.7f, c);
    rkSetRenderState(0, 0, c);
    rkSetRenderState(1, 0, c);
    rkSetRenderState(3, 10, c);
    rkSetTextureStageState(0, MER_FILTER, MER_FILTER_BILINEAR, c);
    rkSetTextureStageState(0, MER_FILTER2, MER_FILTER_BILINEAR, c);
    contextMade_ = true;
    rkSetTexture(nullptr, c);
    if (faceTexture_) FitViewToPhoto();
    return c;
}

// Picks the largest centred view rectangle with the photo's aspect ratio. For an 800x600 context
// and a 400x400 photo: 800*400 > 600*400, so vw = (2*600*400+400)/(2*400) = 600, rounded to
// nearest. The view becomes x 100, y 0, 600x600. The products are 64-bit, and the photo size is
// held at 1 or more so nothing divides by zero.
void CShow::FitViewToPhoto() {
    if (!context_) return;
    const int64_t w = context_->width, h = context_->height;
    const int64_t pw = std::max(textureWidth_, 1), ph = std::max(textureHeight_, 1);
    int64_t vw = w, vh = h;
    if (w * ph > h * pw) vw = std::clamp<int64_t>((2 * h * pw + ph) / (2 * ph), 1, w);  // bars left and right
    else if (w * ph < h * pw) vh = std::clamp<int64_t>((2 * w * ph + pw) / (2 * pw), 1, h);  // above and below
    rkSetViewRect(int((w - vw) / 2), int((h - vh) / 2), int(vw), int(vh), context_);
}

// Replaces the context for a new window. With reload, both textures belong to the old context, so
// they are deleted while it is current, after every face and eye shape drops its pointers to them.
// Once the new context exists, the photo is read again from the temp file, the eyeball texture is
// rebuilt and put on the eye shapes, and the face UVs are projected again. Without an existing
// context and without a loaded scene, nothing is created and null is returned.
RKContext* CShow::RecreateContext(void* window, bool reload) {
    if (context_) {
        MakeCurrent();
        if (reload) {
            ResetMeshes();
            for (const char* name : {"normal", "leye", "reye"}) {
                const int m = FindMesh(name);
                if (m < 0) continue;
                for (int k = 0; k < meshes_[m].shapeCount; ++k) meshes_[m].shapes[k]->texture = meshes_[m].shapes[k]->texture2 = nullptr;
            }
            rkDeleteTexture(faceTexture_);
            rkDeleteTexture(eyeballTexture_);
            faceTexture_ = eyeballTexture_ = nullptr;
        }
        // Unbinds the context before destroying it, so the library never keeps a destroyed context
        // as current.
        if (rkGetCurrent() == context_) rkMakeCurrent(nullptr);
        rkDestroyContext(context_);
        context_ = nullptr;
        contextMade_ = false;
    } else if (!sceneLoaded_) {
        return nullptr;
    }
    // If creation fails here, context_ stays null and contextMade_ stays false, so DrawScene draws
    // nothing.
    if (!CreateContext(window)) return nullptr;
    if (reload) {
        ResetMeshes();
        // Reads the photo from the temp file rather than from memory.
        SetFaceTexture(MakeTempFileName("texforrk.bmp").c_str());
        CreateEyeballTexture();
        for (const char* name : {"leye", "reye"}) {
            const int m = FindMesh(name);
            if (m < 0) continue;
            for (int k = 0; k < meshes_[m].shapeCount; ++k)
                meshes_[m].shapes[k]->texture = meshes_[m].shapes[k]->texture2 = eyeballTexture_;
        }
        // Projecting "normal" also maps the eyes onto the photo when the photo was read.
        MapTexCoords("normal");
    }
    return context_;
}

// Nulls each slot after deleting it, so a second call deletes nothing twice.
void CShow::FreeMorphs() {
    for (CMeshMorph*& m : morphs_) {
        delete m;
        m = nullptr;
    }
}

// Textures go first, while the context is current. Any shape still pointing at them is unhooked
// first, so no shape keeps a deleted texture. Then the scene data goes, then the shapes, the mouth
// and feather shapes, and the outline tables. Safe to call when nothing is loaded.
void CShow::UnloadScene() {
    if (context_) {
        MakeCurrent();
        for (int m = 0; m < meshCount_; ++m)
            for (int k = 0; k < meshes_[m].shapeCount; ++k)
                if (meshes_[m].shapes[k]->texture == faceTexture_ || meshes_[m].shapes[k]->texture == eyeballTexture_)
                    meshes_[m].shapes[k]->texture = meshes_[m].shapes[k]->texture2 = nullptr;
        rkDeleteTexture(faceTexture_);
        rkDeleteTexture(eyeballTexture_);
        faceTexture_ = eyeballTexture_ = nullptr;
    }
    if (sceneLoaded_) {
        for (int g = 0; g < scene_.geometryCount; ++g)
            if (scene_.geometries[g].groupCount == 0) scene_.geometries[g].groups = nullptr;
        scnFreeScene(&scene_);
        scnFreeTextures();
        sceneLoaded_ = false;
    }
    for (int m = 0; m < meshCount_; ++m) {
        ShowMesh& mesh = meshes_[m];
        // later shapes borrow the first shape's vertices: free them first
        for (int k = mesh.shapeCount - 1; k >= 0; --k) rkFreeShape(mesh.shapes[k]);
        delete[] mesh.shapes;
        // Resetting the mesh to its default state clears its shape pointer and count, so a repeat
        // unload frees nothing twice.
        mesh = ShowMesh{};
    }
    rkFreeShape(mouthShape1_);
    rkFreeShape(mouthShape2_);
    rkFreeShape(mouthFill_);
    rkFreeShape(feather_);
    mouthShape1_ = mouthShape2_ = mouthFill_ = feather_ = nullptr;
    rkDeleteTexture(mouthTexture_);
    mouthTexture_ = nullptr;
    mouthTextureAttached_ = false;
    refined_ = false;
    outline_.clear();
    outlineTriangles_.clear();
    FreeMorphs();
    meshCount_ = 0;
    sceneReady_ = false;
    // Leaves no texture bound, since the bound one may just have been deleted.
    if (context_) rkSetTexture(nullptr, context_);
}

// Linear, case-insensitive search of the loaded meshes by geometry name. The first match wins if
// names repeat. A null name or no match gives -1.
int CShow::FindMesh(const char* name) const {
    if (!name) return -1;
    for (int i = 0; i < meshCount_; ++i)
        if (meshes_[i].geometry && EqualsNoCase(meshes_[i].geometry->head.name, name)) return i;
    return -1;
}

// The first shape is the one that owns the mesh's vertex array. An out-of-range index or a mesh
// without shapes gives null, so FaceShape is null when there is no "normal" mesh.
RKShape* CShow::MeshShape(int mesh) {
    if (mesh < 0 || mesh >= meshCount_ || meshes_[mesh].shapeCount < 1) return nullptr;
    return meshes_[mesh].shapes[0];
}

RKShape* CShow::FaceShape() { return MeshShape(FindMesh("normal")); }

// Points every later shape of "normal" at the first shape's vertex array; a shape with neither
// vertices nor a count is left as it is. FindOutline and MapEyesToPhoto recognise the parts of one
// mesh by this shared pointer.
void CShow::ShareFaceVertices() {
    const int m = FindMesh("normal");
    if (m < 0) return;
    RKShape* first = meshes_[m].shapes[0];
    for (int k = 1; k < meshes_[m].shapeCount; ++k) {
        RKShape* s = meshes_[m].shapes[k];
        if (s->vertexCount == 0 && s->vertices == nullptr) continue;
        s->vertices = first->vertices;
        s->vertexCount = first->vertexCount;
        s->vertexCapacity = first->vertexCapacity;
    }
}

// Reads from sceneBytes_ when it holds data, and from the path otherwise. Each geometry's vertices
// are moved into world space by its own matrix before shapes are built, so all meshes share one
// frame. Returns the mesh count. On any failure it returns 0, with everything built so far
// unloaded.
int CShow::LoadScene(const std::string& path) {
    MakeCurrent();
    if (sceneLoaded_) UnloadScene();
    scene_ = SCNSCENE{};
    const int ok = sceneBytes_.empty() ? scnRead(path.c_str(), &scene_) : scnReadBytesShared(sceneBytes_, &scene_);
    if (!ok) return 0;
    sceneLoaded_ = true;
    meshCount_ = 0;
    // Checked before any shape is built, because meshes_ holds at most kMaxMeshes entries.
    if (scene_.geometryCount > face::kMaxMeshes) {
        diag::Printf("too many meshes in the scene (%d, at most %d)\n", scene_.geometryCount, face::kMaxMeshes);
        UnloadScene();
        return 0;
    }
    for (int g = 0; g < scene_.geometryCount; ++g) {
        SCNGEOM& geom = scene_.geometries[g];
        for (int i = 0; i < geom.vertexCount; ++i) {
            float p[3] = {geom.vertices[i].x, geom.vertices[i].y, geom.vertices[i].z};
            rkTransformPoint(p, p, geom.head.matrix);
            geom.vertices[i].x = p[0], geom.vertices[i].y = p[1], geom.vertices[i].z = p[2];
        }
        if (!scnBuildShapes(&geom, &meshes_[meshCount_])) {
            UnloadScene();
            return 0;
        }
        meshes_[meshCount_].loaded = 1;
        ++meshCount_;
    }
    // Flips v as v' = 1 - v on each mesh's first shape (0.25 becomes 0.75), turning the texture
    // rows upside down.
    for (int m = 0; m < meshCount_; ++m) {
        RKShape* s = meshes_[m].shapes[0];
        for (int i = 0; i < s->vertexCount; ++i) s->vertices[i].v = 1 - s->vertices[i].v;
    }
    return meshCount_;
}

// Loads the scene and builds everything drawing needs, in this order: vertex limits, triangle
// order, expression list, the three morphs, outline, original bounding box, morph targets, camera,
// eyeball texture and lighting. Returns 1 on success. On a rejected scene it returns 0 with the
// scene unloaded.
int CShow::InitScene() {
    MakeCurrent();
    if (context_) rkSetClearColor(0.3f, 0.5f, 0.7f, context_);
    scnReadIni();
    scnClearTexturePool();
    diag::Print("Read scn data..\n");
    if (!LoadScene(scenePath_)) {
        diag::Print("scn data error..\n");
        return 0;
    }
    diag::Print("scn data ok..\n");
    sceneLoaded_ = true;

    // Refuse what the fixed tables cannot hold.
    const int normal = FindMesh("normal"), leye = FindMesh("leye"), reye = FindMesh("reye");
    // A mesh that is missing (-1) passes the check.
    const auto tooBig = [&](int m, int limit) { return m >= 0 && meshes_[m].shapes[0]->vertexCount > limit; };
    if (tooBig(normal, face::kMaxFaceVertices) || tooBig(leye, face::kMaxEyeVertices) ||
        tooBig(reye, face::kMaxEyeVertices)) {
        diag::Print("scn data error: a mesh has more vertices than the morph tables hold\n");
        UnloadScene();
        return 0;
    }

    FixTriangleOrder();
    std::strcpy(expressionNames_[0], "normal");
    expressionCount_ = 1;
    // Meshes with these names, or starting with leye/reye, are roles rather than expressions.
    // Expression 0 is always "normal"; the rest follow in scene order.
    static const char* const kNotExpressions[] = {"base", "a", "i", "u", "normal", "neutral_ori", "inmouth", "eyeclose"};
    for (int m = 0; m < meshCount_; ++m) {
        RKShape* s = meshes_[m].shapes[0];
        // Every mesh's first shape is flattened onto z = 0 before the morphs and targets are built
        // from it.
        for (int i = 0; i < s->vertexCount; ++i) s->vertices[i].z = 0;
        const char* name = meshes_[m].geometry->head.name;
        bool role = StartsNoCase(name, "leye") || StartsNoCase(name, "reye");
        for (const char* n : kNotExpressions) role = role || EqualsNoCase(name, n);
        if (role) continue;
        // every expression needs its slot and the four slots after the expressions
        if (expressionCount_ >= face::kMaxExpressions || expressionCount_ + 4 >= face::kMorphSlots) {
            diag::Print("scn data error: too many expressions\n");
            UnloadScene();
            return 0;
        }
        // Names longer than kExpressionNameSize - 1 are truncated, never overrun.
        std::snprintf(expressionNames_[expressionCount_], face::kExpressionNameSize, "%s", name);
        ++expressionCount_;
    }

    diag::Print("smooth..\n");
    FreeMorphs();
    // The three morphs work on the face, left eye and right eye, in that order, matching the
    // morphs_[0] use in KeepStillPixels.
    for (int k = 0; k < 3; ++k) morphs_[k] = new CMeshMorph(meshes_, meshCount_);
    morphs_[0]->SetBase(normal);
    morphs_[1]->SetBase(leye);
    morphs_[2]->SetBase(reye);
    FindOutline();

    diag::Print("SetOriginalBBox..\n");
    SetOriginalBBox();
    diag::Print("OriginalBBox ok..\n");
    const int e = expressionCount_;
    for (int k = 0; k < e; ++k) BuildMorphTarget(expressionNames_[k], k);
    static const char* const kFace[4] = {"a", "i", "u", "eyeclose"};
    static const char* const kEyes[4] = {"up", "down", "left", "right"};
    // For each of the four slots after the expressions, BuildMorphTarget is called twice: first
    // with a face name, then with an eye direction. For example, slot e gets "a" and then "up".
    for (int k = 0; k < 4; ++k) {
        BuildMorphTarget(kFace[k], e + k);
        BuildMorphTarget(kEyes[k], e + k);
    }
    diag::Print("Morph Target ok..\n");

    // The camera sits at z = -700 looking along +z with +y up, with near 10, far 10000, a field of
    // view of 0.785397 rad (45 degrees) and aspect 1.
    camera_ = RKCamera{{0, 0, -700}, {0, 0, 1}, {0, 1, 0}, 10, 10000, 0.785397f, 1, {0, 0}, 0, 0};
    Normalise(camera_.direction);
    Normalise(camera_.up);
    sceneReady_ = true;
    diag::Print("Normalize ok..\n");

    // Created after sceneReady_ is set. Every shape of the face and eye meshes is then switched to
    // lit mode.
    CreateEyeballTexture();
    for (int m : {leye, reye, normal})
        if (m >= 0)
            for (int k = 0; k < meshes_[m].shapeCount; ++k) meshes_[m].shapes[k]->lightingMode = RK_LIGHTING_LIT;
    diag::Print("InitScene Ok\n");
    return 1;
}

// Switches the shape to projected lighting and paints every vertex one colour; DrawScene passes 0.
// A null shape returns 0 and nothing changes.
int CShow::SetShapeUnlit(RKShape* shape, uint32_t colour) {
    if (!shape) return 0;
    shape->lightingMode = RK_LIGHTING_PROJECT;
    for (int i = 0; i < shape->vertexCount; ++i) shape->vertices[i].color = colour;
    return 1;
}

// Builds the view matrix from the camera, then the projection matrix, and combines them with
// rkMatrixMultiply(out, view, projection). The direction is passed as a local copy of the
// camera's.
void CShow::ProjectionMatrix(float out[16]) const {
    float view[16], projection[16];
    float direction[3] = {camera_.direction[0], camera_.direction[1], camera_.direction[2]};
    BuildViewMatrix(camera_.eye, direction, camera_.up, view);
    BuildProjectionMatrix(camera_.nearPlane, camera_.farPlane, camera_.fov, camera_.aspect, projection);
    rkMatrixMultiply(out, view, projection);
}

namespace {
// Texture coordinates of a projected point, so that the photo as texture lands on the photo
// as background. The rasteriser samples half a texel past the interpolated coordinate on
// both axes; the small shift pulls both coordinates back toward the origin of the texture
// (u and v both grow away from it, v downward as the screen's y). Shifting v the other way
// puts the face nearly a texel low on its photo: the neutral face then matches the photo
// at 31.5 dB instead of 39.7 (synthetic face; 29.0 instead of 35.3 for the astronaut).
void UVFromProjected(const float q[3], float aspect, float* u, float* v) {
    *u = ((1 - q[0] / aspect) - 0.00322f) / 2;
    *v = ((1 - q[1]) - 0.00322f) / 2;
}
}  // namespace

// Uses the same projection and UV mapping as MapTexCoords, so a point's UV here matches what that
// mapping would store for it.
void CShow::ProjectToUV(const float p[3], float* u, float* v) const {
    float m[16], q[3];
    ProjectionMatrix(m);
    rkTransformPoint(q, p, m);
    UVFromProjected(q, camera_.aspect, u, v);
}

// Gives every vertex of the mesh's first shape the UV of its own projection, so the photo lands
// under it, then rebuilds smooth normals. Returns 0 for an unknown mesh. For "normal" it goes on
// to the eyes, whose own calls do not reach that branch again.
int CShow::MapTexCoords(const char* meshName) {
    const int mesh = FindMesh(meshName);
    if (mesh < 0) return 0;
    RKShape* s = meshes_[mesh].shapes[0];
    float m[16];
    ProjectionMatrix(m);
    for (int i = 0; i < s->vertexCount; ++i) {
        RKVertex& vx = s->vertices[i];
        const float p[3] = {vx.x, vx.y, vx.z};
        float q[3];
        rkTransformPoint(q, p, m);
        UVFromProjected(q, camera_.aspect, &vx.u, &vx.v);
    }
    // smooth normals: the mean of the face normals of the triangles around each vertex
    std::vector<float> sum(size_t(s->vertexCount) * 3, 0.0f);
    for (int t = 0; t + 2 < s->indexCount; t += 3) {
        const int i0 = s->indices[t], i1 = s->indices[t + 1], i2 = s->indices[t + 2];
        // Skips a triangle with an index past the vertex array; a vertex in no triangle keeps a
        // zero normal.
        if (i0 >= s->vertexCount || i1 >= s->vertexCount || i2 >= s->vertexCount) continue;
        const float p0[3] = {s->vertices[i0].x, s->vertices[i0].y, s->vertices[i0].z};
        const float p1[3] = {s->vertices[i1].x, s->vertices[i1].y, s->vertices[i1].z};
        const float p2[3] = {s->vertices[i2].x, s->vertices[i2].y, s->vertices[i2].z};
        float a[3], b[3], n[3];
        rkVecSub(a, p1, p0);
        rkVecSub(b, p2, p1);
        rkVecCross(n, a, b);
        Normalise(n);
        for (int i : {i0, i1, i2})
            for (int k = 0; k < 3; ++k) sum[size_t(i) * 3 + k] += n[k];
    }
    for (int i = 0; i < s->vertexCount; ++i) {
        float* n = &sum[size_t(i) * 3];
        Normalise(n);
        s->vertices[i].nx = n[0], s->vertices[i].ny = n[1], s->vertices[i].nz = n[2];
    }
    if (EqualsNoCase(meshName, "normal")) MapEyesToPhoto();
    return 1;
}

// Does nothing without a photo. The eyes get photo UVs, so an eye at rest shows the photo itself.
// A later shape gets the photo only if it shares the first shape's vertices, because only those
// carry the new UVs.
void CShow::MapEyesToPhoto() {
    if (!faceTexture_) return;
    for (const char* name : {"leye", "reye"}) {
        const int m = FindMesh(name);
        if (m < 0 || !MapTexCoords(name)) continue;
        for (int k = 0; k < meshes_[m].shapeCount; ++k) {
            RKShape* shape = meshes_[m].shapes[k];
            if (k > 0 && shape->vertices != meshes_[m].shapes[0]->vertices) continue;
            shape->texture = shape->texture2 = faceTexture_;
        }
    }
}

// True when the vertex's stored UV equals its fresh projection within tolerance, meaning a pose
// has not visibly moved it. With a 512-wide texture and a 400-wide view, tolU = max(0.25/512 =
// 0.00049, 0.5/400 = 0.00125) = 0.00125. Needs context_ to be non-null.
bool CShow::InPlace(const RKVertex& v, const float projection[16]) const {
    // within a quarter texel or half a pixel: the far-off spill of a pose's tiny offsets
    // leaves the photo as it is
    const float tolU = std::max(0.25f / float(std::max(textureWidth_, 1)), 0.5f / float(std::max(context_->viewWidth, 1)));
    const float tolV = std::max(0.25f / float(std::max(textureHeight_, 1)), 0.5f / float(std::max(context_->viewHeight, 1)));
    const float p[3] = {v.x, v.y, v.z};
    float q[3], u, w;
    rkTransformPoint(q, p, projection);
    UVFromProjected(q, camera_.aspect, &u, &w);
    return std::abs(u - v.u) <= tolU && std::abs(w - v.v) <= tolV;
}

// For photo-textured shapes, draws only triangles with a corner that moved; still ones are left to
// the photo background. Other shapes are drawn whole, and movedIndices_ is left untouched for
// them. Returns whether anything was drawn. The shape's index list is swapped for movedIndices_
// only during the draw and restored afterwards.
bool CShow::DrawMovedTriangles(RKShape* shape, const float projection[16]) {
    if (!shape || shape->indexCount < 3 || !shape->indices) return false;
    if (!faceTexture_ || shape->texture != faceTexture_) {
        rkDrawShape(shape, context_);
        return true;
    }
    // An index past the vertex array counts as moved, so its triangle is drawn.
    const auto inPlace = [&](int i) { return i < shape->vertexCount && InPlace(shape->vertices[i], projection); };
    movedIndices_.clear();
    for (int t = 0; t + 2 < shape->indexCount; t += 3) {
        const uint16_t* k = shape->indices + t;
        if (inPlace(k[0]) && inPlace(k[1]) && inPlace(k[2])) continue;
        movedIndices_.insert(movedIndices_.end(), k, k + 3);
    }
    if (movedIndices_.empty()) return false;
    uint16_t* const indices = shape->indices;
    const int32_t count = shape->indexCount;
    shape->indices = movedIndices_.data();
    shape->indexCount = int32_t(movedIndices_.size());
    rkDrawShape(shape, context_);
    shape->indices = indices;
    shape->indexCount = count;
    return true;
}

// Sign of the 2D cross product of the face's first triangle. Without a face or a whole triangle,
// it defaults to true. AddTurnedTriangle uses it to give feather triangles the face's winding.
bool CShow::FaceTurn() const {
    const RKShape* f = const_cast<CShow*>(this)->FaceShape();
    if (!f || f->indexCount < 3) return true;
    const RKVertex &a = f->vertices[f->indices[0]], &b = f->vertices[f->indices[1]], &c = f->vertices[f->indices[2]];
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) > 0;
}

// Adds a, b, c, swapping b and c when needed so the cross product's sign matches turn. For
// example, w = -3 with turn true swaps them. Triangles with |w| < 1e-6 are dropped.
void CShow::AddTurnedTriangle(RKShape* shape, bool turn, int a, int b, int c) {
    const RKVertex* v = shape->vertices;
    const float w = (v[b].x - v[a].x) * (v[c].y - v[a].y) - (v[b].y - v[a].y) * (v[c].x - v[a].x);
    if (std::abs(w) < 1e-6f) return;
    if ((w > 0) != turn) std::swap(b, c);
    rkAddIndex(shape, uint16_t(a));
    rkAddIndex(shape, uint16_t(b));
    rkAddIndex(shape, uint16_t(c));
}

// Bilinear sample of the photo's 3-byte, row-major pixels; channel k goes to bits 8k..8k+7 and the
// top byte stays 0. For width 256 and u = 0.5: x = 0.5*255 + 0.5 = 128, so x0 = 128 and fx = 0.
// Coordinates past 0..1 clamp to the edge texels. A missing or empty texture returns 0.
uint32_t CShow::PhotoColour(float u, float v) const {
    const RKTexture* t = faceTexture_;
    if (!t || !t->pixels || t->width < 1 || t->height < 1) return 0;
    // a coordinate that is no number lies outside every texture: nothing to sample
    if (!std::isfinite(u) || !std::isfinite(v)) return 0;
    // as the rasteriser samples: half a texel past the scaled coordinate, bilinear
    const float x = std::clamp(u * float(t->width - 1) + 0.5f, 0.0f, float(t->width - 1));
    const float y = std::clamp(v * float(t->height - 1) + 0.5f, 0.0f, float(t->height - 1));
    const int x0 = int(x), y0 = int(y), x1 = std::min(x0 + 1, t->width - 1), y1 = std::min(y0 + 1, t->height - 1);
    const float fx = x - float(x0), fy = y - float(y0);
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        const auto at = [&](int px, int py) { return float(t->pixels[(size_t(py) * size_t(t->width) + size_t(px)) * 3 + size_t(k)]); };
        const float c = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
        out |= uint32_t(std::clamp(c + 0.5f, 0.0f, 255.0f)) << (8 * k);
    }
    return out;
}

// Appends a four-vertex quad along edge a-b. The inner two vertices sit on the edge, fully opaque.
// The outer two are shifted by the offsets (null means no shift), with the same photo colour and
// alpha 0, or opaque when solid. Stops before 16-bit indices would overflow. Adds no triangles
// unless all four vertices were accepted.
void CShow::AddFeather(const RKVertex& a, const RKVertex& b, const float offsetA[2], const float offsetB[2], bool turn,
                       bool solid) {
    if (!feather_ || !faceTexture_ || feather_->vertexCount + 4 > 0xFFFF) return;
    const int first = feather_->vertexCount;
    const uint32_t ca = PhotoColour(a.u, a.v), cb = PhotoColour(b.u, b.v);
    const auto add = [&](const RKVertex& from, const float* offset, uint32_t colour) {
        RKVertex v{};
        v.x = from.x + (offset ? offset[0] : 0), v.y = from.y + (offset ? offset[1] : 0), v.z = from.z, v.nz = -1;
        v.color = colour;
        rkAddVertex(feather_, v);
    };
    add(a, nullptr, ca | 0xFF000000u);
    add(b, nullptr, cb | 0xFF000000u);
    const uint32_t far = solid ? 0xFF000000u : 0;
    add(b, offsetB, cb | far);
    add(a, offsetA, ca | far);
    if (feather_->vertexCount != first + 4) return;
    AddTurnedTriangle(feather_, turn, first, first + 1, first + 2);
    AddTurnedTriangle(feather_, turn, first, first + 2, first + 3);
}

namespace {
// Order-free edge key with the smaller index in the high 16 bits, so (7,3) and (3,7) both give
// 0x00030007.
uint32_t EdgeKey(uint16_t a, uint16_t b) { return a < b ? uint32_t(a) << 16 | b : uint32_t(b) << 16 | a; }

// The edges of a triangle list, sorted: an edge of one triangle only is an open border.
std::vector<uint32_t> SortedEdges(const std::vector<uint16_t>& triangles) {
    std::vector<uint32_t> edges;
    edges.reserve(triangles.size());
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (int e = 0; e < 3; ++e) edges.push_back(EdgeKey(triangles[t + size_t(e)], triangles[t + size_t((e + 1) % 3)]));
    std::sort(edges.begin(), edges.end());
    return edges;
}

// Counts equal keys by binary search. Exactly one means a single triangle uses the edge; an edge
// used by two or three triangles is not open.
bool IsOpen(const std::vector<uint32_t>& sortedEdges, uint32_t key) {
    const auto range = std::equal_range(sortedEdges.begin(), sortedEdges.end(), key);
    return range.second - range.first == 1;
}
}  // namespace

// Gathers the triangles of every face shape sharing the face's vertices and finds their open
// edges. It joins the edge ends into sets with union-find, boxes each set in x and y, and keeps
// the set with the largest box. outline_ comes out in ascending vertex order, which
// FeatherFaceBorders relies on for binary search. outlineTriangles_ takes each triangle with an
// open outline edge whose third corner is off the outline.
void CShow::FindOutline() {
    outline_.clear();
    const int m = FindMesh("normal");
    const RKShape* f = FaceShape();
    if (m < 0 || !f) return;
    std::vector<uint16_t> all;
    for (int k = 0; k < meshes_[m].shapeCount; ++k) {
        const RKShape* s = meshes_[m].shapes[k];
        if (s->vertices == f->vertices && s->indices) all.insert(all.end(), s->indices, s->indices + s->indexCount);
    }
    // The open borders fall into rings (the outline, the lids, the lips); the outline is the
    // ring that spans the widest box.
    const std::vector<uint32_t> edges = SortedEdges(all);
    std::vector<int> ring(size_t(f->vertexCount));
    for (int i = 0; i < f->vertexCount; ++i) ring[size_t(i)] = i;
    const auto root = [&](int i) {
        while (ring[size_t(i)] != i) i = ring[size_t(i)] = ring[size_t(ring[size_t(i)])];
        return i;
    };
    std::vector<bool> onBorder(size_t(f->vertexCount));
    for (size_t e = 0; e < edges.size(); ++e) {
        if (!IsOpen(edges, edges[e])) continue;
        const int a = int(edges[e] >> 16), b = int(edges[e] & 0xFFFF);
        if (a >= f->vertexCount || b >= f->vertexCount) continue;
        onBorder[size_t(a)] = onBorder[size_t(b)] = true;
        // Joins the two ends' sets, so a chain of open edges ends up with one root.
        ring[size_t(root(a))] = root(b);
    }
    std::vector<float> box(size_t(f->vertexCount) * 4);
    for (int i = 0; i < f->vertexCount; ++i) {
        float* b = &box[size_t(i) * 4];
        // Every box starts empty, so the first border vertex of a set sets its bounds.
        b[0] = b[2] = 1e30f, b[1] = b[3] = -1e30f;
    }
    for (int i = 0; i < f->vertexCount; ++i) {
        if (!onBorder[size_t(i)]) continue;
        float* b = &box[size_t(root(i)) * 4];
        b[0] = std::min(b[0], f->vertices[i].x), b[1] = std::max(b[1], f->vertices[i].x);
        b[2] = std::min(b[2], f->vertices[i].y), b[3] = std::max(b[3], f->vertices[i].y);
    }
    int widest = -1;
    float widestArea = -1;
    for (int i = 0; i < f->vertexCount; ++i) {
        const float* b = &box[size_t(i) * 4];
        // Only the root of each border set competes. The comparison is strict, so ties keep the
        // lower index. With no open edge, widest stays -1 and the outline stays empty.
        const float area = onBorder[size_t(i)] && root(i) == i ? (b[1] - b[0]) * (b[3] - b[2]) : -1;
        if (area > widestArea) widest = i, widestArea = area;
    }
    for (int i = 0; i < f->vertexCount; ++i)
        if (onBorder[size_t(i)] && root(i) == widest) outline_.push_back(uint16_t(i));
    const auto onOutline = [&](int i) { return i < f->vertexCount && onBorder[size_t(i)] && root(i) == widest; };
    outlineTriangles_.clear();
    for (size_t t = 0; t + 2 < all.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            const uint16_t a = all[t + size_t(e)], b = all[t + size_t((e + 1) % 3)], c = all[t + size_t((e + 2) % 3)];
            if (onOutline(a) && onOutline(b) && !onOutline(c) && c < f->vertexCount && IsOpen(edges, EdgeKey(a, b)))
                outlineTriangles_.push_back({a, b, c});
        }
}

// Gives each drawn face edge that is open in the whole face mesh a feather band featherWidth_
// wide, pointing outward. Openness is judged against all, not drawn, so an edge between a drawn
// and an undrawn triangle gets no band.
void CShow::FeatherFaceBorders(const std::vector<uint16_t>& all, const std::vector<uint16_t>& drawn,
                               const float projection[16]) {
    const RKShape* f = FaceShape();
    if (!f || !feather_ || drawn.empty()) return;
    const std::vector<uint32_t> edges = SortedEdges(all);
    const auto key = EdgeKey;
    const auto open = [&](uint32_t k) { return IsOpen(edges, k); };
    const auto onOutline = [&](uint16_t i) { return std::binary_search(outline_.begin(), outline_.end(), i); };
    const bool turn = FaceTurn();
    for (size_t t = 0; t + 2 < drawn.size(); t += 3) {
        for (int e = 0; e < 3; ++e) {
            const uint16_t ia = drawn[t + size_t(e)], ib = drawn[t + size_t((e + 1) % 3)], ic = drawn[t + size_t((e + 2) % 3)];
            if (ia >= f->vertexCount || ib >= f->vertexCount || ic >= f->vertexCount || !open(key(ia, ib))) continue;
            const RKVertex &a = f->vertices[ia], &b = f->vertices[ib], &c = f->vertices[ic];
            // the outline where it rests meets the photo as it is: a band there would only
            // blur the photo's own colours into a line
            if (onOutline(ia) && onOutline(ib) && InPlace(a, projection) && InPlace(b, projection)) continue;
            // the open mouth gave the lower lip's edge its own bands
            if (lowerLipBanded_ && OnLowerLip(ia) && OnLowerLip(ib)) continue;
            // Takes the perpendicular of a-b and flips it away from the third corner. For a =
            // (0,0), b = (1,0), c = (0,1): n = (0,1), and its dot with c-a is 1 > 0, so it becomes
            // (0,-1).
            float nx = -(b.y - a.y), ny = b.x - a.x;
            const float l = std::hypot(nx, ny);
            if (!(l > 0)) continue;
            if (nx * (c.x - a.x) + ny * (c.y - a.y) > 0) nx = -nx, ny = -ny;  // away from the triangle
            const float offset[2] = {nx / l * featherWidth_, ny / l * featherWidth_};
            AddFeather(a, b, offset, offset, turn);
        }
    }
}

// Draws the bands with source-alpha blending and Gouraud shading, using vertex colours only.
// Afterwards blending is switched off and the saved shade state is restored.
void CShow::DrawFeathers() {
    if (!feather_ || feather_->indexCount == 0) return;
    const int32_t shade = context_->states[RK_SLOT_SHADE];
    rkSetRenderState(MER_SHADE, MER_GOURAUD, context_);
    rkSetRenderState(MER_SRC_BLEND, MER_BLEND_SRC_ALPHA, context_);
    rkSetRenderState(MER_DST_BLEND, MER_BLEND_INV_SRC_ALPHA, context_);
    rkSetRenderState(MER_BLEND, 1, context_);
    feather_->texture = feather_->texture2 = nullptr;
    rkDrawShape(feather_, context_);
    rkSetRenderState(MER_BLEND, 0, context_);
    rkSetRenderState(MER_SHADE, shade, context_);
}

// Returns 0 without drawing until a scene is ready and a context is made. Within a frame the order
// matters: the mouth, the moved parts of eyes and face, pixel repair, feather building, lids,
// feathers, lip and mouth touches, the parting.
int CShow::DrawScene(void* deviceContext) {
    if (meshCount_ == 0 || !contextMade_ || !context_ || !sceneReady_) return 0;
    MakeCurrent();
    camera_.viewportWidth = context_->viewWidth;
    camera_.viewportHeight = context_->viewHeight;
    rkBeginFrame(&camera_, context_);
    refinedDraw_ = mouthVariant_ != 0;
    BeginRefinedDraw();
    UpdateMouthShapes();
    // The photo is the background: of the photo-textured shapes only what a pose has moved
    // is drawn, and the borders of what is drawn fade out over a pixel and a half.
    float projection[16];
    ProjectionMatrix(projection);
    {
        const float o[3] = {0, 0, 0}, x[3] = {1, 0, 0};
        float qo[3], qx[3];
        rkTransformPoint(qo, o, projection);
        rkTransformPoint(qx, x, projection);
        // Projected x spans -1..1 across the view, hence the halving. If one scene unit spans 0.01
        // in an 800-pixel view, that is 4 pixels per unit, so featherWidth_ = 1.5/4 = 0.375 units.
        const float pixels = std::abs(qx[0] - qo[0]) * float(context_->viewWidth) / 2;  // per scene unit
        featherWidth_ = pixels > 0 ? 1.5f / pixels : 0;
    }
    // Created once and emptied every frame, so bands never carry over between frames.
    if (!feather_) feather_ = rkCreateShape(RK_TRIANGLE_LIST, RK_LIGHTING_PROJECT, 1);
    if (feather_) rkResetShape(feather_);
    RKShape* mouth = mouthVariant_ != 0 ? mouthShape1_ : mouthShape2_;
    lowerLipBanded_ = mouthOpened_ = false;
    partingColumns_ = 0;
    // The mouth shape is drawn unlit in colour 0 only when OpenMouthFromRest reports success.
    if (mouth && OpenMouthFromRest(mouthVariant_ != 0 ? 0 : 1)) {
        SetShapeUnlit(mouth, 0);
        rkDrawShape(mouth, context_);
    }
    if (mouth && mouthFill_ && mouthFill_->texture) DrawMovedTriangles(mouthFill_, projection);
    // Eyeballs that moved reach under the lids: what they drew outside their openings goes
    // back to the photo, so a glance changes the eyes only.
    std::vector<uint16_t> faceAll, faceDrawn, photoDrawn;
    // Eyes are drawn before the face. faceDrawn collects the triangles actually drawn: whole index
    // lists for shapes without the photo, movedIndices_ for photo shapes. photoDrawn collects only
    // the latter, and faceAll every face triangle.
    for (const char* name : {"leye", "reye", "normal"}) {
        const int m = FindMesh(name);
        if (m < 0) continue;
        const bool face = EqualsNoCase(name, "normal");
        bool eyeDrawn = false;
        for (int k = 0; k < meshes_[m].shapeCount; ++k) {
            RKShape* shape = meshes_[m].shapes[k];
            if (DrawMovedTriangles(shape, projection)) {
                if (!face) eyeDrawn = true;
                else if (shape->texture != faceTexture_) faceDrawn.insert(faceDrawn.end(), shape->indices, shape->indices + shape->indexCount);
                else {
                    faceDrawn.insert(faceDrawn.end(), movedIndices_.begin(), movedIndices_.end());
                    photoDrawn.insert(photoDrawn.end(), movedIndices_.begin(), movedIndices_.end());
                }
            }
            if (face) faceAll.insert(faceAll.end(), shape->indices, shape->indices + shape->indexCount);
        }
        // Clipping runs only for an eye of which something was drawn this frame.
        if (eyeDrawn) ClipEyeToOpening(meshes_[m].shapes[0], EqualsNoCase(name, "leye") ? face::kLeftEyeRing : face::kRightEyeRing);
    }
    KeepStillPixels(photoDrawn);
    FeatherFaceBorders(faceAll, faceDrawn, projection);
    DrawLids();
    DrawFeathers();
    SmoothLowerLipEdge();
    RoundMouthCorners();
    DrawParting();
    // Presents when no device context is given, or when one is given and the context has a window.
    if (!deviceContext) rkPresent(1, context_);
    else if (context_->window) rkPresent(1, context_);  // the context's frame goes to the owner's window
    EndRefinedDraw();
    return 1;
}

using face::Blend;
using face::PixelSpan;
using face::ScreenMap;

// Compares each drawn photo triangle's corners on screen now with their neutral positions, and
// blends pixels that barely moved back to the background photo. Needs the face morph's neutral
// data, a colour buffer and a present background. Triangles with a corner past the neutral vertex
// count are skipped.
void CShow::KeepStillPixels(const std::vector<uint16_t>& drawn) {
    CMeshMorph* morph = morphs_[0];
    const RKShape* f = FaceShape();
    RKContext* c = context_;
    if (drawn.empty() || !morph || !morph->Neutral() || !f || !c || !c->colorBuffer || !c->background ||
        !c->backgroundPresent)
        return;
    const ScreenMap map(*c);
    const float* rest = morph->Neutral();
    const int restCount = std::min(morph->VertexCount(), f->vertexCount);
    for (size_t t = 0; t + 2 < drawn.size(); t += 3) {
        float x[3], y[3], dx[3], dy[3];
        bool known = true;
        for (int k = 0; k < 3; ++k) {
            const int i = drawn[t + size_t(k)];
            if (i >= restCount) known = false;
            if (!known) break;
            const RKVertex& v = f->vertices[i];
            float rx, ry;
            map.At(v.x, v.y, v.z, &x[k], &y[k]);
            map.At(rest[3 * i], rest[3 * i + 1], rest[3 * i + 2], &rx, &ry);
            dx[k] = x[k] - rx, dy[k] = y[k] - ry;
        }
        if (!known) continue;
        // Twice the signed screen area; near-zero triangles are skipped.
        const float area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        if (std::abs(area) < 1e-6f) continue;
        // the rasteriser places corners on whole pixels: what it drew reaches up to a pixel
        // past the triangle's true edges
        int x0, x1, y0, y1;
        if (!PixelSpan(std::min({x[0], x[1], x[2]}), std::max({x[0], x[1], x[2]}), c->width, x0, x1) ||
            !PixelSpan(std::min({y[0], y[1], y[2]}), std::max({y[0], y[1], y[2]}), c->height, y0, y1))
            continue;
        // per corner: the pixels from the opposite edge to the corner, in barycentric units
        float reach[3];
        // reach[k] is the edge length over twice the area, which is 1 over the corner's height.
        // For a height of 10 pixels, reach is 0.1, so the bound below admits pixels up to 1.5
        // pixels outside that edge.
        for (int k = 0; k < 3; ++k) {
            const float ex = x[(k + 2) % 3] - x[(k + 1) % 3], ey = y[(k + 2) % 3] - y[(k + 1) % 3];
            reach[k] = std::hypot(ex, ey) / std::abs(area);
        }
        for (int py = y0; py <= y1; ++py)
            for (int px = x0; px <= x1; ++px) {
                const float qx = float(px) + 0.5f, qy = float(py) + 0.5f;
                float b[3];
                b[1] = ((qx - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (qy - y[0])) / area;
                b[2] = ((x[1] - x[0]) * (qy - y[0]) - (qx - x[0]) * (y[1] - y[0])) / area;
                b[0] = 1 - b[1] - b[2];
                bool near = true;
                for (int k = 0; k < 3; ++k) near = near && b[k] >= -1.5f * reach[k];
                if (!near) continue;
                // Negative weights are clamped and the rest scaled to sum 1, so a pixel just
                // outside takes the motion of the nearest edge.
                for (float& v : b) v = std::max(v, 0.0f);
                const float sum = b[0] + b[1] + b[2];
                const float b0 = b[0] / sum, b1 = b[1] / sum, b2 = b[2] / sum;
                // how far the picture moved at this pixel: below half a pixel it is the
                // photo as it rests, past a pixel what was drawn, blended between
                const float mx = b0 * dx[0] + b1 * dx[1] + b2 * dx[2], my = b0 * dy[0] + b1 * dy[1] + b2 * dy[2];
                // Movement of 0.5 pixel gives a = 0, restoring the photo; 0.75 gives 0.5; 1 or
                // more keeps what was drawn.
                const float a = std::clamp(2 * std::hypot(mx, my) - 1, 0.0f, 1.0f);
                if (a >= 1) continue;
                const size_t at = size_t(py) * size_t(c->width) + size_t(px);
                c->colorBuffer[at] = Blend(c->background[at], c->colorBuffer[at], a);
            }
    }
}

// For an eye that was drawn, walks every pixel of the eyeball's screen box. Pixels outside the
// opening's eight face vertices fade back to the photo over one pixel. Needs the same buffers as
// KeepStillPixels.
void CShow::ClipEyeToOpening(const RKShape* eye, const int (&ring)[8]) {
    const RKShape* f = FaceShape();
    RKContext* c = context_;
    if (!eye || !f || !c || !c->colorBuffer || !c->background || !c->backgroundPresent || f->vertexCount <= 113) return;
    const ScreenMap map(*c);
    const auto screen = [&](const RKVertex& v, float* x, float* y) { map.At(v.x, v.y, v.z, x, y); };
    float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    for (int i = 0; i < eye->vertexCount; ++i) {
        float x, y;
        screen(eye->vertices[i], &x, &y);
        box[0] = std::min(box[0], x), box[1] = std::min(box[1], y), box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
    }
    float ring2d[8][2];
    // The ring is projected every frame, so the opening follows the lids' current pose.
    for (int k = 0; k < 8; ++k) screen(f->vertices[ring[k]], &ring2d[k][0], &ring2d[k][1]);
    int x0, x1, y0, y1;
    if (!PixelSpan(box[0], box[2], c->width, x0, x1) || !PixelSpan(box[1], box[3], c->height, y0, y1)) return;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // the pixel's signed distance from the opening's border (inside positive), for
            // a soft border one pixel wide
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            bool inside = false;
            float nearest = 1e30f;
            for (int k = 0, j = 7; k < 8; j = k++) {
                const float ax = ring2d[j][0], ay = ring2d[j][1], bx = ring2d[k][0], by = ring2d[k][1];
                // Even-odd crossing test: each ring edge crossing the pixel row to the right of
                // the pixel flips inside.
                if ((ay > py) != (by > py) && px < ax + (py - ay) * (bx - ax) / (by - ay)) inside = !inside;
                const float ex = bx - ax, ey = by - ay, l2 = ex * ex + ey * ey;
                const float t = l2 > 0 ? std::clamp(((px - ax) * ex + (py - ay) * ey) / l2, 0.0f, 1.0f) : 0.0f;
                nearest = std::min(nearest, std::hypot(px - ax - t * ex, py - ay - t * ey));
            }
            // Half a pixel inside gives 1 (the eye is kept), the border gives 0.5, and half a
            // pixel outside gives 0 (the photo).
            const float a = std::clamp((inside ? nearest : -nearest) + 0.5f, 0.0f, 1.0f);
            if (a >= 1) continue;
            const size_t at = size_t(y) * size_t(c->width) + size_t(x);
            c->colorBuffer[at] = Blend(c->background[at], c->colorBuffer[at], a);
        }
}
