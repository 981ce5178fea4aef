/*
 * Carries the key track's requests to a linked wave-form view. The repaint redraws a live window
 * at once and does nothing for a null or destroyed handle.
 */
#include "voxbench/views/KeyTrackWaveLink.h"

#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace voxbench {

using namespace platform::win;

int64_t WaveLinkSampleCount(HWND waveForm) {
    (void)waveForm;
    return 0;
}

void WaveLinkSetSelection(HWND waveForm, int64_t anchor, int64_t cursor) {
    (void)waveForm, (void)anchor, (void)cursor;
}

void WaveLinkRepaint(HWND waveForm) {
    if (!waveForm || !IsWindow(waveForm)) return;
    InvalidateRect(waveForm, nullptr, FALSE);
    UpdateWindow(waveForm);
}

}  // namespace voxbench
