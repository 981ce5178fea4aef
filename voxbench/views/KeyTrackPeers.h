#pragma once
// What the key track's selection and level changes reach beyond the track: the parent
// (0x403 reports), the linked wave-form view (the selection in samples) and the screen.
#include <cstdint>

namespace voxbench::views {

class KeyTrackPeers {
public:
    virtual ~KeyTrackPeers() = default;
    // 0x403 with `code` to the parent (sent).
    virtual void Report(int code) = 0;
    // The linked wave form's sample count; 0 when none is linked or it holds no samples.
    virtual int64_t WaveSampleCount() const = 0;
    // The wave form's anchor and cursor become these samples.
    virtual void MirrorToWaveForm(int64_t anchor, int64_t cursor) = 0;
    // The wave form snaps its anchor and cursor to expression boundaries and mirrors them
    // back into the track: its selection times and, for an end that did not snap, the
    // range-selected flag.
    virtual void ResnapWaveForm() = 0;
    // Repaint the track and the wave form.
    virtual void Repaint() = 0;
};

}  // namespace voxbench::views
