// Textures of the face scene: the photo (also the background), the eyeballs, and the BMP and
// JPEG files the scene keeps in its temporary folder.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/diag/Diagnostics.h"
#include "platform/image/ImageLibrary.h"
#include "platform/image/JpegHeader.h"
#include "platform/io/FileIO.h"
#include "render/RKContext.h"
#include "render/RKDisplay.h"
#include "render/RKImageLoad.h"
#include "render/RKShape.h"
#include "render/face/Show.h"

namespace {
namespace diag = platform::diag;
namespace image = platform::image;

std::string LowerTail(const std::string& path, size_t n) {
    std::string t = path.size() >= n ? path.substr(path.size() - n) : path;
    for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

int NextPowerOfTwo(int n) {
    int p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

int64_t LargestPowerOfTwoUpTo(uint32_t n) {
    int64_t p = 1;
    while (p * 2 <= int64_t(n)) p *= 2;
    return p;
}

// R, G, B bytes of a loaded image (8-bit palette images expanded, 32-bit ones lose alpha).
std::vector<uint8_t> ToRgb(const uint8_t* pixels, int width, int height, int bits) {
    const size_t n = size_t(width) * size_t(height);
    std::vector<uint8_t> rgb(n * 3);
    if (bits <= 8) {
        const uint8_t* palette = pixels;
        const uint8_t* index = pixels + 1024;
        for (size_t i = 0; i < n; ++i) std::memcpy(&rgb[3 * i], palette + 4 * index[i], 3);
    } else if (bits == 32) {
        for (size_t i = 0; i < n; ++i) std::memcpy(&rgb[3 * i], pixels + 4 * i, 3);
    } else {
        std::memcpy(rgb.data(), pixels, n * 3);
    }
    return rgb;
}

// Resamples R, G, B pixels to the next power of two in each direction; unchanged when both
// sides already are powers of two.
bool ToPowerOfTwo(std::vector<uint8_t>& rgb, int& width, int& height) {
    const int w2 = NextPowerOfTwo(width), h2 = NextPowerOfTwo(height);
    if (w2 == width && h2 == height) return true;
    std::vector<uint8_t> out(size_t(w2) * size_t(h2) * 3);
    std::string error;
    if (!image::ResizePixels(rgb.data(), width, height, "RGB", w2, h2, "RGB", out.data(), &error)) {
        diag::Printf("Cannot resample the texture : %s\n", error.c_str());
        return false;
    }
    rgb.swap(out);
    width = w2, height = h2;
    return true;
}

// A 24-bit bottom-up BMP of B, G, R pixels (rows top-down) under the given name.
int SaveImageAsBmp(const std::string& path, const image::Picture& picture) {
    const int width = picture.width, height = picture.height;
    if (width <= 0 || height <= 0 || picture.pixels.size() != size_t(width) * size_t(height) * 3) return 0;
    const size_t row = ((size_t(width) * 24 + 31) / 32) * 4;
    std::vector<uint8_t> bits(row * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        std::memcpy(&bits[row * size_t(height - 1 - y)], &picture.pixels[size_t(y) * size_t(width) * 3],
                    size_t(width) * 3);
    ShowBitmapInfoHeader info{40, width, height, 1, 24, 0, 0, 0, 0, 0, 0};
    return CShow::WriteBmpFile(info, bits.data(), path);
}

// Width, height and depth from the two headers of a BMP file, without reading its pixels.
bool ReadBmpHeader(const std::string& path, int32_t& width, int32_t& height, uint16_t& bitCount) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t h[30];
    const bool ok = std::fread(h, 1, sizeof h, f) == sizeof h && h[0] == 'B' && h[1] == 'M';
    std::fclose(f);
    if (!ok) return false;
    const auto i32 = [&](int at) { return int32_t(uint32_t(h[at]) | uint32_t(h[at + 1]) << 8 | uint32_t(h[at + 2]) << 16 | uint32_t(h[at + 3]) << 24); };
    width = i32(18), height = i32(22);
    bitCount = uint16_t(h[28] | h[29] << 8);
    return true;
}
// Largest side of the face texture once scaled up to powers of two: the model texture
// limit, and no more than the library takes.
int64_t FaceTextureSide() { return std::min<int64_t>(LargestPowerOfTwoUpTo(image::MaxPictureSide()), image::kMaxTextureSide); }

}  // namespace

int CShow::WriteBmpFile(const ShowBitmapInfoHeader& header, const uint8_t* bits, const std::string& path,
                        std::string* error) {
    const auto refuse = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return 0;
    };
    if (header.size != 40 || !bits || header.width <= 0 || header.height == 0)
        return refuse("no picture of " + std::to_string(header.width) + "x" + std::to_string(header.height) +
                      " to write");
    ShowBitmapInfoHeader info = header;
    const uint32_t headerAndPalette = info.bitCount == 1 ? 48 : info.bitCount == 4 ? 104 : info.bitCount == 8 ? 1064 : 40;
    const uint64_t h = uint64_t(info.height < 0 ? -int64_t(info.height) : info.height);
    const uint64_t imageSize = ((uint64_t(info.bitCount) * uint64_t(info.width) + 31) / 32) * 4 * h;
    if (imageSize > 0xFFFFFFFFull - 14 - headerAndPalette) return refuse("a picture too large for a BMP file");
    info.sizeImage = uint32_t(imageSize);
    std::vector<uint8_t> file;
    file.reserve(14 + headerAndPalette + imageSize);
    const auto put16 = [&](uint32_t v) { file.push_back(uint8_t(v)), file.push_back(uint8_t(v >> 8)); };
    const auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    put16(19778);
    put32(uint32_t(14 + headerAndPalette + imageSize));
    put32(0);
    put32(14 + headerAndPalette);
    put32(info.size), put32(uint32_t(info.width)), put32(uint32_t(info.height));
    put16(info.planes), put16(info.bitCount);
    put32(info.compression), put32(info.sizeImage), put32(uint32_t(info.xPelsPerMeter)),
        put32(uint32_t(info.yPelsPerMeter)), put32(info.clrUsed), put32(info.clrImportant);
    // palette (if any) and pixels follow each other in `bits`
    file.insert(file.end(), bits, bits + (headerAndPalette - 40) + imageSize);
    return platform::io::WriteFileReplacing(path, file, error) ? 1 : 0;
}

namespace {

// A texture of the R, G, B pixels of a picture loaded from a BMP or TGA file (`tga`), scaled
// up to powers of two; null when the file's kind or depth does not make one.
RKTexture* TextureOf(const std::string& ext, std::vector<uint8_t> rgb, int width, int height, int bits) {
    if (ext != "bmp" && ext != "tga") return nullptr;
    if (ext == "tga" && bits != 24 && bits != 32) return nullptr;
    const int depth = rkGetDisplayInfo().bitsPerPixel;
    const int32_t format = ext == "tga" || depth == 16 || depth == 24 || depth == 32 ? RK_TEXTURE_FORMAT_BGR24 : 1;
    if (!ToPowerOfTwo(rgb, width, height)) return nullptr;
    RKTexture* t = rkCreateTexture(format, width, height);
    if (!t) return nullptr;
    if (rkLoadTexture(t, bits <= 8 ? 1 : 2, rgb.data()) != 1) {
        rkDeleteTexture(t);
        return nullptr;
    }
    rkCommitTexture(t);
    return t;
}

}  // namespace

RKTexture* CShow::CreateTex(const std::string& path) {
    const std::string ext = LowerTail(path, 3);
    if (ext != "bmp" && ext != "tga") return nullptr;
    int width = 0, height = 0, bits = 0;
    RKImage image = rkLoadImage(path, &width, &height, &bits);
    if (!image) return nullptr;
    std::vector<uint8_t> rgb = ToRgb(image.get(), width, height, bits);
    image.reset();
    return TextureOf(ext, std::move(rgb), width, height, bits);
}

int CShow::SetFaceTexture(const char* path) {
    MakeCurrent();
    const int normal = FindMesh("normal");
    const auto attach = [&](RKTexture* t) {
        if (normal < 0) return;
        for (int k = 0; k < meshes_[normal].shapeCount; ++k) meshes_[normal].shapes[k]->texture = meshes_[normal].shapes[k]->texture2 = t;
    };
    if (faceTexture_) {
        attach(nullptr);
        rkDeleteTexture(faceTexture_);
        faceTexture_ = nullptr;
    }
    if (!path || !*path) return 0;
    // One read of the file makes both the face's texture and the photo behind it.
    int width = 0, height = 0, bits = 0;
    RKImage image = rkLoadImage(path, &width, &height, &bits);
    if (image) {
        std::vector<uint8_t> rgb = ToRgb(image.get(), width, height, bits);
        image.reset();
        faceTexture_ = TextureOf(LowerTail(path, 3), rgb, width, height, bits);
        attach(faceTexture_);
        textureWidth_ = width, textureHeight_ = height;
        FitViewToPhoto();
        facePicture_ = RKTexture{};
        facePicture_.width = width, facePicture_.height = height, facePicture_.format = 2;
        facePicture_.callerPixels = rgb.data();
        if (context_) rkSetBackground(&facePicture_, context_);
        facePicture_.callerPixels = nullptr;  // the pixels are freed here
    }
    return 1;
}

int CShow::LoadFaceImage(const std::string& path) { return LoadFacePicture(path, true); }

int CShow::LoadFacePicture(const std::string& path, bool mayConvert) {
    imageError_.clear();
    if (path.size() >= 3 && std::tolower(static_cast<unsigned char>(path[path.size() - 3])) == 'b') {
        // the size from the header first: a picture too big is refused before its pixels are read
        int32_t headerWidth = 0, headerHeight = 0;
        uint16_t bitCount = 0;
        if (!ReadBmpHeader(path, headerWidth, headerHeight, bitCount)) {
            imageError_ = path + ": not a readable BMP file";
            return 0;
        }
        const int64_t rows = headerHeight < 0 ? -int64_t(headerHeight) : int64_t(headerHeight);
        // Each side as well as the total: the texture is scaled up to powers of two by the
        // image library, which takes no side past its limit.
        const int64_t side = FaceTextureSide();
        if (headerWidth <= 0 || rows <= 0 || headerWidth > side || rows > side || NextPowerOfTwo(headerWidth) > side ||
            NextPowerOfTwo(int(rows)) > side || uint64_t(headerWidth) * uint64_t(rows) > RK_MAX_IMAGE_PIXELS) {
            imageError_ = path + ": picture of " + std::to_string(headerWidth) + " x " + std::to_string(rows) +
                          " pixels is out of range (at most " + std::to_string(side) + " a side and " +
                          std::to_string(RK_MAX_IMAGE_PIXELS) + " pixels)";
            diag::Printf("%s\n", imageError_.c_str());
            return 0;
        }
        std::vector<uint8_t> file;
        if (!platform::io::ReadFileBytes(path, file, &imageError_)) return 0;
        if (bitCount != 8 && bitCount != 24) return mayConvert ? ConvertFaceImage(path) : 0;
        int width = 0, height = 0, bits = 0;
        RKImage image;
        {
            diag::Capture quiet;  // a BMP the reader refuses goes to the image library instead
            image = rkDecodeBmp(file, path, &width, &height, &bits);
        }
        if (!image) {
            if (mayConvert) return ConvertFaceImage(path);
            imageError_ = path + ": not a readable BMP file";
            return 0;
        }
        const std::vector<uint8_t> rgb = ToRgb(image.get(), width, height, bits);
        const size_t row = ((size_t(width) * 24 + 31) / 32) * 4;
        std::vector<uint8_t> out(row * size_t(height), 0);
        for (int y = 0; y < height; ++y) {
            uint8_t* d = &out[row * size_t(height - 1 - y)];
            const uint8_t* s = &rgb[size_t(y) * size_t(width) * 3];
            for (int x = 0; x < width; ++x) d[3 * x] = s[3 * x + 2], d[3 * x + 1] = s[3 * x + 1], d[3 * x + 2] = s[3 * x];
        }
        textureWidth_ = width, textureHeight_ = height;
        const ShowBitmapInfoHeader info{40, width, height, 1, 24, 0, 0, 0, 0, 0, 0};
        const std::string target = MakeTempFileName("texforrk.bmp");
        if (std::string why; !WriteBmpFile(info, out.data(), target, &why)) {
            imageError_ = why.empty() ? "cannot write " + target : why;
            return 0;
        }
        SetFaceTexture(target.c_str());
        return 1;
    }
    return mayConvert ? ConvertFaceImage(path) : 0;
}

int CShow::ConvertFaceImage(const std::string& path) {
    image::Picture picture;
    // A JPEG's size from its header first: one too big is refused before it is decoded.
    if (image::FormatFromName(path) == image::PictureFormat::Jpeg) {
        std::vector<uint8_t> bytes;
        int width = 0, height = 0;
        const int64_t side = FaceTextureSide();
        if (platform::io::ReadFileBytes(path, bytes, nullptr, image::kMaxPictureFileBytes) &&
            image::ReadJpegSize(bytes, width, height) && (width > side || height > side)) {
            imageError_ = path + ": picture of " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels is out of range (at most " + std::to_string(side) + " a side)";
            diag::Printf("%s\n", imageError_.c_str());
            return 0;
        }
    }
    if (!image::ReadPictureFile(path, "BGR", picture, &imageError_)) {
        diag::Printf("%s\n", imageError_.c_str());
        return 0;
    }
    const std::string bmp = MakeTempFileName("bmpforrk.bmp");
    const int saved = SaveImageAsBmp(bmp, picture);
    picture = {};
    if (!saved) {
        imageError_ = "cannot write " + bmp;
        return 0;
    }
    // a 24-bit BMP now, loaded as it is: it does not come back here
    const int ok = LoadFacePicture(bmp, false);
    std::remove(bmp.c_str());
    WriteJpegCopy(MakeTempFileName("texforrk.bmp"));
    return ok;
}

bool CShow::WriteJpegCopy(const std::string& path) {
    imageError_.clear();
    image::Picture picture;
    std::vector<uint8_t> jpeg;
    std::string error;
    if (!image::ReadPictureFile(path, "RGB", picture, &error) ||
        !image::EncodePicture(picture.pixels.data(), picture.width, picture.height, "RGB", image::PictureFormat::Jpeg,
                              jpeg, &error, 100) ||
        !platform::io::WriteFileReplacing(MakeTempFileName("texforrk.jpg"), jpeg, &error)) {
        diag::Printf("Cannot write the JPEG copy : %s\n", error.c_str());
        imageError_ = error;
        return false;
    }
    return true;
}

int CShow::ConvertImageToBmp(const std::string& target, const std::string& source) {
    image::Picture picture;
    if (!image::ReadPictureFile(source, "BGR", picture, &imageError_)) {
        diag::Printf("%s\n", imageError_.c_str());
        return 0;
    }
    return SaveImageAsBmp(target, picture);
}

int CShow::CreateEyeballTexture() {
    diag::Print("Eyeball texture..");
    if (!eyeballTexture_) {
        diag::Print("CreateTex");
        eyeballTexture_ = CreateTex(MakeTempFileName("eyeball.bmp"));
        diag::Print("ok\n");
    } else {
        diag::Print("exist\n");
    }
    return 1;
}

int CShow::SetEyeTexture(const std::string& path) {
    RKTexture* t = CreateTex(path);
    for (const char* name : {"leye", "reye"}) {
        const int m = FindMesh(name);
        if (m < 0) continue;
        for (int k = 0; k < meshes_[m].shapeCount; ++k) meshes_[m].shapes[k]->texture = meshes_[m].shapes[k]->texture2 = t;
    }
    if (eyeballTexture_ && eyeballTexture_ != t) rkDeleteTexture(eyeballTexture_);
    eyeballTexture_ = t;
    return 1;
}
