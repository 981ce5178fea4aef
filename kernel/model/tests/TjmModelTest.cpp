/*
 * Checks that WriteTjm and ReadTjm are inverses for each kind of block, and that ReadTjm refuses
 * malformed, oversized or out-of-range files with status 6 and a reason while leaving its output
 * untouched. Most refusal cases start from the bytes WriteTjm makes of SampleModel() and patch
 * them at offsets computed from the layout; others change the model before it is written. The size
 * cases also call CheckTextureSizes on the in-memory model and expect it to agree with the reader.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

#include "kernel/model/TjmReader.h"
#include "kernel/model/TjmWriter.h"
#include "kernel/model/tests/TjmTestModels.h"
#include "platform/image/tests/TestJpeg.h"

using namespace tjm;
using tjm::testing::SampleModel;

namespace {

// Of the info header only width, height and bit count are compared; the file header, pixel block
// and JPEG bytes are compared whole.
void ExpectSameTexture(const TjmTexture& a, const TjmTexture& b) {
    EXPECT_EQ(0, std::memcmp(a.fileHeader.data(), b.fileHeader.data(), 14));
    EXPECT_EQ(a.info.width, b.info.width);
    EXPECT_EQ(a.info.height, b.info.height);
    EXPECT_EQ(a.info.bitCount, b.info.bitCount);
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_EQ(a.jpeg, b.jpeg);
}

void ExpectSameModel(const TjmModel& a, const TjmModel& b) {
    // Compared as bytes, so a scene name or texture type must read back in the very case it was
    // written.
    EXPECT_EQ(0, std::memcmp(&a.header, &b.header, sizeof a.header));
    for (size_t k = 0; k < 4; ++k) {
        ASSERT_EQ(a.meshes[k].size(), b.meshes[k].size());
        // Vertices are compared as bytes, so floats must come back bit for bit.
        EXPECT_EQ(0, std::memcmp(a.meshes[k].data(), b.meshes[k].data(), a.meshes[k].size() * sizeof(RKVertex)));
    }
    ExpectSameTexture(a.face, b.face);
    ExpectSameTexture(a.eyeball, b.eyeball);
    EXPECT_EQ(a.hasExtension, b.hasExtension);
    EXPECT_EQ(a.mouthVariant, b.mouthVariant);
    EXPECT_EQ(a.mouthTag, b.mouthTag);
    EXPECT_EQ(a.mouthJpeg, b.mouthJpeg);
}

// A change applied to SampleModel() before the round trip, named for the trace.
struct Variant {
    const char* name;
    std::function<void(TjmModel&)> make;
};

}  // namespace

// Each variant is written, read, compared and written again; requiring the same bytes the second
// time shows nothing is lost or added in either direction.
TEST(TjmModel, RoundTripOfEveryBlockVariant) {
    // Variants cover both texture kinds, mixed 8- and 24-bit BMPs, and the extension with no mouth
    // tag, with a tag of length 0 and with a mouth texture; mouth variant 0x102 shows all 32 bits
    // survive though only the low byte counts.
    const Variant variants[] = {
        {"bmp, no extension", [](TjmModel&) {}},
        {"jpeg textures", [](TjmModel& m) { m = SampleModel(false); }},
        {"8-bit face, 24-bit eyeball",
         [](TjmModel& m) {
             m.face = tjm::testing::BmpTexture(16, 3, 8, 5);
             m.eyeball = tjm::testing::BmpTexture(12, 2, 24, 6);
         }},
        {"extension without mouth texture", [](TjmModel& m) { m.hasExtension = true, m.mouthVariant = 3; }},
        {"extension, mouth tag of length 0",
         [](TjmModel& m) { m.hasExtension = true, m.mouthVariant = 0x102, m.mouthTag = true; }},
        {"extension with mouth texture",
         [](TjmModel& m) {
             m.hasExtension = true, m.mouthVariant = 1, m.mouthTag = true;
             m.mouthJpeg = tjm::testing::JpegTexture(77, 9).jpeg;
         }},
        {"jpeg textures with mouth texture",
         [](TjmModel& m) {
             m = SampleModel(false);
             m.hasExtension = true, m.mouthVariant = 2, m.mouthTag = true;
             m.mouthJpeg = tjm::testing::JpegTexture(5, 3).jpeg;
         }},
        {"texture type in other case, scene name in capitals",
         [](TjmModel& m) {
             // "bMP" still counts as BMP; the 11 bytes copied into the scene name include its
             // terminating zero.
             std::memcpy(m.header.textureType, "bMP", 4);
             std::memcpy(m.header.sceneName, "FEMALE.SCN", 11);
         }},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        TjmModel m = SampleModel();
        v.make(m);
        const auto bytes = WriteTjm(m);
        TjmModel back;
        std::string error;
        // Default options, so the meshes must have the built-in scene's counts.
        ASSERT_EQ(kStatusOk, ReadTjm(bytes, back, &error)) << error;
        ExpectSameModel(m, back);
        EXPECT_EQ(bytes, WriteTjm(back));
    }
}

TEST(TjmModel, WidthIsRoundedUpToFourPixels) {
    TjmModel m = SampleModel();
    m.face = tjm::testing::BmpTexture(5, 3, 24, 1);  // block of 8 x 3 x 3 bytes
    ASSERT_EQ(72u, m.face.pixels.size());
    TjmModel back;
    ASSERT_EQ(kStatusOk, ReadTjm(WriteTjm(m), back));
    // The reader stores the rounded width, 8, in place of the 5 the model was written with.
    EXPECT_EQ(8, back.face.info.width);
    EXPECT_EQ(m.face.pixels, back.face.pixels);
}

TEST(TjmModel, TrailingBytesThatAreNoExtensionAreIgnored) {
    TjmModel m = SampleModel();
    auto bytes = WriteTjm(m);
    // "TJM" is 3 bytes, too few for a tag; "SOMETHING ELSE" has 8 leading bytes that differ from
    // it. Neither is refused.
    for (const char* tail : {"TJM", "SOMETHING ELSE"}) {
        auto withTail = bytes;
        withTail.insert(withTail.end(), tail, tail + std::strlen(tail));
        TjmModel back;
        ASSERT_EQ(kStatusOk, ReadTjm(withTail, back)) << tail;
        EXPECT_FALSE(back.hasExtension);
        EXPECT_EQ(0, back.mouthVariant);
    }
    // An extension cut inside its variant: variant 0, no mouth texture.
    auto cut = bytes;
    cut.insert(cut.end(), kExtensionTag, kExtensionTag + 8);
    // One byte after the tag cannot hold the 4-byte variant.
    cut.push_back(7);
    TjmModel back;
    ASSERT_EQ(kStatusOk, ReadTjm(cut, back));
    EXPECT_TRUE(back.hasExtension);
    EXPECT_EQ(0, back.mouthVariant);
    EXPECT_TRUE(back.mouthJpeg.empty());
}

// Offsets inside a model with BMP textures made by SampleModel().
namespace {
// Header 49 bytes, then per mesh a 4-byte count and 44 bytes a vertex: kMesh1 = 49 + 4 + 114 x 44
// = 5069, kMesh2 = 6569, kMesh3 = 8069, kFace = 8249. A BMP texture starts with 54 header bytes,
// and kEye takes the face block as 8 x 6 pixels at 3 bytes.
constexpr size_t kMesh0 = kHeaderBytes;
constexpr size_t kMesh1 = kMesh0 + 4 + 114 * 44;
constexpr size_t kMesh2 = kMesh1 + 4 + 34 * 44;
constexpr size_t kMesh3 = kMesh2 + 4 + 34 * 44;
constexpr size_t kFace = kMesh3 + 4 + 4 * 44;
constexpr size_t kFaceInfo = kFace + 14;
constexpr size_t kEye = kFace + 54 + 8 * 6 * 3;

void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    // Least significant byte first; at() throws if an offset falls outside the bytes.
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(uint32_t(v) >> (8 * i));
}
void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b.at(at) = static_cast<uint8_t>(v), b.at(at + 1) = static_cast<uint8_t>(v >> 8);
}
}  // namespace

TEST(TjmModel, MalformedModelsAreRefusedWithStatus6) {
    const TjmModel good = SampleModel();
    // Three bases: BMP textures, BMP with a 40-byte mouth texture, and JPEG textures.
    const auto base = WriteTjm(good);
    TjmModel withMouth = good;
    withMouth.hasExtension = withMouth.mouthTag = true;
    withMouth.mouthJpeg.assign(40, 0xEE);
    const auto mouthBase = WriteTjm(withMouth);
    const auto jpegBase = WriteTjm(SampleModel(false));

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;  // part of the error text
    };
    // Takes its bytes by value, so each case edits its own copy of a base.
    auto edit = [](std::vector<uint8_t> b, const std::function<void(std::vector<uint8_t>&)>& f) {
        f(b);
        return b;
    };
    // Offsets inside the info header: width at 4, height at 8, bit count at 14, compression at 16.
    // Cut cases stop one byte short of the header (48 of 49), 100 bytes into the 114-vertex block,
    // 1000 bytes into the eyeball's 1024-byte palette, or one byte before the end of the mouth
    // texture; a height of 8000 makes the face block far larger than the file.
    const Case cases[] = {
        {"empty file", {}, "header"},
        {"header cut short", std::vector<uint8_t>(base.begin(), base.begin() + 48), "header"},
        {"other scene", edit(base, [](auto& b) { std::memcpy(&b[4], "male.scn\0", 9); }), "scene"},
        {"face mesh count 113", edit(base, [](auto& b) { PutI32(b, kMesh0, 113); }), "normal"},
        {"face mesh count 115", edit(base, [](auto& b) { PutI32(b, kMesh0, 115); }), "normal"},
        {"face mesh count negative", edit(base, [](auto& b) { PutI32(b, kMesh0, -1); }), "normal"},
        {"left eye count 0", edit(base, [](auto& b) { PutI32(b, kMesh1, 0); }), "leye"},
        {"right eye count 35", edit(base, [](auto& b) { PutI32(b, kMesh2, 35); }), "reye"},
        {"inner mouth count 5", edit(base, [](auto& b) { PutI32(b, kMesh3, 5); }), "inmouth"},
        {"vertices cut short", std::vector<uint8_t>(base.begin(), base.begin() + kMesh0 + 4 + 100), "vertices"},
        {"face texture missing", std::vector<uint8_t>(base.begin(), base.begin() + kFace), "face texture"},
        {"face 16 bits", edit(base, [](auto& b) { PutU16(b, kFaceInfo + 14, 16); }), "bits per pixel"},
        {"face 32 bits", edit(base, [](auto& b) { PutU16(b, kFaceInfo + 14, 32); }), "bits per pixel"},
        {"face compressed", edit(base, [](auto& b) { PutI32(b, kFaceInfo + 16, 1); }), "compressed"},
        {"face width 0", edit(base, [](auto& b) { PutI32(b, kFaceInfo + 4, 0); }), "size"},
        {"face height negative", edit(base, [](auto& b) { PutI32(b, kFaceInfo + 8, -6); }), "size"},
        {"face width huge", edit(base, [](auto& b) { PutI32(b, kFaceInfo + 4, 0x7FFFFFFF); }), "size"},
        {"face pixels cut short", edit(base, [](auto& b) { PutI32(b, kFaceInfo + 8, 8000); }), "cut short"},
        {"eyeball texture missing", std::vector<uint8_t>(base.begin(), base.begin() + kEye), "eyeball"},
        {"eyeball palette cut short", std::vector<uint8_t>(base.begin(), base.begin() + kEye + 54 + 1000), "cut short"},
        {"jpeg face length 0", edit(jpegBase, [](auto& b) { PutI32(b, kFace, 0); }), "length"},
        {"jpeg face length negative", edit(jpegBase, [](auto& b) { PutI32(b, kFace, -5); }), "length"},
        {"jpeg face longer than file", edit(jpegBase, [](auto& b) { PutI32(b, kFace, 1 << 30); }), "cut short"},
        {"mouth texture cut short", std::vector<uint8_t>(mouthBase.begin(), mouthBase.end() - 1), "mouth"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TjmModel out = good;
        // A sentinel: ReadTjm must leave `out` as it was when it refuses.
        out.mouthVariant = 42;
        std::string error;
        EXPECT_EQ(kStatusBadModel, ReadTjm(c.bytes, out, &error));
        // `reason` need only appear somewhere in the error text.
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
        EXPECT_EQ(42, out.mouthVariant) << "the output is untouched on failure";
    }
}

// Every texture's size is checked against one limit before anything decodes it: a BMP's from
// its info header, a JPEG's from the picture's own header, and its scans from their markers.
TEST(TjmModel, TextureSizesAreCheckedFromTheirHeaders) {
    struct Case {
        const char* name;
        std::function<void(TjmModel&)> change;
        const char* refusal;  // empty: read
    };
    // The face claims the given size and the eyeball a size within the limits, so only the face
    // can be refused.
    const auto jpegModel = [](TjmModel& m, int width, int height) {
        m = SampleModel(false);
        m.face.jpeg = tjm::testing::JpegClaiming(width, height);
        m.eyeball.jpeg = tjm::testing::JpegClaiming(64, 64);
    };
    // Two limits are probed from both sides: 8192 a side (8192 x 1 reads, 8193 x 1 does not) and
    // 2048 x 2048 = 4194304 pixels in all (2048 x 2049, 4196352 pixels, is refused), for JPEG and
    // BMP alike; the scan cases expect the refusals CheckJpegWork words.
    const Case cases[] = {
        {"JPEG face at the limit", [&](TjmModel& m) { jpegModel(m, 8192, 1); }, ""},
        {"JPEG face a pixel wider", [&](TjmModel& m) { jpegModel(m, 8193, 1); }, "the face texture has size 8193 x 1"},
        {"JPEG face of 15876 x 3373", [&](TjmModel& m) { jpegModel(m, 15876, 3373); },
         "the face texture has size 15876 x 3373 (at most 8192 a side)"},
        {"JPEG face of 15876 x 3373 behind a stray byte (the decoder skips it)",
         [&](TjmModel& m) {
             jpegModel(m, 15876, 3373);
             std::vector<uint8_t>& j = m.face.jpeg;
             // Puts a zero byte in front of the first 0xFF 0xC0 or 0xFF 0xC2 pair after the start
             // marker, and only there; the stated size must still be found.
             for (size_t i = 2; i + 1 < j.size(); ++i)
                 if (j[i] == 0xFF && (j[i + 1] == 0xC0 || j[i + 1] == 0xC2)) {
                     j.insert(j.begin() + long(i), 0x00);
                     break;
                 }
         },
         "the face texture has size 15876 x 3373"},
        {"JPEG eyeball too tall",
         [&](TjmModel& m) {
             jpegModel(m, 256, 256);
             m.eyeball.jpeg = tjm::testing::JpegClaiming(1, 9000);
         },
         "the eyeball texture has size 1 x 9000"},
        {"mouth texture too large",
         [&](TjmModel& m) {
             m.hasExtension = m.mouthTag = true;
             m.mouthJpeg = tjm::testing::JpegClaiming(9000, 9000);
         },
         "the mouth texture has size 9000 x 9000"},
        {"mouth texture of 127 scans",
         [&](TjmModel& m) {
             m.hasExtension = m.mouthTag = true;
             m.mouthJpeg = platform::image::test_jpeg::MakeProgressiveJpeg(16, 16, JCS_GRAYSCALE, true);
         },
         "the mouth texture is refused: it has 127 scans, more than the 100"},
        {"face texture of 379 scans",
         [&](TjmModel& m) {
             jpegModel(m, 64, 64);
             m.face.jpeg = platform::image::test_jpeg::MakeProgressiveJpeg(16, 16, JCS_RGB, true);
         },
         "the face texture is refused: it has 379 scans"},
        {"mouth texture of libjpeg's progression",
         [&](TjmModel& m) {
             m.hasExtension = m.mouthTag = true;
             m.mouthJpeg = platform::image::test_jpeg::MakeProgressiveJpeg(16, 16, JCS_RGB, false);
         },
         ""},
        {"JPEG bytes without a header pass to the decoder", [&](TjmModel& m) { m = SampleModel(false); }, ""},
        // A small file whose one scan decodes to a picture far larger than any drawing of it
        // is refused by its area, before the decoder allocates it.
        {"JPEG face of 8192 x 8192 in one scan", [&](TjmModel& m) { jpegModel(m, 8192, 8192); },
         "the face texture has size 8192 x 8192, 67108864 pixels (at most 4194304"},
        {"JPEG face of the most pixels", [&](TjmModel& m) { jpegModel(m, 2048, 2048); }, ""},
        {"JPEG face a row taller", [&](TjmModel& m) { jpegModel(m, 2048, 2049); },
         "the face texture has size 2048 x 2049, 4196352 pixels"},
        {"mouth texture of 8192 x 8192 in one scan",
         [&](TjmModel& m) {
             m.hasExtension = m.mouthTag = true;
             m.mouthJpeg = tjm::testing::JpegClaiming(8192, 8192);
         },
         "the mouth texture has size 8192 x 8192, 67108864 pixels"},
        {"BMP face a row past the most pixels",
         [](TjmModel& m) { m.face = tjm::testing::BmpTexture(2048, 2049, 8, 1); },
         "the face texture has size 2048 x 2049, 4196352 pixels"},
        {"BMP face at the limit", [](TjmModel& m) { m.face = tjm::testing::BmpTexture(8192, 1, 8, 1); }, ""},
        {"BMP face a pixel wider", [](TjmModel& m) { m.face = tjm::testing::BmpTexture(8193, 1, 8, 1); }, "the face texture has size 8193 x 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TjmModel m = SampleModel();
        c.change(m);
        TjmModel out;
        std::string error;
        // The in-memory model is written and read back, then CheckTextureSizes alone must agree
        // with the reader's verdict; an empty refusal means the model must read.
        const int status = ReadTjm(WriteTjm(m), out, &error);
        if (*c.refusal == 0) {
            EXPECT_EQ(kStatusOk, status) << error;
            EXPECT_TRUE(CheckTextureSizes(m));
        } else {
            EXPECT_EQ(kStatusBadModel, status);
            EXPECT_NE(std::string::npos, error.find(c.refusal)) << error;
            std::string again;
            EXPECT_FALSE(CheckTextureSizes(m, &again));
        }
    }
}

// A vertex position or texture coordinate that is not a finite number, or lies past its
// limit, is refused naming the mesh, the vertex and the coordinate; values at the limits read.
TEST(TjmModel, CoordinatesThatAreNotFiniteOrOutOfRangeAreRefused) {
    const auto base = WriteTjm(SampleModel());
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        size_t mesh;   // its vertex count's offset
        int vertex;
        size_t field;  // byte offset in the vertex
        float value;
        const char* refusal;  // empty: read
    };
    // Offsets inside a 44-byte vertex: x 0, y 4, z 8, then after three normals and the colour, u
    // 28 and v 32. Values at the limits, 1e6 either way for positions and 1024 either way for
    // texture coordinates, read; values past them or not finite are refused, printed by %g as
    // 1e+32, nan or inf.
    const Case cases[] = {
        {kMesh0, 0, 0, nan, "mesh \"normal\" vertex 0: x is nan, not a finite number"},
        {kMesh0, 113, 4, inf, "mesh \"normal\" vertex 113: y is inf, not a finite number"},
        {kMesh1, 7, 8, -inf, "mesh \"leye\" vertex 7: z is -inf, not a finite number"},
        {kMesh2, 33, 0, 1e32f, "mesh \"reye\" vertex 33: x is 1e+32, outside -1e+06 to 1e+06"},
        {kMesh3, 3, 4, -1e32f, "mesh \"inmouth\" vertex 3: y is -1e+32, outside -1e+06 to 1e+06"},
        {kMesh0, 50, 8, 1e32f, "mesh \"normal\" vertex 50: z is 1e+32, outside"},
        {kMesh0, 12, 28, nan, "mesh \"normal\" vertex 12: texture coordinate u is nan, not a finite number"},
        {kMesh1, 0, 32, nan, "mesh \"leye\" vertex 0: texture coordinate v is nan, not a finite number"},
        {kMesh2, 1, 28, inf, "mesh \"reye\" vertex 1: texture coordinate u is inf, not a finite number"},
        {kMesh3, 2, 32, -inf, "mesh \"inmouth\" vertex 2: texture coordinate v is -inf, not a finite number"},
        {kMesh0, 99, 28, 1e32f, "mesh \"normal\" vertex 99: texture coordinate u is 1e+32, outside -1024 to 1024"},
        {kMesh1, 2, 32, -1025, "mesh \"leye\" vertex 2: texture coordinate v is -1025, outside -1024 to 1024"},
        {kMesh0, 3, 0, -1e6f, ""},
        {kMesh3, 0, 8, 1e6f, ""},
        {kMesh1, 4, 28, 1024, ""},
        {kMesh2, 4, 32, -1024, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        auto bytes = base;
        // Past the 4-byte count to the vertex and field: kMesh0, vertex 113, field 4 lands at 49 +
        // 4 + 4972 + 4 = 5029.
        std::memcpy(&bytes.at(c.mesh + 4 + size_t(c.vertex) * 44 + c.field), &c.value, 4);
        TjmModel out;
        std::string error;
        const int status = ReadTjm(bytes, out, &error);
        if (!*c.refusal) {
            EXPECT_EQ(kStatusOk, status) << error;
            continue;
        }
        EXPECT_EQ(kStatusBadModel, status);
        EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        // A default TjmModel has empty meshes, so a filled one would mean the reader wrote to
        // `out`.
        EXPECT_TRUE(out.meshes[0].empty()) << "the output is untouched on failure";
    }
}

TEST(TjmModel, VertexCountsFollowTheScene) {
    TjmModel m = SampleModel();
    // Six vertices in the inner mouth: read with a scene of 6 the model passes, with the default 4
    // it is refused.
    m.meshes[3].resize(6);
    TjmReadOptions options;
    options.vertexCounts[3] = 6;
    TjmModel back;
    EXPECT_EQ(kStatusOk, ReadTjm(WriteTjm(m), back, nullptr, options));
    EXPECT_EQ(kStatusBadModel, ReadTjm(WriteTjm(m), back));
}

TEST(TjmModel, FileRoundTripAndMissingFile) {
    const std::string path = ::testing::TempDir() + "/roundtrip.tjm";
    TjmModel m = SampleModel();
    ASSERT_TRUE(WriteTjmFile(path, m));
    TjmModel back;
    EXPECT_EQ(kStatusOk, ReadTjmFile(path, back));
    ExpectSameModel(m, back);
    std::string error;
    // A missing file is refused with status 6 and the reason from the file read.
    EXPECT_EQ(kStatusBadModel, ReadTjmFile(path + ".none", back, &error));
    EXPECT_FALSE(error.empty());
}
