#include "kernel/voice/JobVoice.h"

#include <new>
#include <stdexcept>

#include "platform/diag/Diagnostics.h"

namespace kernel {

bool KeyTable::EnsureKeys(size_t n) {
    if (keys_.capacity() >= n) return true;
    try {
        keys_.reserve((n + 255) / 256 * 256);
        return true;
    } catch (const std::bad_alloc&) {
        platform::diag::Print("Prepare Visual.....Insufficient memory !\n");
        return false;
    } catch (const std::length_error&) {
        platform::diag::Print("Prepare Visual.....Insufficient memory !\n");
        return false;
    }
}

bool KeyTable::Append(const VisualKey& key) {
    if (!EnsureKeys(keys_.size() + 1)) return false;
    keys_.push_back(key);
    return true;
}

void JobVoice::Free() {
    format = WAVEFORMATEX{};
    pcm.clear();
    pcm.shrink_to_fit();
    nodes.clear();
    nodes.shrink_to_fit();
    durationMs = 0;
}

void JobVoice::RecomputeDuration() {
    const unsigned bytesPerSample = format.wBitsPerSample / 8;
    if (pcm.empty() || !bytesPerSample || !format.nSamplesPerSec) {
        durationMs = 0;
        return;
    }
    durationMs = double(pcm.size() / bytesPerSample) * 1000.0 / double(format.nSamplesPerSec);
}

uint32_t JobVoice::MsToBytes(double ms) const {
    if (pcm.empty() || durationMs <= 0) return 0;
    const double bytes = double(pcm.size()) * ms / durationMs + 0.5;
    if (bytes <= 0) return 0;
    const uint64_t whole = bytes >= double(UINT32_MAX) ? UINT32_MAX : uint64_t(bytes);
    return static_cast<uint32_t>(whole & ~uint64_t(1));
}

}  // namespace kernel
