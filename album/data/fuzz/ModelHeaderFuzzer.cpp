// Feeds arbitrary bytes to the model header walk and the model thumbnail; whatever they
// hold, the answers stay in their ranges and a thumbnail fits its box.
#include <cstddef>
#include <cstdint>

#include "album/data/ModelHeaderReader.h"
#include "album/data/ThumbnailExtractor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const album::MemorySource source({data, size});
    album::ModelInfo info;
    std::string error;
    const bool ok = album::ReadModelInfo(source, info, &error);
    if (!ok && error.empty()) __builtin_trap();
    if (ok && (info.mouthStyle < 0 || info.mouthStyle > 255)) __builtin_trap();
    const auto thumb = album::CThumbnailExtractor(16).ModelThumbnail(source);
    if (thumb) {
        if (!ok) __builtin_trap();
        if (thumb->width < 1 || thumb->height < 1 || thumb->width > 16 || thumb->height > 16) __builtin_trap();
        if (thumb->bits.size() != size_t(thumb->Stride()) * size_t(thumb->height)) __builtin_trap();
    }
    return 0;
}
