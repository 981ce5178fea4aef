// The face scene of the player: a model's meshes, textures, morph targets, mouth shapes and
// idle channels loaded into CShow over the built-in scene data.
#include <cstring>
#include <memory>

#include "kernel/model/TjmReader.h"
#include "kernel/player/FaceScene.h"
#include "kernel/player/HeadPlayer.h"
#include "kernel/player/IdleTables.h"
#include "platform/diag/Diagnostics.h"
#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"
#include "render/RKContext.h"
#include "render/RKShape.h"
#include "render/face/Show.h"

namespace kernel {
namespace {

// The vertex lists of the idle channels, as the scene's regions hold them (by pointer).
struct IdleLists {
    // list2 and list3 share the same 16 head entries; list2 then continues with list1 (16 + 16 =
    // 32) and list3 with list4 (16 + 12 = 28).
    int8_t list1[16], list2[32], list3[28], list4[12];
    IdleLists() {
        for (size_t i = 0; i < 16; ++i) list1[i] = int8_t(idle::kList1[i]);
        for (size_t i = 0; i < 12; ++i) list4[i] = int8_t(idle::kList4[i]);
        for (size_t i = 0; i < 16; ++i) list2[i] = list3[i] = int8_t(idle::kList2Head[i]);
        // list1 and list4 are filled above, so the copies here see their final values.
        std::memcpy(list2 + 16, list1, 16);
        std::memcpy(list3 + 16, list4, 12);
    }
    // Any n other than 1, 2 or 3 gives list4 and a count of 12.
    const int8_t* List(int n, int& count) const {
        switch (n) {
            case 1: return count = 16, list1;
            case 2: return count = 32, list2;
            case 3: return count = 28, list3;
            default: return count = 12, list4;
        }
    }
};
// Built once on first use and kept for the program's life, since the scene's regions point into
// these arrays.
const IdleLists& Lists() {
    static const IdleLists lists;
    return lists;
}

// The texture as a BMP file, its header as stored (an 8-bit face texture keeps its palette).
bool WriteBmp(const tjm::TjmTexture& t, const std::string& path, std::string* error) {
    // The header fields are copied one by one into the scene's own header type, in the same order.
    ShowBitmapInfoHeader info{t.info.size,        t.info.width,         t.info.height,
                              t.info.planes,      t.info.bitCount,      t.info.compression,
                              t.info.sizeImage,   t.info.xPelsPerMeter, t.info.yPelsPerMeter,
                              t.info.clrUsed,     t.info.clrImportant};
    if (t.pixels.empty()) {
        if (error) *error = path + ": the model holds no pixels for this texture";
        return false;
    }
    // Only a result of 1 from the writer counts as success.
    return CShow::WriteBmpFile(info, t.pixels.data(), path, error) == 1;
}

// A FaceScene over one CShow: a context or window must be attached before LoadModel. hasContext_
// decides whether a later attach creates the CShow context or recreates it, and loaded_ tells the
// recreation whether the textures must be loaded again.
class ShowFaceScene final : public FaceScene {
public:
    void SetWorkingFolder(const std::string& folder) override { show_.SetTempFolder(folder); }

    void AttachContext(RKContext* context) override {
        // The scene draws in a context of its own of the attached one's size; a new one gets
        // the loaded textures again.
        attached_ = context;
        if (!context) return;
        show_.SetWindowSize(context->width, context->height);
        // The context is created on the first attach and recreated on later ones; hasContext_
        // follows whichever call ran.
        if (!hasContext_) hasContext_ = show_.CreateContext(nullptr) != nullptr;
        else hasContext_ = show_.RecreateContext(nullptr, loaded_) != nullptr;
    }

    // attached_ becomes the context CShow made for the window, not one from the caller; the
    // present function is installed only when that context exists, and false means none does.
    bool AttachWindow(void* window, int width, int height, std::function<void(const RKContext&)> present) override {
        show_.SetWindowSize(width, height);
        RKContext* c = hasContext_ ? show_.RecreateContext(window, loaded_) : show_.CreateContext(window);
        hasContext_ = c != nullptr;
        attached_ = c;
        if (c) rkSetPresentFunction(c, std::move(present));
        return hasContext_;
    }

    std::string LoadError() const override { return loadError_; }

    // UnloadModel runs first, so a load that fails midway leaves loaded_ false and Scene() null.
    // Steps run in a fixed order: scene, mesh vertices, morph base, textures, mouth, lighting and
    // morph targets, then the idle regions.
    int LoadModel(const tjm::TjmModel& model, std::span<const uint8_t> sceneData) override {
        UnloadModel();
        loadError_.clear();
        if (!attached_ || !hasContext_) return kPlayerSceneFailed;
        // Only a model whose header names the scene "female.scn", in any letter case, is accepted,
        // and only with scene bytes to load.
        if (sceneData.empty() || !platform::io::EqualsNoCase(model.header.SceneName(), "female.scn"))
            return kPlayerBadModel;
        show_.SetSceneBytes(sceneData);
        platform::diag::Print("Init SCN..");
        if (!show_.InitScene()) {
            platform::diag::Print("SCN error..");
            return kPlayerSceneFailed;
        }
        platform::diag::Print("ok\n");
        // Set as soon as InitScene succeeds, so any later failure still lets UnloadModel take the
        // scene down.
        sceneUp_ = true;
        if (show_.FindMesh("normal") < 0) return kPlayerNoFaceMesh;
        // Meshes pair with the model's blocks by position in tjm::kMeshNames; a mesh the scene
        // lacks is allowed only when the model's block for it is empty, and a block must hold
        // exactly the mesh's vertex count.
        for (size_t k = 0; k < tjm::kMeshNames.size(); ++k) {
            RKShape* s = show_.MeshShape(show_.FindMesh(tjm::kMeshNames[k]));
            const auto& block = model.meshes[k];
            if (!s) {
                if (block.empty()) continue;
                return tjm::kStatusBadModel;
            }
            if (block.size() != size_t(s->vertexCount)) return tjm::kStatusBadModel;
            std::copy(block.begin(), block.end(), s->vertices);
        }
        // Runs after every mesh holds the model's vertices, so those are what it captures.
        show_.CaptureMorphBase();

        // Sizes from the pictures' headers before a byte is written or decoded. The textures go
        // through working files that the next load makes again: they are not flushed.
        if (!tjm::CheckTextureSizes(model, &loadError_)) return kPlayerTextureFailed;
        // BMP models write their stored pictures as BMP files; the other models write their JPEG
        // bytes to files and load those.
        if (model.header.BmpTextures()) {
            const std::string face = show_.MakeTempFileName("texforrk.bmp");
            // Success needs the file written, the texture set and the texture present afterwards.
            if (!WriteBmp(model.face, face, &loadError_) || !show_.SetFaceTexture(face.c_str()) || !show_.FaceTexture())
                return kPlayerTextureFailed;
            const std::string eye = show_.MakeTempFileName("eyeball.bmp");
            if (!WriteBmp(model.eyeball, eye, &loadError_) || !show_.SetEyeTexture(eye) || !show_.EyeballTexture())
                return kPlayerTextureFailed;
        } else {
            const std::string face = show_.MakeTempFileName("texforrk.jpg");
            if (!platform::io::WriteFileReplacing(face, model.face.jpeg, &loadError_) || !show_.LoadFaceImage(face)) {
                // A write failure has already filled loadError_; only otherwise does the image
                // loader's message take its place.
                if (loadError_.empty()) loadError_ = show_.ImageError();
                return kPlayerTextureFailed;
            }
            // Unlike the face, the eyeball JPEG is converted to a BMP file before it is set as a
            // texture.
            const std::string jpg = show_.MakeTempFileName("eyeball.jpg"), eye = show_.MakeTempFileName("eyeball.BMP");
            if (!platform::io::WriteFileReplacing(jpg, model.eyeball.jpeg, &loadError_) ||
                !show_.ConvertImageToBmp(eye, jpg) || !show_.SetEyeTexture(eye) || !show_.EyeballTexture()) {
                if (loadError_.empty()) loadError_ = show_.ImageError();
                return kPlayerTextureFailed;
            }
        }
        platform::diag::Print("Face texture ok...\n");

        // Only the low 8 bits of the extension's variant are used; a model without the extension
        // gets variant 0.
        show_.SetMouthVariant(model.hasExtension ? (model.mouthVariant & 0xff) : 0);
        bool mouth = false;
        if (model.hasExtension && model.mouthTag && !model.mouthJpeg.empty()) {
            const std::string jpg = show_.MakeTempFileName("mouth_expression.jpg");
            const std::string bmp = show_.MakeTempFileName("mouth_expression.BMP");
            // a mouth picture that does not decode leaves the model without one
            if (platform::io::WriteFileReplacing(jpg, model.mouthJpeg) && show_.ConvertImageToBmp(bmp, jpg)) {
                show_.SetMouthTexture(bmp.c_str());
                mouth = true;
            } else {
                platform::diag::Print("Mouth texture not loaded...\n");
            }
        }
        show_.SetModelHasMouthTexture(mouth);
        platform::diag::Print("Eyeball texture ok...\n");

        // The face mesh and both eyes get one unlit value, the inner mouth 0.
        for (const char* name : {"normal", "leye", "reye"}) show_.SetShapeUnlit(show_.MeshShape(show_.FindMesh(name)), 0xFFFFFF);
        show_.SetShapeUnlit(show_.MeshShape(show_.FindMesh("inmouth")), 0);
        show_.MeasureFace();
        const int e = show_.ExpressionCount();
        // Expression 0 is not fitted; expressions 1 to e − 1 are fitted at their own index.
        for (int k = 1; k < e; ++k) show_.FitMorphTarget(show_.ExpressionName(k), k);
        static const char* const kFace[4] = {"a", "i", "u", "eyeclose"};
        static const char* const kEyes[4] = {"up", "down", "left", "right"};
        // Placed after the scene's expressions: with e = 5, "a", "i", "u" and "eyeclose" take
        // indices 5 to 8.
        for (int k = 0; k < 4; ++k) show_.FitMorphTarget(kFace[k], e + k);
        for (int k = 0; k < 4; ++k) show_.FitMorphTarget(kEyes[k], e + k);
        platform::diag::Print("Morph target prepare ok...\n");
        show_.PrepareMouth();
        show_.MapTexCoords("normal");

        // One level per idle channel; failure to set them up reports kPlayerNoMemory.
        if (!show_.InitLevels(int(idle::kChannels.size()))) return kPlayerNoMemory;
        for (size_t c = 0; c < idle::kChannels.size(); ++c) {
            const idle::IdleChannel& ch = idle::kChannels[c];
            // A negative position targets "eyeclose", a position below e that expression; with e =
            // 3, a channel at position 4 gets no target.
            const char* target = ch.expressionPosition < 0 ? "eyeclose"
                                 : ch.expressionPosition < e ? show_.ExpressionName(ch.expressionPosition)
                                                             : nullptr;
            if (!target) continue;  // a scene with fewer expressions: the channel stays idle
            int count = 0;
            const int8_t* list = Lists().List(ch.vertexList, count);
            // Region numbers follow channel numbers, and the region keeps the pointer into the
            // static lists.
            show_.DefineRegion(int(c), target, count, list);
        }
        // Set only after every step succeeded, so Scene() never hands out a half-loaded model.
        loaded_ = true;
        return kPlayerOk;
    }

    // The scene is unloaded only when InitScene had succeeded; both flags are cleared either way.
    void UnloadModel() override {
        if (sceneUp_) show_.UnloadScene();
        sceneUp_ = loaded_ = false;
    }

    // Null until a model has loaded and a context exists.
    CShow* Scene() override { return loaded_ && hasContext_ ? &show_ : nullptr; }

    ~ShowFaceScene() override { UnloadModel(); }

private:
    CShow show_;
    RKContext* attached_ = nullptr;
    bool hasContext_ = false, sceneUp_ = false, loaded_ = false;
    std::string loadError_;
};

}  // namespace

// Each call makes a separate scene with its own CShow.
std::unique_ptr<FaceScene> MakeShowFaceScene() { return std::make_unique<ShowFaceScene>(); }

}  // namespace kernel
