#pragma once
// Which cell of the face strip a child shows in each look. With n frames and face set s,
// a set spans k = n + 2 cells: normal, hover, then the disabled cell after the frames.

namespace panel {

inline int CellsPerSet(int frames) { return frames + 2; }
// -1: no cell, the background shows through.
inline int NormalCell(int frames, int set) { return set > 0 ? set * CellsPerSet(frames) - 1 : -1; }
inline int HoverCell(int frames, int set) { return set > 0 ? set * CellsPerSet(frames) : 0; }
inline int DisabledCell(int frames, int set) { return set > 0 ? frames + set * CellsPerSet(frames) : frames; }
inline int StaticCell(int frames, int set) { return set > 0 ? set * CellsPerSet(frames) - 1 : 0; }

}  // namespace panel
