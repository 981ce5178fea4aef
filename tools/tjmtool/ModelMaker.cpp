#include "tools/tjmtool/ModelMaker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/diag/Diagnostics.h"
#include "platform/io/FileIO.h"
#include "platform/image/ImageLibrary.h"
#include "platform/image/ReducedJpeg.h"
#include "platform/io/Paths.h"
#include "platform/io/TempDir.h"
#include "platform/speech/espeak/EspeakInput.h"
#include "render/RKShape.h"
#include "render/demo/FrameImage.h"
#include "render/face/Show.h"
#include "render/scn/DefaultSceneBytes.h"
#include "tools/facerender/EyeTexture.h"
#include "tools/facerender/FaceFeatures.h"
#include "tools/facerender/FaceRig.h"
#include "tools/facerender/InnerMouth.h"

namespace tjm {
namespace {

bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// A BMP file as the model stores it: file header, info header, palette and pixels.
bool TextureFromBmpBytes(const std::vector<uint8_t>& file, const std::string& path, TjmTexture& t, std::string* error) {
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return Fail(error, path + ": not a BMP file");
    const auto u16 = [&](size_t at) { return uint16_t(file[at] | file[at + 1] << 8); };
    const auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    BmpInfoHeader& i = t.info;
    i.size = u32(14), i.width = int32_t(u32(18)), i.height = int32_t(u32(22)), i.planes = u16(26);
    i.bitCount = u16(28), i.compression = u32(30), i.sizeImage = u32(34), i.xPelsPerMeter = int32_t(u32(38));
    i.yPelsPerMeter = int32_t(u32(42)), i.clrUsed = u32(46), i.clrImportant = u32(50);
    if (i.size != 40 || i.compression != 0 || (i.bitCount != 8 && i.bitCount != 24) || i.width <= 0 ||
        i.width % 4 != 0 || i.height <= 0)
        return Fail(error, path + ": not an uncompressed 8- or 24-bit BMP with a width that is a multiple of 4");
    const uint64_t block = BmpBlockBytes(i);
    if (block == 0 || file.size() < 54 + block) return Fail(error, path + ": truncated BMP");
    std::memcpy(t.fileHeader.data(), file.data(), 14);
    t.pixels.assign(file.begin() + 54, file.begin() + 54 + std::ptrdiff_t(block));
    return true;
}

bool TextureFromBmp(const std::string& path, TjmTexture& t, std::string* error) {
    std::vector<uint8_t> file;
    std::string why;
    if (!platform::io::ReadFileBytes(path, file, &why)) return Fail(error, why.empty() ? "cannot read " + path : why);
    return TextureFromBmpBytes(file, path, t, error);
}

// The eyeball texture from the photo's own eyes (the photo as the scene keeps it).
bool EyeTextureFromPhoto(CShow& show, const MakeOptions& o, TjmTexture& t, std::string* error) {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    if (!facerig::ReadShowPhoto(show, rgb, width, height, error)) return false;
    const facerig::Point eyes[2] = {{o.eyes[0], o.eyes[1]}, {o.eyes[2], o.eyes[3]}};
    facerig::EyeTexture eye;
    std::string why;
    if (!facerig::BuildEyeTexture(show, {width, height, rgb.data()}, eyes, eye, &why))
        return Fail(error, o.photo + ": " + why);
    return TextureFromBmpBytes(EncodeBmp24(eye.pixels.data(), eye.side, eye.side), "the eyeball texture", t, error);
}

// The photo at the size the model keeps, as a 24-bit BMP in the temporary folder (`bmp`),
// with the options' landmarks and features in the copy's pixels; sx and sy are the copy's
// pixels per photo pixel.
struct KeptPhoto {
    std::string bmp;
    MakeOptions options;
    double sx = 1, sy = 1;
};

bool KeepPhoto(const platform::io::PrivateTempDir& temp, const MakeOptions& o, KeptPhoto& kept, std::string* error) {
    // at most the kept side, and a width of a multiple of 4 pixels, as a model's BMP has
    const auto keptSize = [](int width, int height) {
        platform::image::WantedSize kept = platform::image::SizeWithin(width, height, kKeptPhotoSide);
        kept.width = std::max(4, 4 * int(std::lround(kept.width / 4.0)));
        return kept;
    };
    platform::image::ReducedJpeg read;
    std::string why;
    if (!platform::image::ReadPictureFileAtSize(o.photo, keptSize, read, &why))
        return Fail(error, why.empty() ? "cannot read " + o.photo : why);
    const platform::image::Picture& p = read.picture;
    const size_t row = (size_t(p.width) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> bits(row * size_t(p.height), 0);
    for (int y = 0; y < p.height; ++y)
        std::memcpy(&bits[row * size_t(p.height - 1 - y)], &p.pixels[size_t(y) * size_t(p.width) * 3], size_t(p.width) * 3);
    kept.bmp = temp.path() + "/photo.bmp";
    const ShowBitmapInfoHeader info{40, p.width, p.height, 1, 24, 0, 0, 0, 0, 0, 0};
    if (!CShow::WriteBmpFile(info, bits.data(), kept.bmp, &why)) return Fail(error, why);
    // Landmarks are checked against the photo's own size (PlaceOnPhoto checks them again on
    // the copy), so that a refusal names the pixels the user gave.
    const facerig::Landmarks l{{o.eyes[0], o.eyes[1]}, {o.eyes[2], o.eyes[3]}, {o.mouth[0], o.mouth[1]}};
    if (!facerig::CheckLandmarks(l, read.sourceWidth, read.sourceHeight, &why)) return Fail(error, o.photo + ": " + why);
    kept.options = o;
    kept.sx = double(p.width) / read.sourceWidth, kept.sy = double(p.height) / read.sourceHeight;
    for (int k = 0; k < 4; k += 2) kept.options.eyes[k] *= kept.sx, kept.options.eyes[k + 1] *= kept.sy;
    kept.options.mouth[0] *= kept.sx, kept.options.mouth[1] *= kept.sy;
    if (o.features) kept.options.features = facerig::ScaledFeatures(*o.features, kept.sx, kept.sy);
    return true;
}

// The scene with the face placed on the kept photo, and the features used (in its pixels).
bool Place(CShow& show, const platform::io::PrivateTempDir& temp, const MakeOptions& o, KeptPhoto& kept,
           facerig::FaceFeatures& used, std::string* error) {
    if (!KeepPhoto(temp, o, kept, error)) return false;
    show.SetTempFolder(temp.path() + "/");
    show.SetSceneBytes(render::DefaultSceneBytes());
    if (!show.CreateContext(nullptr) || !show.InitScene()) return Fail(error, "the face scene cannot be made");
    if (!show.LoadFaceImage(kept.bmp))
        return Fail(error, show.ImageError().empty() ? "cannot read " + o.photo
                                                     : platform::io::AboutFile(o.photo, show.ImageError()));
    const MakeOptions& k = kept.options;
    const facerig::Landmarks l{{k.eyes[0], k.eyes[1]}, {k.eyes[2], k.eyes[3]}, {k.mouth[0], k.mouth[1]}};
    std::string why;
    if (!facerig::PlaceOnPhoto(show, l, k.features ? &*k.features : nullptr, &why, &used))
        return Fail(error, o.photo + ": " + why);
    return true;
}

// The built-in inner mouth in the hue of the photo's lips, as JPEG bytes.
bool InnerMouthFromPhoto(CShow& show, const MakeOptions& o, bool photoTeeth, std::vector<uint8_t>& jpeg,
                         std::string* error) {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    if (!facerig::ReadShowPhoto(show, rgb, width, height, error)) return false;
    const facerig::Landmarks l{{o.eyes[0], o.eyes[1]}, {o.eyes[2], o.eyes[3]}, {o.mouth[0], o.mouth[1]}};
    const facerig::InnerMouth mouth =
        facerig::PaintInnerMouth(facerig::FindLipColour({width, height, rgb.data()}, l), photoTeeth);
    std::string why;
    if (!platform::image::EncodePicture(mouth.rgb.data(), mouth.side, mouth.side, "RGB", platform::image::PictureFormat::Jpeg,
                                        jpeg, &why, 92))
        return Fail(error, "cannot make the inner mouth picture: " + why);
    return true;
}

bool TempFolder(platform::io::PrivateTempDir& temp, std::string* error) {
    // Owned, so that the folder of a run that was killed goes with the next run's sweep.
    platform::io::SweepDeadTempDirs(platform::io::SystemTempPath(), "QVM-");
    return temp.CreateOwned("QVM-") || Fail(error, "cannot create a temporary folder");
}

}  // namespace

bool MakeModel(const MakeOptions& given, TjmModel& model, std::string* error, facerig::FaceFeatures* used) {
    platform::diag::Capture quiet;  // the scene's progress lines
    platform::io::PrivateTempDir temp;
    if (!TempFolder(temp, error)) return false;
    CShow show;
    KeptPhoto kept;
    facerig::FaceFeatures features;
    if (!Place(show, temp, given, kept, features, error)) return false;
    if (used) *used = facerig::ScaledFeatures(features, 1 / kept.sx, 1 / kept.sy);
    // from here on in the kept photo's pixels
    const MakeOptions& o = kept.options;

    model = TjmModel{};
    // Typed text is spoken at the speech engine's normal rate.
    model.header.speed = int32_t(platform::speech::kSpeedDefault);
    for (size_t k = 0; k < kMeshNames.size(); ++k) {
        RKShape* s = show.MeshShape(show.FindMesh(kMeshNames[k]));
        if (!s || s->vertexCount != kSceneVertexCounts[k])
            return Fail(error, std::string("the face scene has no mesh \"") + kMeshNames[k] + "\" of the model's size");
        model.meshes[k].assign(s->vertices, s->vertices + s->vertexCount);
    }
    // the photo as the scene made it: a 24-bit BMP in the temporary folder
    if (!TextureFromBmp(show.MakeTempFileName("texforrk.bmp"), model.face, error)) return false;
    if (o.eyeTexture.empty() ? !EyeTextureFromPhoto(show, o, model.eyeball, error)
                             : !TextureFromBmp(o.eyeTexture, model.eyeball, error))
        return false;
    model.hasExtension = true;
    model.mouthVariant = o.mouthVariant & 0xff;
    model.mouthTag = true;
    if (!o.mouthTexture.empty()) {
        if (!show.WriteJpegCopy(o.mouthTexture) ||
            !platform::io::ReadFileBytes(show.MakeTempFileName("texforrk.jpg"), model.mouthJpeg) ||
            model.mouthJpeg.empty())
            return Fail(error, show.ImageError().empty() ? "cannot convert " + o.mouthTexture + " to JPEG"
                                                         : show.ImageError());
    } else if (!InnerMouthFromPhoto(show, o, features.mouth.teeth, model.mouthJpeg, error)) {
        return false;
    }
    show.UnloadScene();
    return true;
}

bool FindFeatures(const MakeOptions& o, facerig::FaceFeatures& features, std::string* error) {
    platform::diag::Capture quiet;
    platform::io::PrivateTempDir temp;
    if (!TempFolder(temp, error)) return false;
    CShow show;
    MakeOptions found = o;
    found.features.reset();
    KeptPhoto kept;
    facerig::FaceFeatures inKept;
    const bool ok = Place(show, temp, found, kept, inKept, error);
    show.UnloadScene();
    if (ok) features = facerig::ScaledFeatures(inKept, 1 / kept.sx, 1 / kept.sy);
    return ok;
}

}  // namespace tjm
