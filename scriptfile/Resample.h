#pragma once
// Averages PCM (8 or 16 bits, mono or stereo, at least 8000 Hz) down to 8000 Hz 16-bit
// mono, the input of the CELP codec.
#include "platform/wave/WaveFormat.h"

// With out null: the bytes out must hold. Otherwise fills out and returns the bytes of
// the result (sample 0 is 0, sample k + 1 the mean of slot k). 0 for a source below
// 8000 Hz, a format other than 8/16-bit mono/stereo PCM, or less than one value.
int ResampleTo8kMono(const WAVEFORMATEX* format, const char* data, unsigned bytes, short* out);
