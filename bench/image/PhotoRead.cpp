// photo-read PHOTO OUT.ppm [SIDE] [--whole]: a photo read at the size a model keeps (at most
// SIDE pixels a side, 1024 unless given) as `tjmtool make` reads it, written as a binary PPM;
// with --whole, decoded whole and scaled by the image library instead (the way every PNG was
// read before), for the side-by-side script and for comparing the pictures.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/image/ReducedJpeg.h"
#include "platform/io/FileIO.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: photo-read PHOTO OUT.ppm [SIDE] [--whole]\n");
        return 2;
    }
    const bool whole = std::strcmp(argv[argc - 1], "--whole") == 0;
    const int side = argc - whole > 3 ? std::atoi(argv[3]) : 1024;
    if (side <= 0) return std::fprintf(stderr, "photo-read: bad side %s\n", argv[3]), 2;
    const auto size = [side](int width, int height) { return platform::image::SizeWithin(width, height, side); };
    platform::image::Picture picture;
    std::string error;
    if (whole) {
        std::vector<uint8_t> bytes;
        const auto format = platform::image::FormatFromName(argv[1]);
        if (!format || !platform::io::ReadFileBytes(argv[1], bytes, &error) ||
            !platform::image::DecodePicture(bytes, *format, "RGB", picture, &error, argv[1], size))
            return std::fprintf(stderr, "photo-read: %s\n", error.c_str()), 1;
    } else {
        platform::image::ReducedJpeg read;
        if (!platform::image::ReadPictureFileAtSize(argv[1], size, read, &error))
            return std::fprintf(stderr, "photo-read: %s\n", error.c_str()), 1;
        picture = std::move(read.picture);
        for (size_t i = 0; i + 2 < picture.pixels.size(); i += 3) std::swap(picture.pixels[i], picture.pixels[i + 2]);
    }
    std::string ppm = "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
    ppm.append(picture.pixels.begin(), picture.pixels.end());
    if (!platform::io::WriteFileAtomically(argv[2], std::vector<uint8_t>(ppm.begin(), ppm.end()), &error))
        return std::fprintf(stderr, "photo-read: %s\n", error.c_str()), 1;
    return 0;
}
