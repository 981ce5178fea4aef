#pragma once
// Frame analysis steps of the encoder: linear prediction and the scalar quantisers.
#include "scriptfile/celp/CelpConstants.h"

namespace celp {

// 0.54 - 0.46 cos(2 pi n / 239), n = 0..239.
void MakeHammingWindow(float* window);

// Hamming-windowed autocorrelation of one frame, Levinson-Durbin to a[0..10] (a[0] = 1)
// and bandwidth expansion with the powers expansion[i]. A frame without energy gives
// the flat predictor 1, 0, ..., 0.
void LinearPredictor(const float* frame, const float* window, const float* expansion, float* a);

// Nearest of n ascending levels; on a tie the lower level wins.
int NearestLevel(const float* levels, int n, float value);

// Quantises a set of pairs (cycles per sample) to one level per row, with the spacing
// rule that keeps neighbouring quantised pairs more than 39 Hz apart where it can.
void QuantiseLsp(const float* lsp, int* levels);

}  // namespace celp
