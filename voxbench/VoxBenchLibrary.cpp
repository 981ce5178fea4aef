// The VoxBench library: the editor core linked whole, with the exported classes of
// WaveEditor.h, WaveNotify.h and WaveRecordHook.h as its only interface.
#include "voxbench/WaveEditor.h"
