// The voice effects of an edit record over a time range of the samples: the record's effect
// bits and percents become the effect chain's settings, which run over the range's bytes and
// are mixed back in place. The caller makes the undo snapshot.
#include <algorithm>

#include "platform/win/WinStyles.h"
#include "voxbench/WaveEditor.h"
#include "voxbench/dsp/ApplyVoiceEffects.h"
#include "voxbench/dsp/VoiceEffectPercents.h"

void CWaveEditor::EditVoice(int startMs, int endMs, YKEDITINFO* info) {
    if (!info || !HasWave() || !haveFormat_) return;
    // A host's value outside 0 to 100 counts as the nearer end.
    int32_t percents[4];
    for (int k = 0; k < 4; ++k) percents[k] = std::clamp<int32_t>(info->effectValue[k], 0, 100);
    uint32_t stageCount = 0;
    const voxdsp::VOICEEFFECTPARAMS params =
        voxdsp::VoiceEffectParamsFromPercents(info->effectBits, percents, &stageCount);
    if (stageCount == 0) return;

    const uint32_t b0 = std::min(TimeToByte(startMs), sampleBytes_), b1 = std::min(TimeToByte(endMs), sampleBytes_);
    if (b1 <= b0) return;
    const voxdsp::VoiceSampleBuffer buffer{samples_.data(), sampleBytes_, format_.nSamplesPerSec,
                                           format_.wBitsPerSample, format_.nChannels};
    if (!voxdsp::ApplyVoiceEffects(buffer, b0, b1, params, stageCount, nullptr))
        Message(61, platform::win::MB_ICONERROR);
}
