#pragma once
#include <cstdint>
#include <vector>

#include "lipsync/audio/TDigitalAudio.h"
#include "lipsync/frontend/FrameArray.h"
#include "lipsync/util/Arrays.h"

namespace lipsync {

// Front-end settings for a sample rate (16000 Hz, or the 8000 Hz column for any other).
struct FrontEndSettings {
    int32_t step;
    int32_t window;
    float maxFrequency;
    int32_t bins;
    int32_t binsAnalysed;
    int32_t minPitchLag;
    int32_t lags;
    int32_t order;
};
FrontEndSettings FrontEndSettingsFor(uint32_t rate);
// The warping coefficient for bins analysed of bins at rate (0.5666177 at 16 kHz,
// 0.3709043 at 8 kHz).
float WarpingAlpha(int32_t binsAnalysed, uint32_t rate, int32_t bins);

// The acoustic front end: 13 values (log energy, cepstra c1..c12 of a warped, pitch-smoothed
// spectrum) for every 16 ms frame.
class TFrontEnd {
public:
    // Writes records 1..N (record k holds frame k-1; flags 0, the last 128). Returns 0.
    int32_t Run(const TDigitalAudio& audio, FeatureArray& features);

    // One frame of window-length samples; out gets the held features of the previous frame
    // (flag 0), or flag 255 for the first frame. Exposed for tests.
    void SetUp(uint32_t rate);
    void Frame(const float* window, FeatureRecord& out);
    void Finish(FeatureRecord& out);
    int32_t LastPitchLag() const { return lastLag_; }
    void Release();

private:
    FrontEndSettings settings_{};
    std::vector<float> hann_, work_, power_, smoothing_, compressed_;
    float autocorr_[13] = {}, reflection_[12] = {}, lpc_[12] = {}, cepstrum_[12] = {};
    float held_[kFeatureCount] = {};
    bool haveHeld_ = false;
    SArray2d<float> map_;
    int32_t lastLag_ = 0;
};

// Scales each of the 13 values to zero mean and unit deviation over the frames that are not
// digital silence; sets the flags again (the last 128). 4 for an empty array, else 0.
class TFeatureNormaliser {
public:
    static int32_t Normalise(FeatureArray& features);
};

}  // namespace lipsync
