#pragma once
// Walks the header of a model file: the header record, the four vertex blocks (skipped),
// the face and eyeball pictures and the optional extension. Every count and size is checked
// against the bytes left and the model reader's limits before it is used.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "album/data/ByteSource.h"
#include "album/data/ModelInfo.h"

namespace album {

// The face picture as stored: a JPEG file's bytes, or a BMP's 40-byte information header
// values and its pixel block (8 bits: 1024-byte palette, then rows; rows R = width rounded
// up to a multiple of 4 pixels wide).
struct FacePicture {
    bool jpeg = false;
    std::vector<uint8_t> jpegBytes;
    int32_t width = 0, height = 0;  // as stated in the BMP header
    int bitCount = 0;               // 8 or 24
    std::vector<uint8_t> block;     // BMP pixel block
};

// Reads the header up to the face picture and fills the picture format and speech numbers.
// With `face` the face picture is read too. False (with a reason) for anything that is
// not a model of the face scene or is cut short.
bool ReadModelHeader(const ByteSource& source, ModelInfo& info, FacePicture* face, std::string* error = nullptr);
// The whole walk: the header, both pictures (skipped), then the optional extension's mouth
// values. False for anything the model reader would refuse.
bool ReadModelInfo(const ByteSource& source, ModelInfo& info, std::string* error = nullptr);

}  // namespace album
