#pragma once
// What the album reads from a model file's header.
#include <cstddef>
#include <cstdint>

namespace album {

struct ModelInfo {
    enum PictureFormat { Bmp = 0, Jpeg = 1 };
    int pictureFormat = Bmp;
    bool mouthTexture = false;
    int mouthStyle = 0;  // the low byte of the extension's mouth number
    int32_t volume = 0, pitch = 0, speed = 0;  // the text-to-speech numbers
};

}  // namespace album
