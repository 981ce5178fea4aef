#pragma once
// AMR-NB files ("#!AMR\n" and one storage frame per 20 ms) from 8000 Hz 16-bit mono PCM.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kernel {

// Mode 0..7: 4.75, 5.15, 5.9, 6.7, 7.4, 7.95, 10.2, 12.2 kbit/s. The last frame is padded
// with silence. Empty on a wrong mode or an encoder failure; `step` (frames done, total)
// answering false stops the encoding (empty too).
std::vector<uint8_t> EncodeAmr(std::span<const int16_t> samples, int mode,
                               const std::function<bool(int64_t, int64_t)>& step = {});

}  // namespace kernel
