#pragma once
#include <span>

#include "lipsync/audio/VoiceGate.h"
#include "lipsync/segments/PhonemeSegmentList.h"

namespace lipsync {

// Gives silence ("sil") wherever the recording holds no voice, whatever the recogniser heard
// there: every part of a segment inside a quiet span becomes silence, silences that meet
// become one, and a piece left shorter than kMinSegmentMs joins the segment before it (the
// first one, the segment after it). The segments keep their times otherwise; the list keeps
// its aligned mark. Spans in time order.
void SilenceQuietSpans(std::span<const QuietSpan> spans, PhonemeSegmentList& segments);

}  // namespace lipsync
