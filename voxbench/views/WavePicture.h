#pragma once
// Drawing the wave form into its 8-bit picture, without a window: the samples in index 1
// (lines or column minimum and maximum), the selection in bit 128 and the play cursor in
// bit 64, over the palette that gives every combination its colour.
#include <cstdint>

#include "voxbench/views/ViewPicture.h"
#include "voxbench/views/WaveFormRecord.h"

namespace voxbench::views {

// Smallest picture that shows samples; anything smaller gets the dark fill.
inline constexpr int kWaveMinWidth = 5;
inline constexpr int kWaveMinHeight = 9;

// The columns a play-cursor move touched (at most two; -1 when none).
struct WaveColumns {
    int first = -1, second = -1;
};

void BuildWavePalette(ViewPalette& palette, platform::win::COLORREF waveColour);

// The samples of the visible range in index 1 (pixels set, nothing cleared).
void DrawWaveSamples(ViewPicture& picture, const WaveFormRecord& record);
// The selection: a dashed cursor line, or the selected columns, in bit 128.
void DrawWaveSelection(ViewPicture& picture, const WaveFormRecord& record);
// Moves the play cursor: bit 64 cleared at the last drawn column and set at the play
// position's; remembers what it drew. `touched` gets the two columns.
void DrawPlayCursor(ViewPicture& picture, WaveFormRecord& record, WaveColumns* touched = nullptr);

// The column of a sample (may lie outside 0 .. width - 1).
int64_t WaveColumn(const WaveFormRecord& record, int64_t sample, int width);

enum class WaveRender { DarkFill, Drawn, CursorMoved, Unchanged };
// Brings record.picture up to date for a client of width x height. Too small or without
// samples: DarkFill. A dirty record is redrawn whole (Drawn); a playing one that is not
// dirty only moves its play cursor (CursorMoved: `touched` names the columns); otherwise
// nothing changes (Unchanged). Clears the dirty flag.
WaveRender RenderWaveForm(WaveFormRecord& record, int width, int height, WaveColumns* touched = nullptr);

}  // namespace voxbench::views
