// cntgen TEXT OUT.cnt: compiles the text form of a panel content file (see ContentText.h).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "panel/content/ContentError.h"
#include "panel/content/ContentFile.h"
#include "platform/io/FileIO.h"
#include "tools/cntgen/ContentText.h"

// Reads the text, at most 2^24 bytes, then parses it and encodes the image. It parses the encoded
// bytes again, so content the panel would refuse is reported and OUT is not written. Exits with 0
// on success or help, 2 for wrong arguments and 1 for any other failure.
int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(
            "usage: cntgen TEXT OUT.cnt\n"
            "Compiles the text form that cntdump prints into a panel content file (the header\n"
            "checksum is computed). The result must be a content the panel can load.\n");
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "cntgen: expected TEXT OUT.cnt (see --help)\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!platform::io::ReadFileBytes(argv[1], bytes, &error, uint64_t(1) << 24)) {
        std::fprintf(stderr, "cntgen: %s\n", error.c_str());
        return 1;
    }
    panel::ContentFileImage image;
    if (!cnttext::ParseContent(std::string(bytes.begin(), bytes.end()), image, &error)) {
        std::fprintf(stderr, "cntgen: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::vector<uint8_t> out = panel::EncodeContentFile(image);
    panel::ContentFile check;
    std::string why;
    // A non-zero code means the encoded bytes would not load. why is reported, or
    // ContentErrorText(code) when why is empty.
    if (int code = panel::ParseContentFile(out, check, &why)) {
        std::fprintf(stderr, "cntgen: %s: the content would not load: %s\n", argv[1],
                     why.empty() ? panel::ContentErrorText(code) : why.c_str());
        return 1;
    }
    // The file is written only after that check, through an atomic write.
    if (!platform::io::WriteFileAtomically(argv[2], out, &error)) {
        std::fprintf(stderr, "cntgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
