#pragma once

// The one diagnostic routine of the renderer and the shape library: formats its arguments
// into 256 characters (the text is cut at 255) and writes "RK:", the text and a line feed
// to the diagnostics sink.
void rkDebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
