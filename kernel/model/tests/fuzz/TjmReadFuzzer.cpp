// Feeds arbitrary bytes to the model reader.
#include <cstddef>
#include <cstdint>

#include "kernel/model/TjmReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tjm::TjmModel model;
    tjm::ReadTjm(std::span<const uint8_t>(data, size), model);
    return 0;
}
