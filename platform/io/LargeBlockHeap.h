#pragma once

namespace platform::io {

// Sets the process's heap up for a program that handles large blocks (skin files, decoded
// bitmaps, window pictures, a voice read whole): they come from the heap and stay in it when
// freed, so later blocks reuse pages already mapped, and the heap's first tens of megabytes
// are given huge pages where the system allows them. Each fresh 4 KB page costs a fault when
// first written, and those faults were the larger part of a window's time to its first
// picture and of a voice's decoding. Call once, first thing in main.
void PrepareHeapForLargeBlocks();

}  // namespace platform::io
