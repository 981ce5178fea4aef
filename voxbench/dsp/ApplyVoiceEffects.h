#pragma once
#include <cstddef>
#include <string>

#include "voxbench/dsp/VoiceEffectParams.h"
#include "voxbench/dsp/VoiceSampleBuffer.h"

namespace voxdsp {

// Runs the effects of params over the bytes [startByte, endByte) of the buffer and mixes the
// result back in place (a whole edit: process, fit, peak match, mix back). Returns false with a
// one-line reason in *error (the samples untouched) for a format the effects do not take, a
// range outside the buffer or off a frame boundary, or stages that could not be made. An empty
// range, or one with no effects, leaves the samples as they are and returns true.
bool ApplyVoiceEffects(const VoiceSampleBuffer& buffer, size_t startByte, size_t endByte,
                       const VOICEEFFECTPARAMS& params, uint32_t stageCount, std::string* error);

}  // namespace voxdsp
