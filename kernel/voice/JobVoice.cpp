/*
 * Frees a job's voice and works out its duration from whole samples; the byte offset of a time
 * comes from the bridge's MsToBytes.
 */
#include "kernel/voice/JobVoice.h"

#include "lipsync/bridge/KeyMerge.h"

namespace kernel {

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
    // For example, 16001 bytes of 16-bit audio at 8000 Hz are 8000 whole samples, which gives 1000
    // ms.
    durationMs = double(pcm.size() / bytesPerSample) * 1000.0 / double(format.nSamplesPerSec);
}

uint32_t JobVoice::MsToBytes(double ms) const { return lipsync::bridge::MsToBytes(pcm.size(), durationMs, ms); }

}  // namespace kernel
