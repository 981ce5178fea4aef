// lipsync-eval: measures the lip-sync engine against reference labels.
//   lipsync-eval --data DIR CORPUS [--split NAME] [--limit N]
//   lipsync-eval --data DIR WAV LABELS [--words WORDS] [--text TEXT] [--format F]
// For every sound file: the phone loop (no text) through the engine's public analysis
// path gives frame accuracy, viseme frame accuracy, phone error rate, boundary precision
// and recall within 32 ms and the RMS error of the mouth-target curves at 30 frames per
// second, rest-versus-silence agreement, the reference lip closures (p, b, m) the loop closes
// too, stretches of 100 ms or more of voiced reference speech it calls silence, and the mouth
// height it gives against the reference's (mean difference and correlation); the transcript
// road (text from --text or from the words file) gives the phone boundary errors within 20 and
// 40 ms and the word boundaries within 20 and 50 ms.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lipsync/PhonemeTable.h"
#include "lipsync/TrackManager.h"
#include "lipsync/api/Murmex.h"
#include "lipsync/mapping/MappingReader.h"
#include "platform/io/TempDir.h"
#include "lipsync/training/Corpus.h"
#include "lipsync/training/EngineAnalysis.h"
#include "lipsync/training/Features.h"
#include "lipsync/training/LabelFiles.h"
#include "lipsync/training/Scoring.h"
#include "platform/io/DataRootOption.h"

namespace {

using namespace lipsync::training;

// Written to stdout for --help, and to stderr with exit 2 for any invalid command line.
void usage(FILE* out) {
    std::fputs(
        "usage: lipsync-eval --data DIR CORPUS [--split NAME] [--limit N] [--rate 8000]\n"
        "       lipsync-eval --data DIR WAV LABELS [--words WORDS] [--text TEXT] [--format F]\n"
        "  CORPUS  a folder with items.tsv and, per item, ID.wav, ID.lab (phones) and ID.words;\n"
        "          the figures are given per voice and for the whole split (default \"test\");\n"
        "          --rate 8000 analyses an 8000 Hz copy of every item of 16000 Hz and above\n"
        "  LABELS  reference phones: tab-separated seconds, HTK (100 ns units) or a Praat TextGrid\n"
        "          (F: detect, seconds, htk, textgrid; default detect)\n",
        out);
}

// Sums of raw counts for one file, one voice or the whole split. Ratios are formed only in print,
// so a total over many files weighs each frame, phone or boundary equally instead of averaging
// per-file percentages.
struct Totals {
    FrameCounts frames;
    PhoneErrors phones;
    BoundaryCounts boundaries;
    AlignmentErrors alignment;
    WordCounts words, words20;
    ClosureCounts closures;
    SilencedSpeech silenced;
    CurveAgreement height;
    // Sums of squared differences per target (width, height, tension); print divides them by
    // curveSamples and takes the root for the RMS.
    double curveSquares[3] = {};
    int64_t curveSamples = 0;
    // files counts every evaluated file, failed ones included; failures counts only files whose
    // phone-loop analysis failed.
    int64_t files = 0, failures = 0;
    double seconds = 0;

    // Each counter is added field by field, and height through its own Add. A field added to
    // Totals but left out here stays zero in the voice and split totals.
    void Add(const Totals& o) {
        frames.frames += o.frames.frames, frames.phoneCorrect += o.frames.phoneCorrect;
        frames.visemeCorrect += o.frames.visemeCorrect, frames.restCorrect += o.frames.restCorrect;
        closures.closures += o.closures.closures, closures.closed += o.closures.closed;
        silenced.stretches += o.silenced.stretches, silenced.frames += o.silenced.frames;
        height.Add(o.height);
        words20.words += o.words20.words, words20.matched += o.words20.matched, words20.within += o.words20.within;
        phones.referencePhones += o.phones.referencePhones, phones.errors += o.phones.errors;
        boundaries.reference += o.boundaries.reference, boundaries.hypothesis += o.boundaries.hypothesis;
        boundaries.matched += o.boundaries.matched;
        alignment.boundaries += o.alignment.boundaries, alignment.within20 += o.alignment.within20;
        alignment.within40 += o.alignment.within40;
        words.words += o.words.words, words.matched += o.words.matched, words.within += o.words.within;
        for (int k = 0; k < 3; ++k) curveSquares[k] += o.curveSquares[k];
        curveSamples += o.curveSamples;
        files += o.files, failures += o.failures, seconds += o.seconds;
    }
};

// Percentage of a over b, or NaN when b is zero so an empty category prints as nan; e.g. 45 of 60
// frames gives 75.0.
double pct(int64_t a, int64_t b) { return b > 0 ? 100.0 * double(a) / double(b) : NAN; }

// One line of figures under name. rest is printed as a fraction, not a percentage.
// Voiced-as-silence seconds are the frame count times 0.016, the 16 ms frame length.
void print(const std::string& name, const Totals& t) {
    std::printf(
        "%-28s files %4lld  %6.1f s  frame %5.1f%%  viseme %5.1f%%  rest %.3f  PER %5.1f%%  bound P %5.1f%% R %5.1f%%  "
        "closed p/b/m %5.1f%% (%lld)  voiced-as-silence %lld (%.2f s)  height diff %.3f corr %.3f  "
        "FA<=20ms %5.1f%% <=40ms %5.1f%%  words<=20ms %5.1f%% <=50ms %5.1f%% (matched %5.1f%%)  RMS w %.3f h %.3f t %.3f%s\n",
        name.c_str(), static_cast<long long>(t.files), t.seconds, pct(t.frames.phoneCorrect, t.frames.frames),
        pct(t.frames.visemeCorrect, t.frames.frames),
        t.frames.frames ? double(t.frames.restCorrect) / double(t.frames.frames) : NAN,
        pct(t.phones.errors, t.phones.referencePhones),
        pct(t.boundaries.matched, t.boundaries.hypothesis), pct(t.boundaries.matched, t.boundaries.reference),
        pct(t.closures.closed, t.closures.closures), static_cast<long long>(t.closures.closures),
        static_cast<long long>(t.silenced.stretches), 0.016 * double(t.silenced.frames), t.height.MeanDifference(),
        t.height.Correlation(), pct(t.alignment.within20, t.alignment.boundaries),
        pct(t.alignment.within40, t.alignment.boundaries), pct(t.words20.within, t.words20.words),
        pct(t.words.within, t.words.words), pct(t.words.matched, t.words.words),
        t.curveSamples ? std::sqrt(t.curveSquares[0] / double(t.curveSamples)) : NAN,
        t.curveSamples ? std::sqrt(t.curveSquares[1] / double(t.curveSamples)) : NAN,
        t.curveSamples ? std::sqrt(t.curveSquares[2] / double(t.curveSamples)) : NAN,
        t.failures ? (" FAILED " + std::to_string(t.failures)).c_str() : "");
}

// Phonemes of one analysis (phone loop without text, the transcript road with it).
bool analyse(const std::string& wav, const std::string* text, std::vector<TimedLabel>& phones,
             std::vector<TimedLabel>* words) {
    // A nonzero code from AnalyseWithEngine is an engine error; it is reported with the file name,
    // and the caller decides what the failure means for the scores.
    EngineAnalysis analysis;
    if (const int32_t code = AnalyseWithEngine(wav, text, analysis)) {
        std::fprintf(stderr, "lipsync-eval: %s: %s\n", wav.c_str(), EngineErrorText(code).c_str());
        return false;
    }
    // Phones are moved out, and words only when the caller passed somewhere to put them.
    phones = std::move(analysis.phones);
    if (words) *words = std::move(analysis.words);
    return true;
}

// The mouth-target curves of a phone list laid on the 16 ms frame grid.
bool curves(const std::vector<TimedLabel>& phones, double seconds, const std::string& mappingPath,
            std::vector<std::vector<double>>& samples) {
    // A fresh TrackManager per call, so the reference and hypothesis curves never share segments
    // or tracks.
    lipsync::TrackManager manager;
    if (!mappingPath.empty()) {
        std::unique_ptr<lipsync::SpeechTargetMapping> mapping;
        int32_t id = 0;
        // If the mapping cannot be read, no curves are made, and evaluate, which needs both curve
        // sets, skips the RMS and height figures.
        if (lipsync::ReadSpeechTargetMapping(&mapping, &id, mappingPath.c_str(), manager.Mappings()) != 0) return false;
    }
    std::vector<TimedLabel> grid;
    // Each 16 ms frame takes the label found at its centre; e.g. for 0.05 s, frames start at 0,
    // 0.016 and 0.032 (centres 0.008, 0.024, 0.040), and a fourth, centred at 0.056, is not made.
    // Gaps and labels that are not engine phonemes become sil.
    for (int32_t t = 0; 0.016 * t + 0.008 < seconds; ++t) {
        const TimedLabel* l = LabelAt(phones, 0.016 * t + 0.008);
        std::string name = l && lipsync::PhonemeIdOf(l->label) >= 0 ? l->label : "sil";
        grid.push_back({0.016 * t, 0.016 * (t + 1), name});
    }
    // Runs of one name become a single segment, with times rounded to whole milliseconds.
    for (const TimedLabel& l : MergeRepeats(grid)) {
        lipsync::PhonemeSegment segment(l.label.c_str(), static_cast<int32_t>(std::lround(l.start * 1000)),
                                        static_cast<int32_t>(std::lround(l.end * 1000)));
        if (manager.Segments().Append(segment) != 0) return false;
    }
    manager.Segments().SetUnaligned(false);
    if (manager.BuildSpeechTargetTracks() != 0) return false;
    // The mapping's three targets (width, height, tension) are its last three columns.
    samples.assign(3, {});
    // The largest column is taken as tension; with columns up to 7, columns 5, 6 and 7 become
    // targets 0, 1 and 2, and lower columns are skipped.
    int32_t last = 0;
    for (const lipsync::SpeechTargetTrack& track : manager.Tracks()) last = std::max(last, track.column);
    for (const lipsync::SpeechTargetTrack& track : manager.Tracks()) {
        int32_t target = track.column - (last - 2);
        if (target < 0) continue;
        // Curves are sampled 30 times per second at times in milliseconds: k = 1 evaluates at
        // 33.33 ms, and sampling stops before seconds.
        for (int32_t k = 0; k / 30.0 < seconds; ++k)
            samples[static_cast<size_t>(target)].push_back(track.curve.Evaluate(k * 1000.0 / 30.0).value);
    }
    return true;
}

// Scores one file. Phone-loop figures are always scored, and curve figures when both curve sets
// build. Transcript figures are scored only when text is non-empty and its analysis succeeds.
Totals evaluate(const std::string& wav, const std::vector<TimedLabel>& reference, const std::vector<TimedLabel>* refWords,
                const std::string& text, const std::string& mappingPath) {
    Totals t;
    t.files = 1;
    // The clip length is the latest reference end, not the sound file's length.
    for (const TimedLabel& l : reference) t.seconds = std::max(t.seconds, l.end);
    std::vector<TimedLabel> loop, aligned, words;
    // If the phone loop fails, the file counts as one failure and nothing else is scored.
    if (!analyse(wav, nullptr, loop, nullptr)) {
        t.failures = 1;
        return t;
    }
    t.frames = CompareFrames(reference, loop);
    t.phones = ComparePhoneSequences(reference, loop);
    t.boundaries = MatchBoundaries(reference, loop, 0.032);
    t.closures = CompareClosures(reference, loop);
    t.silenced = FindSilencedSpeech(reference, loop);
    std::vector<std::vector<double>> refCurves, hypCurves;
    if (curves(reference, t.seconds, mappingPath, refCurves) && curves(loop, t.seconds, mappingPath, hypCurves)) {
        // Only the overlap of the two width curves is compared; the inner bounds stop the other
        // targets from reading past a shorter curve.
        size_t n = std::min(refCurves[0].size(), hypCurves[0].size());
        for (int k = 0; k < 3; ++k)
            for (size_t i = 0; i < n && i < refCurves[k].size() && i < hypCurves[k].size(); ++i)
                t.curveSquares[k] += (refCurves[k][i] - hypCurves[k][i]) * (refCurves[k][i] - hypCurves[k][i]);
        t.curveSamples = static_cast<int64_t>(n);
        // Height agreement uses target 1, the height curve.
        t.height.Add(refCurves[1], hypCurves[1]);
    }
    if (!text.empty() && analyse(wav, &text, aligned, &words)) {
        t.alignment = CompareAlignment(reference, aligned);
        // Word boundaries are scored within 50 ms into words and within 20 ms into words20, and
        // only when reference words were given.
        if (refWords) t.words = CompareWords(*refWords, words, 0.050), t.words20 = CompareWords(*refWords, words, 0.020);
    }
    return t;
}

// Joins reference word labels into transcript text, leaving out empty labels and the silence
// markers; e.g. sil, hello, <SIL>, world gives "hello world".
std::string wordsText(const std::vector<TimedLabel>& words) {
    std::string text;
    for (const TimedLabel& w : words) {
        if (w.label.empty() || w.label == "sil" || w.label == "<SIL>") continue;
        if (!text.empty()) text += ' ';
        text += w.label;
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    // A bad data-root option exits 2 before any other argument is read.
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "lipsync-eval: %s\n", e.c_str()), 2;
    std::string data, split = "test", wordsPath, text, format = "detect";
    bool haveText = false;
    long limit = -1;
    uint32_t rate = 0;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value and advances i past it; gives null when
        // the option is the last argument.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--help") return usage(stdout), 0;
        if (a == "--data" || a == "--split" || a == "--limit" || a == "--words" || a == "--text" || a == "--format" ||
            a == "--rate") {
            if (!(v = value())) return usage(stderr), 2;
            if (a == "--data") data = v;
            if (a == "--split") split = v;
            // strtol takes leading digits only, so a non-numeric limit reads as 0 and then no item
            // is evaluated.
            if (a == "--limit") limit = std::strtol(v, nullptr, 10);
            if (a == "--words") wordsPath = v;
            if (a == "--text") text = v, haveText = true;
            if (a == "--format") format = v;
            // A non-numeric rate reads as 0, the same as leaving --rate out.
            if (a == "--rate") rate = static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
        } else {
            positional.push_back(a);
        }
    }
    const std::map<std::string, LabelFormat> formats = {{"detect", LabelFormat::Detect},
                                                        {"seconds", LabelFormat::Seconds},
                                                        {"htk", LabelFormat::Htk},
                                                        {"textgrid", LabelFormat::TextGrid}};
    // A valid call has --data, one positional argument (a corpus) or two (one file), a known
    // --format, and --rate either absent or 8000.
    if (data.empty() || positional.empty() || positional.size() > 2 || !formats.count(format) ||
        (rate != 0 && rate != 8000))
        return usage(stderr), 2;
    // Library startup failure exits 1 with the engine's error text.
    if (int32_t code = MurmexStartupLibrary(data.c_str())) {
        std::fprintf(stderr, "lipsync-eval: %s: %s\n", data.c_str(), EngineErrorText(code).c_str());
        return 1;
    }
    std::string mapping = data + "/WimboMapping.ini";
    struct stat st{};
    // Without WimboMapping.ini in the data folder, the path is emptied and curves are built
    // without reading a mapping.
    if (::stat(mapping.c_str(), &st) != 0) mapping.clear();
    std::string error;
    Totals all;
    if (positional.size() == 2) {
        std::vector<TimedLabel> reference, words;
        if (!ReadLabelFile(positional[1], formats.at(format), reference, &error) ||
            (!wordsPath.empty() && !ReadLabelFile(wordsPath, formats.at(format), words, &error))) {
            std::fprintf(stderr, "lipsync-eval: %s\n", error.c_str());
            return 1;
        }
        // Without --text, the transcript comes from the words file; with neither, the text is
        // empty and the transcript figures are skipped.
        if (!haveText) text = wordsText(words);
        all = evaluate(positional[0], reference, wordsPath.empty() ? nullptr : &words, text, mapping);
        print(positional[0], all);
    } else {
        const std::string corpus = positional[0];
        std::vector<CorpusItem> items;
        if (!ReadCorpusItems(corpus, items, &error)) {
            std::fprintf(stderr, "lipsync-eval: %s\n", error.c_str());
            return 1;
        }
        std::map<std::string, Totals> byVoice;
        // done counts the split's items taken so far, including ones whose labels then fail to
        // read, so --limit N takes the first N items of the split.
        long done = 0;
        for (const CorpusItem& item : items) {
            if (item.split != split || (limit >= 0 && done >= limit)) continue;
            ++done;
            std::vector<TimedLabel> reference, words;
            const std::string base = corpus + "/" + item.id;
            // Corpus labels are always read with format detection; --format applies only in
            // single-file mode. An item whose labels cannot be read is skipped and not counted as
            // a failure.
            if (!ReadLabelFile(base + ".lab", LabelFormat::Detect, reference, &error) ||
                !ReadLabelFile(base + ".words", LabelFormat::Detect, words, &error)) {
                std::fprintf(stderr, "lipsync-eval: %s\n", error.c_str());
                continue;
            }
            std::string wav = base + ".wav";
            // The temporary folder is made fresh for each item and holds that item's 8 kHz copy
            // while it is analysed.
            platform::io::PrivateTempDir dir;
            // The rate in the report key groups items: 16000 for items at 16000 Hz or above, 8000
            // otherwise, so an 11025 Hz item is listed under 8000 Hz. The file itself is converted
            // only in the branch below.
            uint32_t analysedRate = item.rate >= 16000 ? 16000 : 8000;
            if (rate == 8000 && item.rate >= 16000) {
                if (!dir.Create("lipsync-eval-", {}, &error) ||
                    !WriteEightKilohertzCopy(wav, dir.path() + "/8k.wav", &error)) {
                    std::fprintf(stderr, "lipsync-eval: %s\n", error.c_str());
                    continue;
                }
                wav = dir.path() + "/8k.wav";
                analysedRate = 8000;
            }
            // The transcript comes from the item's own words file.
            Totals t = evaluate(wav, reference, &words, wordsText(words), mapping);
            // Voices by their base name (espeak-ng's "+variant" suffix left off).
            byVoice[item.engine + ":" + item.voice.substr(0, item.voice.find('+')) + " (" +
                    std::to_string(analysedRate) + " Hz)"]
                .Add(t);
            // Each file is added both to its voice's totals and to the split total.
            all.Add(t);
        }
        // The map keeps its keys sorted, so voices print in key order, followed by the split
        // total.
        for (const auto& [voice, t] : byVoice) print(voice, t);
        print("all (" + split + ")", all);
    }
    MurmexShutdownLibrary();
    // Exit 1 if any file's phone-loop analysis failed.
    return all.failures ? 1 : 0;
}
