#pragma once
#include <string>
#include <vector>

namespace lipsync::training {

// One timed label: a phone or a word, times in seconds.
struct TimedLabel {
    double start = 0.0;
    double end = 0.0;
    std::string label;
};

// How a label file stores its times.
enum class LabelFormat {
    Detect,     // TextGrid by its header, else HTK when every time is an integer, else seconds
    Seconds,    // "start<TAB>end<TAB>label", times in seconds (tabs or spaces)
    Htk,        // "start end label", times in units of 100 ns
    TextGrid,   // Praat TextGrid (long or short text form); the first interval tier
};

// Parses label text. False with a message naming the line when the text is malformed
// (too few fields, a time that is not a number, an end before its start).
bool ParseLabels(const std::string& text, LabelFormat format, std::vector<TimedLabel>& out, std::string* error);
bool ReadLabelFile(const std::string& path, LabelFormat format, std::vector<TimedLabel>& out, std::string* error);

// The label covering time t (seconds): the last label whose start is at or before t and whose
// end is after t; nullptr when none does.
const TimedLabel* LabelAt(const std::vector<TimedLabel>& labels, double t);

}  // namespace lipsync::training
