#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/model/TjmModel.h"

namespace tjm {

// The bytes of a model file, the reader in reverse. The texture kind follows the header
// (BMP blocks for "Bmp", JPEG bytes otherwise); the extension is written when
// hasExtension is set, the mouth texture when mouthTag is set.
std::vector<uint8_t> WriteTjm(const TjmModel& model);
// Writes the file atomically (a temporary file renamed over the target).
bool WriteTjmFile(const std::string& path, const TjmModel& model, std::string* error = nullptr);

}  // namespace tjm
