// The model and script header readers and the thumbnails made from models, over good files
// and a table of bad ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "album/data/ByteSource.h"
#include "album/data/ModelHeaderReader.h"
#include "album/data/ScriptHeaderReader.h"
#include "album/data/ThumbnailExtractor.h"
#include "album/data/tests/AlbumTestFiles.h"
#include "platform/image/ImageLibrary.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

namespace fs = std::filesystem;
using namespace album;
using album::testing::FacePictureOffset;
using album::testing::PutI32;
using album::testing::ScriptBytes;
using album::testing::ScriptSpec;

namespace {

// Builds a width by height RGB buffer filled with a byte ramp and encodes it as a JPEG. A failed
// encode only marks the calling test failed, and the possibly empty result is still returned.
std::vector<uint8_t> JpegBytes(int width, int height) {
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    // The product wraps in uint8_t, so the ramp repeats every 256 bytes (byte 52 gives 260, kept
    // as 4). This gives the encoder varied pixels rather than a flat colour.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 5);
    std::vector<uint8_t> jpeg;
    EXPECT_TRUE(platform::image::EncodePicture(rgb.data(), width, height, "RGB", platform::image::PictureFormat::Jpeg,
                                               jpeg, nullptr, 90));
    return jpeg;
}

// Starts from the sample model built with false, then swaps in a real JPEG face of the given size.
// The default 40 by 20 face is what the thumbnail tests scale.
tjm::TjmModel JpegModel(int width = 40, int height = 20) {
    tjm::TjmModel m = tjm::testing::SampleModel(false);
    m.face.jpeg = JpegBytes(width, height);
    return m;
}

}  // namespace

// The face picture's size comes from its header, against the player's limit, before the
// album decodes anything for a thumbnail.
TEST(ModelHeader, TheFacePicturesSizeIsCheckedFromItsHeader) {
    struct Case {
        int width, height;
        bool read;
    };
    // 8192 a side is accepted and 8193 is refused. The last two cases exceed the limit on one side
    // each, width 15876 and height 9000, so both sides are checked.
    for (const Case& c : {Case{8192, 16, true}, Case{8193, 16, false}, Case{15876, 3373, false}, Case{16, 9000, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        tjm::TjmModel m = tjm::testing::SampleModel(false);
        // The face only needs a header claiming the size, because the reader judges the size from
        // the header before any decoding.
        m.face.jpeg = tjm::testing::JpegClaiming(c.width, c.height);
        const std::vector<uint8_t> bytes = tjm::WriteTjm(m);
        album::ModelInfo info;
        album::FacePicture face;
        std::string error;
        EXPECT_EQ(c.read, album::ReadModelHeader(album::MemorySource(bytes), info, &face, &error)) << error;
        if (!c.read) {
            // The message must carry both claimed sides and the limit, for example "has size 8193
            // x 16 (at most 8192 a side)".
            EXPECT_NE(error.find("has size " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                                 " (at most 8192 a side)"),
                      std::string::npos)
                << error;
        }
    }
}

TEST(ModelHeader, ReadsFormatSpeechNumbersAndMouthValues) {
    tjm::TjmModel bmp = tjm::testing::SampleModel(true);
    bmp.hasExtension = true;
    // The reader must report 3 for the variant 0x1203, so the 0x12 part has to be dropped from
    // mouthStyle.
    bmp.mouthVariant = 0x1203;
    bmp.mouthTag = true;
    bmp.mouthJpeg = {1, 2, 3};
    const std::vector<uint8_t> bytes = tjm::WriteTjm(bmp);
    ModelInfo info;
    std::string error;
    // Volume 80, pitch 120 and speed 170 are whatever the sample model writes; the test checks
    // that they come back unchanged.
    ASSERT_TRUE(ReadModelInfo(MemorySource(bytes), info, &error)) << error;
    EXPECT_EQ(info.pictureFormat, ModelInfo::Bmp);
    EXPECT_EQ(info.volume, 80);
    EXPECT_EQ(info.pitch, 120);
    EXPECT_EQ(info.speed, 170);
    EXPECT_EQ(info.mouthStyle, 3);
    EXPECT_TRUE(info.mouthTexture);

    // A model with no extension and no mouth picture must read as no mouth texture and mouth style
    // 0.
    const std::vector<uint8_t> jpeg = tjm::WriteTjm(JpegModel());
    ModelInfo jinfo;
    ASSERT_TRUE(ReadModelInfo(MemorySource(jpeg), jinfo, &error)) << error;
    EXPECT_EQ(jinfo.pictureFormat, ModelInfo::Jpeg);
    EXPECT_FALSE(jinfo.mouthTexture);
    EXPECT_EQ(jinfo.mouthStyle, 0);
}

// Each bad model gives no model information and no thumbnail, and the whole table leaves
// the temporary folder as empty as it found it.
TEST(ModelHeader, BadModelsGiveTheFallbacks) {
    const std::vector<uint8_t> goodBmp = tjm::WriteTjm(tjm::testing::SampleModel(true));
    const std::vector<uint8_t> goodJpeg = tjm::WriteTjm(JpegModel());
    // The face picture's offset in a written sample model; the JPEG and BMP patches below are made
    // relative to it.
    const size_t face = FacePictureOffset();
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> make;
    };
    const Case cases[] = {
        {"empty file", [] { return std::vector<uint8_t>(); }},
        {"short header", [&] { return std::vector<uint8_t>(goodBmp.begin(), goodBmp.begin() + 30); }},
        {"no JM",
         [&] {
             auto b = goodBmp;
             b[0] = 'X';
             return b;
         }},
        {"wrong scene",
         [&] {
             auto b = goodBmp;
             // The literal is 12 characters plus its terminator, so 13 bytes overwrite the scene
             // name that starts at offset 4.
             std::memcpy(&b[4], "male.scn\0\0\0\0", 13);
             return b;
         }},
        {"cut meshes", [&] { return std::vector<uint8_t>(goodBmp.begin(), goodBmp.begin() + 49 + 4 + 300); }},
        {"mesh count not the scene's",
         [&] {
             auto b = goodBmp;
             // The int at offset 49 is the mesh count, also used by the cut-meshes case (49 + 4 +
             // 300). Its largest value cannot match what the scene expects.
             PutI32(b, 49, 0x7FFFFFFF);
             return b;
         }},
        {"negative mesh count",
         [&] {
             auto b = goodBmp;
             PutI32(b, 49, -1);
             return b;
         }},
        {"JPEG length past the end",
         [&] {
             auto b = goodJpeg;
             // Setting the JPEG length to the whole file size makes the face data run past the end
             // of the file from any offset.
             PutI32(b, face, int32_t(b.size()));
             return b;
         }},
        {"JPEG length negative",
         [&] {
             auto b = goodJpeg;
             PutI32(b, face, -5);
             return b;
         }},
        {"BMP height negative",
         [&] {
             auto b = goodBmp;
             // After the 14-byte BMP file header, the info header holds width at +4, height at +8
             // and bit count at +14, the offsets patched here and below.
             PutI32(b, face + 14 + 8, -6);
             return b;
         }},
        {"BMP height huge",
         [&] {
             auto b = goodBmp;
             PutI32(b, face + 14 + 8, 0x7FFFFFFF);
             return b;
         }},
        {"BMP width huge",
         [&] {
             auto b = goodBmp;
             PutI32(b, face + 14 + 4, 16385);
             return b;
         }},
        {"BMP 4 bits",
         [&] {
             auto b = goodBmp;
             b[face + 14 + 14] = 4;
             return b;
         }},
        {"BMP pixels cut", [&] { return std::vector<uint8_t>(goodBmp.begin(), goodBmp.begin() + face + 60); }},
        {"eyeball cut", [&] { return std::vector<uint8_t>(goodBmp.begin(), goodBmp.end() - 10); }},
        {"mouth picture past the end",
         [&] {
             tjm::TjmModel m = tjm::testing::SampleModel(true);
             m.hasExtension = m.mouthTag = true;
             m.mouthJpeg = {1, 2, 3, 4};
             auto b = tjm::WriteTjm(m);
             // The 4-byte mouth picture comes last, after its 4-byte length, so the int 8 bytes
             // from the end is that length. 1000 claims far more than the 4 bytes that follow.
             PutI32(b, b.size() - 8, 1000);
             return b;
         }},
    };

    platform::io::PrivateTempDir temp;
    ASSERT_TRUE(temp.Create("album-models-"));
    const fs::path tmpdir = fs::path(temp.path()) / "tmp";
    fs::create_directory(tmpdir);
    // The old value is copied into saved right away, since the pointer from getenv may no longer
    // be valid after setenv.
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string saved = oldTmp ? oldTmp : "";
    // Any temporary file the extractor makes now lands in tmpdir, which must be empty again after
    // all the bad cases.
    setenv("TMPDIR", tmpdir.c_str(), 1);
    const CThumbnailExtractor extractor(75);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = c.make();
        ModelInfo info;
        std::string error;
        // The in-memory reader and the file-based extractor must both refuse each case, and the
        // memory reader must also give a reason.
        EXPECT_FALSE(ReadModelInfo(MemorySource(bytes), info, &error));
        EXPECT_FALSE(error.empty());
        const std::string path = temp.file("bad.tjm");
        ASSERT_TRUE(platform::io::WriteFileAtomically(path, bytes));
        EXPECT_FALSE(extractor.ReadModelInfo(path, info));
        EXPECT_FALSE(extractor.ModelThumbnail(path).has_value());
    }
    EXPECT_TRUE(fs::is_empty(tmpdir));
    if (oldTmp) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
}

TEST(ModelThumbnail, JpegFaceFitsTheBox) {
    platform::io::PrivateTempDir temp;
    ASSERT_TRUE(temp.Create("album-models-"));
    ASSERT_TRUE(tjm::WriteTjmFile(temp.file("m.tjm"), JpegModel(40, 20)));
    const auto thumb = CThumbnailExtractor(75).ModelThumbnail(temp.file("m.tjm"));
    ASSERT_TRUE(thumb.has_value());
    EXPECT_EQ(thumb->width, 75);
    // The longer side fills the box of 75, and 20 * 75 / 40 = 37.5 comes out as 38.
    EXPECT_EQ(thumb->height, 38);
    EXPECT_EQ(thumb->bits.size(), size_t(thumb->Stride()) * 38);
    // A missing file gives no thumbnail rather than an error or a crash.
    EXPECT_FALSE(CThumbnailExtractor(75).ModelThumbnail(temp.file("missing.tjm")).has_value());
}

// A BMP face whose width is not a multiple of 4 is stored with rows of the width rounded up
// (R pixels); read with the BMP rule's rows instead, every row would shift.
TEST(ModelThumbnail, BmpFaceOfWidthFourKPlusTwoIsNotSkewed) {
    for (int bits : {24, 8}) {
        SCOPED_TRACE(bits);
        // rowPixels is the width 6 rounded up to a multiple of 4. The two padding columns per row
        // must never show in the thumbnail.
        const int width = 6, height = 4, rowPixels = 8;
        tjm::TjmModel m = tjm::testing::SampleModel(true);
        m.face = tjm::testing::BmpTexture(width, height, bits, 0);
        // Each column gets its own colour (x = 5 gives red 200, green 50, blue 7), so a row read
        // with a shifted start gives wrong pixels.
        const auto colour = [](int x) { return uint32_t(x * 40) << 16 | uint32_t(200 - x * 30) << 8 | 7; };
        // In the 8-bit face, a 256-entry, 4-byte palette (1024 bytes) comes before the indices.
        const size_t palette = bits == 8 ? 1024 : 0;
        if (bits == 8)
            for (int i = 0; i < 256; ++i) {
                // Palette entries 0 to 5 hold the column colours, blue first; all other entries
                // are magenta, so an index landing on padding shows up.
                const uint32_t c = i < width ? colour(i) : 0xFF00FF;
                m.face.pixels[size_t(i) * 4 + 0] = uint8_t(c);
                m.face.pixels[size_t(i) * 4 + 1] = uint8_t(c >> 8);
                m.face.pixels[size_t(i) * 4 + 2] = uint8_t(c >> 16);
            }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < rowPixels; ++x) {
                const uint32_t c = x < width ? colour(x) : 0xFF00FF;  // padding columns magenta
                if (bits == 8) {
                    // Real columns use their own index, and padding uses 255, which is magenta.
                    m.face.pixels[palette + size_t(y * rowPixels + x)] = uint8_t(x < width ? x : 255);
                } else {
                    // The 24-bit face stores 3 bytes per pixel in blue, green, red order,
                    // rowPixels to a row.
                    uint8_t* p = &m.face.pixels[size_t((y * rowPixels + x) * 3)];
                    p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
                }
            }
        platform::io::PrivateTempDir temp;
        ASSERT_TRUE(temp.Create("album-models-"));
        ASSERT_TRUE(tjm::WriteTjmFile(temp.file("m.tjm"), m));
        // A box equal to the width leaves the 6 by 4 face unscaled, so pixels can be compared
        // exactly.
        const auto thumb = CThumbnailExtractor(width).ModelThumbnail(temp.file("m.tjm"));
        ASSERT_TRUE(thumb.has_value());
        ASSERT_EQ(thumb->width, width);
        ASSERT_EQ(thumb->height, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) EXPECT_EQ(thumb->Pixel(x, y), colour(x)) << x << "," << y;
    }
}

TEST(ScriptHeader, KindsCodecsAndLengths) {
    struct Case {
        const char* name;
        ScriptSpec shape;
        int kind, codec;
        int64_t length;
    };
    auto shaped = [](auto change) {
        ScriptSpec s;
        change(s);
        return s;
    };
    // The lengths fit 8 samples per millisecond: 9872 samples give 1234 ms and 320 give 40 ms. A
    // rate of 0, 4 bits, a negative count or an unknown codec gives -1 instead.
    const Case cases[] = {
        {"px0 with PCM block", shaped([](ScriptSpec& s) { s.samples = 9872; }), 2, 1, 1234},
        {"px0 without PCM block", shaped([](ScriptSpec& s) { s.pcmFlag = 0; }), 3, 1, 1000},
        {"upper-case tag", shaped([](ScriptSpec& s) { s.tag = "PX0"; }), 2, 1, 1000},
        {"ps3 CELP 40 ms",
         shaped([](ScriptSpec& s) {
             s.tag = "ps3";
             s.codec = 2;
             s.samples = 320;
         }),
         1, 2, 40},
        {"ps2", shaped([](ScriptSpec& s) { s.tag = "ps2"; }), 0, -1, -1},
        {"rate 0", shaped([](ScriptSpec& s) { s.rate = 0; }), 2, 1, -1},
        {"bits 4", shaped([](ScriptSpec& s) { s.bits = 4; }), 2, 1, -1},
        {"negative sample count", shaped([](ScriptSpec& s) { s.samples = -8; }), 2, 1, -1},
        {"unknown codec", shaped([](ScriptSpec& s) { s.codec = 7; }), 2, -1, -1},
        {"no nodes, no text", shaped([](ScriptSpec& s) { s.nodes = 0, s.textLength = 0; }), 2, 1, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = ScriptBytes(c.shape);
        ScriptInfo info;
        std::string error;
        ASSERT_TRUE(ReadScriptInfo(MemorySource(bytes), info, &error)) << error;
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.codec, c.codec);
        EXPECT_EQ(info.lengthMs, c.length);
        // The text length is passed through as written, whatever the kind.
        EXPECT_EQ(info.textLength, c.shape.textLength);
    }
}

TEST(ScriptHeader, BadScriptsAreRefused) {
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> make;
    };
    // Wraps a spec change into a generator of script bytes, so each case builds fresh bytes.
    auto bytes = [](auto change) {
        return [change] {
            ScriptSpec s;
            change(s);
            return ScriptBytes(s);
        };
    };
    const Case cases[] = {
        {"empty", [] { return std::vector<uint8_t>(); }},
        {"short header", [] { return std::vector<uint8_t>{'p', 'x', '0', 0, 1, 0, 0, 0}; }},
        {"not a script", bytes([](ScriptSpec& s) { s.tag = "ab0"; })},
        {"unknown tag", bytes([](ScriptSpec& s) { s.tag = "px9"; })},
        {"node count past the end", bytes([](ScriptSpec& s) { s.nodes = 0; })},  // patched below
        {"negative node count", bytes([](ScriptSpec& s) { s.nodes = 0; })},
        {"text length past the end", bytes([](ScriptSpec& s) { s.textLength = 0; })},
        {"negative text length", bytes([](ScriptSpec& s) { s.textLength = 0; })},
        {"key count past the end", bytes([](ScriptSpec& s) { s.keys = 0; })},
        {"voice record missing", bytes([](ScriptSpec& s) { s.voice = false; })},
        {"ps3 voice missing",
         bytes([](ScriptSpec& s) {
             s.tag = "ps3";
             s.voice = false;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> b = c.make();
        const std::string name = c.name;
        // The patches are chosen by exact case name, so a renamed case loses its patch and becomes
        // a valid script.
        if (name == "node count past the end") PutI32(b, 4, 0x10000000);
        if (name == "negative node count") PutI32(b, 4, -1);
        if (name == "text length past the end") PutI32(b, 8, 0x7FFFFFFF);
        if (name == "negative text length") PutI32(b, 8, -2);
        // The key count sits after the 12-byte header, one 28-byte node and 6 bytes of text.
        if (name == "key count past the end") PutI32(b, 12 + 28 + 6, 0x7FFFFFF0);  // after one node and a 5-character text
        ScriptInfo info;
        std::string error;
        EXPECT_FALSE(ReadScriptInfo(MemorySource(b), info, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(ScriptHeader, ExtractorReadsFilesAndRefusesMissingOnes) {
    platform::io::PrivateTempDir temp;
    ASSERT_TRUE(temp.Create("album-scripts-"));
    ScriptSpec s;
    s.samples = 320;
    ASSERT_TRUE(platform::io::WriteFileAtomically(temp.file("a.tps"), ScriptBytes(s)));
    ScriptInfo info;
    const CThumbnailExtractor extractor;
    ASSERT_TRUE(extractor.ReadScriptInfo(temp.file("a.tps"), info));
    // 320 samples read back from the file as 40 ms, the same as from memory.
    EXPECT_EQ(info.lengthMs, 40);
    EXPECT_FALSE(extractor.ReadScriptInfo(temp.file("b.tps"), info));
    // A folder path is refused just like a missing file.
    EXPECT_FALSE(extractor.ReadScriptInfo(temp.path(), info));  // a folder
}

TEST(FitBitmap, SizesFollowTheLongerSide) {
    struct Case {
        int width, height, box, outWidth, outHeight;
    };
    const Case cases[] = {
        {200, 100, 75, 75, 38}, {100, 200, 30, 15, 30}, {50, 50, 30, 30, 30}, {1000, 1, 30, 30, 1}, {3, 2, 75, 75, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " + std::to_string(c.box));
        const DeviceBitmap fitted = CThumbnailExtractor::FitBitmap(DeviceBitmap::Make(c.width, c.height), c.box);
        EXPECT_EQ(fitted.width, c.outWidth);
        EXPECT_EQ(fitted.height, c.outHeight);
        EXPECT_EQ(fitted.bits.size(), size_t(DeviceBitmap::StrideOf(c.outWidth)) * size_t(c.outHeight));
    }
    // An empty bitmap stays empty instead of being scaled.
    EXPECT_TRUE(CThumbnailExtractor::FitBitmap(DeviceBitmap(), 30).Empty());
}

TEST(LoadScaledPicture, CardsAndOtherKindsHaveTheirBoxes) {
    platform::io::PrivateTempDir temp;
    ASSERT_TRUE(temp.Create("album-pictures-"));
    ASSERT_TRUE(platform::io::WriteFileAtomically(temp.file("p.jpg"), JpegBytes(64, 48)));
    const auto card = CThumbnailExtractor::LoadScaledPicture(temp.file("p.jpg"), DisplayType::Cards);
    ASSERT_TRUE(card.has_value());
    // Cards come out at their 132 by 74 box whatever the picture's proportions, since fitting 64
    // by 48 by its longer side would give 98 by 74.
    EXPECT_EQ(card->width, 132);
    EXPECT_EQ(card->height, 74);
    const auto frame = CThumbnailExtractor::LoadScaledPicture(temp.file("p.jpg"), DisplayType::Frames);
    ASSERT_TRUE(frame.has_value());
    // Frames also fill their box: 75 by 75, not the 75 by 56 a fit would give.
    EXPECT_EQ(frame->width, 75);
    EXPECT_EQ(frame->height, 75);
    ASSERT_TRUE(platform::io::WriteFileAtomically(temp.file("bad.jpg"), std::vector<uint8_t>{1, 2, 3}));
    // Bytes that don't decode and a missing file both give no picture.
    EXPECT_FALSE(CThumbnailExtractor::LoadScaledPicture(temp.file("bad.jpg"), DisplayType::Cards).has_value());
    EXPECT_FALSE(CThumbnailExtractor::LoadScaledPicture(temp.file("none.jpg"), DisplayType::Cards).has_value());
}
