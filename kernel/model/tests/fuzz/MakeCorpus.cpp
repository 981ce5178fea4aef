// Writes the seed models of the reader fuzzer: one per block variant, small textures.
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/model/TjmWriter.h"
#include "kernel/model/tests/TjmTestModels.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tjm_corpus_maker FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    using tjm::testing::SampleModel;
    auto write = [&](const char* name, const tjm::TjmModel& m) {
        if (!tjm::WriteTjmFile(dir + "/" + name, m)) {
            std::fprintf(stderr, "tjm_corpus_maker: cannot write %s/%s\n", dir.c_str(), name);
            std::exit(1);
        }
    };
    tjm::TjmModel m = SampleModel();
    write("bmp-plain.tjm", m);
    m.hasExtension = true, m.mouthVariant = 1;
    write("bmp-ext.tjm", m);
    m.mouthTag = true, m.mouthJpeg.assign(16, 0xD8);
    write("bmp-ext-mouth.tjm", m);
    m = SampleModel(false);
    write("jpeg-plain.tjm", m);
    m.hasExtension = m.mouthTag = true, m.mouthJpeg.assign(8, 0xFF);
    write("jpeg-ext-mouth.tjm", m);
    m = SampleModel();
    m.face = tjm::testing::BmpTexture(3, 2, 8, 4);
    write("bmp-8bit-face.tjm", m);
    return 0;
}
