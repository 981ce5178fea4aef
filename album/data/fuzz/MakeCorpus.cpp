// Writes the seed files of the album's header fuzzers: models into the first folder,
// scripts into the second.
#include <cstdio>
#include <string>

#include "album/data/tests/AlbumTestFiles.h"
#include "platform/image/ImageLibrary.h"
#include "platform/io/FileIO.h"

namespace {

// Any failed write ends the program with status 1, so a partial corpus never passes unnoticed.
void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string why;
    if (!platform::io::WriteFileAtomically(path, bytes, &why)) {
        std::fprintf(stderr, "album_corpus_maker: %s\n", why.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Status 2 means wrong arguments; status 1 means a write or the JPEG encoding failed.
    if (argc != 3) {
        std::fprintf(stderr, "usage: album_corpus_maker MODEL-FOLDER SCRIPT-FOLDER\n");
        return 2;
    }
    const std::string models = argv[1], scripts = argv[2];
    using tjm::testing::SampleModel;
    tjm::TjmModel m = SampleModel();
    // One model with a 24-bit BMP face and one with an 8-bit face give the model fuzzer both pixel
    // paths of the BMP conversion.
    m.face = tjm::testing::BmpTexture(6, 3, 24, 1);
    Write(models + "/bmp-24.tjm", tjm::WriteTjm(m));
    m.face = tjm::testing::BmpTexture(5, 2, 8, 3);
    m.hasExtension = m.mouthTag = true, m.mouthVariant = 2, m.mouthJpeg.assign(4, 0xD8);
    Write(models + "/bmp-8-ext.tjm", tjm::WriteTjm(m));
    m = SampleModel(false);
    // A 4 x 4 picture with 128 in every channel is encoded as JPEG into the face of the third
    // model.
    std::vector<uint8_t> rgb(4 * 4 * 3, 128);
    if (!platform::image::EncodePicture(rgb.data(), 4, 4, "RGB", platform::image::PictureFormat::Jpeg, m.face.jpeg,
                                        nullptr, 50))
        return 1;
    Write(models + "/jpeg.tjm", tjm::WriteTjm(m));

    using album::testing::ScriptBytes;
    using album::testing::ScriptSpec;
    ScriptSpec s;
    Write(scripts + "/px0-pcm.tps", ScriptBytes(s));
    // Each later spec changes the one before it: "px0" without the PCM flag, keys or nodes, then
    // "ps3" with codec 2, then "ps2", which ScriptBytes writes without a voice.
    s.pcmFlag = 0, s.keys = 0, s.nodes = 0;
    Write(scripts + "/px0.tps", ScriptBytes(s));
    s.tag = "ps3", s.codec = 2;
    Write(scripts + "/ps3.tps", ScriptBytes(s));
    s.tag = "ps2";
    Write(scripts + "/ps2.tps", ScriptBytes(s));
    return 0;
}
