#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace corpus {

// One labelled stretch of an item: a phone of the engine's set, or a spoken word.
struct TimedLabel {
    double start = 0.0;
    double end = 0.0;
    std::string name;
};

// One row of items.tsv.
struct ItemRow {
    std::string id;
    std::string engine;
    std::string voice;
    uint32_t rate = 0;
    std::string split;
    double seconds = 0.0;
};

inline constexpr const char* kItemsHeader = "id\tengine\tvoice\trate\tsplit\tseconds";

// One recording of a real speaker whose text is known: a row of real-speech.tsv, the list the
// real-speech fetcher writes. The audio path is relative to the list's folder.
struct ManifestRow {
    std::string audio;
    std::string text;
    std::string language;
    std::string speaker;
    std::string licence;
    std::string source;
    uint32_t rate = 0;
    double seconds = 0.0;
};

inline constexpr const char* kManifestHeader = "audio\ttext\tlanguage\tspeaker\tlicence\tsource\trate\tseconds";

// "start\tend\tname" lines. Times are written with six decimals.
// A whole text file; empty when it cannot be read (the parsers then report what is missing).
std::string ReadText(const std::string& path);

std::string FormatLabels(const std::vector<TimedLabel>& labels);
// Parses the lines FormatLabels writes; false with a reason on a malformed line
// (missing fields, unparsable times, end before start).
bool ParseLabels(const std::string& text, std::vector<TimedLabel>& out, std::string* error);

std::string FormatItems(const std::vector<ItemRow>& rows);
// Checks the header and every row (six fields, known split, rate 8000..48000).
bool ParseItems(const std::string& text, std::vector<ItemRow>& out, std::string* error);

std::string FormatManifest(const std::vector<ManifestRow>& rows);
// Checks the header and every row: eight fields, none empty, a relative audio path that does
// not leave the list's folder and is listed once, rate 8000..48000, a positive length.
bool ParseManifest(const std::string& text, std::vector<ManifestRow>& out, std::string* error);

// Phone labels as an item needs them: sorted, clipped to [0, duration], gaps and the two
// ends filled with "sil", neighbouring "sil" runs merged and empty stretches dropped, so
// the labels are contiguous from 0 to duration.
std::vector<TimedLabel> MakeContiguous(const std::vector<TimedLabel>& phones, double duration);

// True when the labels start at 0, end at duration, touch each other and are not empty.
bool IsContiguous(const std::vector<TimedLabel>& labels, double duration, double tolerance = 1e-9);

}  // namespace corpus
