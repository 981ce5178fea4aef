#pragma once
#include <map>
#include <string>

#include "tools/lipsync-corpus/Utterance.h"

struct cst_voice_struct;

namespace corpus {

// flite's US English voices through its C API. Phone labels come from the utterance's
// "Segment" relation (each segment's "end"), word labels from the "Word" relation and the
// segments below it. Not thread-safe (flite keeps global state); one per process.
class FliteSynth {
public:
    FliteSynth();
    static const char* const kVoices[];  // kal16, kal, awb, rms, slt

    // Speaks `text`; durationStretch > 1 speaks slower. False with a reason for an unknown
    // voice, a failed synthesis or a segment name outside the engine's phone set.
    bool Speak(const std::string& voice, const std::string& text, double durationStretch, Utterance& out,
               std::string* error);

private:
    cst_voice_struct* voiceFor(const std::string& name);
    std::map<std::string, cst_voice_struct*> voices_;
};

}  // namespace corpus
