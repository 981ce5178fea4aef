#pragma once
// Samples of the wave form against times of the key track: conversion both ways and the
// snapping of selection ends to expression boundaries.
#include <cstdint>

#include "voxbench/views/KeyTrackLink.h"

namespace voxbench::views {

// s x total / count in ms (0 without samples).
double WaveSampleToTime(int64_t sample, double totalTime, int64_t sampleCount);
// The nearest sample of a time (0 without a total time).
int64_t WaveTimeToSample(double time, double totalTime, int64_t sampleCount);

// Four key-track pixels in ms, at least 1 ms.
double SnapTolerance(const KeyTrackSnapState& track);

// The sample of the nearest key with the expression-boundary flag within the tolerance of
// the sample's time, or the sample itself; `snapped` tells which.
int64_t SnapToBoundary(const KeyTrackSnapState& track, int64_t sample, int64_t sampleCount, bool* snapped);

}  // namespace voxbench::views
