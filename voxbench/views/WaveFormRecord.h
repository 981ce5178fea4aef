#pragma once
// The wave-form view's record (kept in its window data); the editor window reads it from
// message 0x401 and the tests draw from it without a window.
#include <cstdint>
#include <memory>

#include "platform/win/WinTypes.h"
#include "voxbench/views/BackBuffer.h"
#include "voxbench/views/ViewPicture.h"

namespace voxbench::views {

// The wave colour the editor gives its wave form (red 0x53, green 0xA0, blue 0xEA).
inline constexpr platform::win::COLORREF kEditorWaveColour = 0xEAA053;

struct WaveFormRecord {
    int32_t viewStart = 0;   // first visible sample
    int32_t viewLength = 0;  // visible samples
    int32_t bitsPerSample = 16;
    platform::win::COLORREF colour = kEditorWaveColour;
    int32_t anchor = 0, cursor = 0;  // fixed and moving end of the selection
    int32_t playPosition = -1;       // negative: hidden
    int32_t lastPlayDrawn = -1;
    ViewPicture picture;  // kept while playing: only the play cursor is redrawn then
    int32_t dirty = 1;
    int32_t playing = 0;
    const uint8_t* samples = nullptr;  // the editor's block, not owned
    uint32_t byteSize = 0;
    BackBuffer back;
    platform::win::HWND keyTrack = nullptr;
    ViewPalette palette;
    int32_t enabled = 1;  // the mouse is ignored while 0

    int32_t sampleCount() const {
        const int bytes = bitsPerSample > 8 ? 2 : 1;
        return samples ? int32_t(byteSize / uint32_t(bytes)) : 0;
    }
};

}  // namespace voxbench::views
