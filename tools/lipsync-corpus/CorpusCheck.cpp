/*
 * Checks a built corpus folder and a real-speech list against the files they name, and measures
 * how synthesized phone labels line up with the audio's energy. CheckManifest and CheckCorpus
 * parse their list with the CorpusFormat parsers, read each wave file, reject any that is not
 * 16-bit mono PCM at the row's rate or whose length is more than 2 ms off the row, then print
 * totals. MeasureTiming speaks random sentences with each voice, turns the audio into 5 ms energy
 * frames every 1 ms, and gathers silence and speech levels plus onset and offset lags around
 * labelled pauses, printing their percentiles. Every check stops at its first fault, printed to
 * stderr through Fail.
 */
#include "tools/lipsync-corpus/CorpusCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/wave/WavFile.h"
#include "tools/lipsync-corpus/EspeakSynth.h"
#include "tools/lipsync-corpus/FliteSynth.h"
#include "tools/lipsync-corpus/ItemMaker.h"
#include "tools/lipsync-corpus/PhoneMap.h"
#include "tools/lipsync-corpus/TextSource.h"

namespace corpus {
namespace {

// Prints the fault and returns false, so a check can end with a single `return Fail(...)`.
bool Fail(const std::string& what) {
    std::fprintf(stderr, "check: %s\n", what.c_str());
    return false;
}

// Energy (dB re full scale) of `window`-second frames every `hop` seconds.
std::vector<double> EnergyDb(const std::vector<float>& x, uint32_t rate, double window, double hop) {
    // Both sizes are at least one sample, so a hop rounding to zero cannot loop forever; at 16000
    // Hz a 0.005 s window gives w = 80 and a 0.001 s hop gives h = 16.
    const size_t w = std::max<size_t>(1, size_t(window * rate)), h = std::max<size_t>(1, size_t(hop * rate));
    std::vector<double> e;
    // Only whole frames are measured: frame k covers samples k*h .. k*h+w-1, and a signal shorter
    // than w gives an empty result.
    for (size_t start = 0; start + w <= x.size(); start += h) {
        double sum = 0;
        for (size_t i = start; i < start + w; ++i) sum += double(x[i]) * x[i];
        // The 1e-12 floor keeps the logarithm finite, so an all-zero frame reads -120 dB.
        e.push_back(10 * std::log10(sum / double(w) + 1e-12));
    }
    return e;
}

// Phones whose start and end show in the energy: vowels, nasals, liquids, glides and the
// strong fricatives (a stop's closure or a weak fricative would move the measured edge).
bool ClearEdge(const std::string& phone) {
    // Any name not in this list, including one the table does not know, counts as having a clear
    // edge.
    static const char* const kStops[] = {"p", "t", "k", "b", "d", "g", "ch", "jh", "hh", "f", "v", "th", "dh", "sil"};
    for (const char* s : kStops)
        if (phone == s) return false;
    return true;
}

// Nearest-rank percentile on a sorted copy, index round(p*(n-1)): with 5 values p = 0.9 gives
// index 4 and p = 0.1 gives index 0. An empty input gives NaN.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5))];
}

}  // namespace

bool CheckManifest(const std::string& path) {
    std::vector<ManifestRow> rows;
    std::string error;
    const std::string text = ReadText(path);
    // ReadText returns an empty string both for an unreadable file and for an empty one, so both
    // are reported the same way.
    if (text.empty()) return Fail(path + ": missing or empty");
    if (!ParseManifest(text, rows, &error)) return Fail(path + ": " + error);
    // Audio paths in the list are relative to the list's own folder; a path without a slash means
    // the current folder.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    struct Total {
        size_t clips = 0;
        double seconds = 0.0;
    };
    std::map<std::string, Total> perSource;
    std::map<std::string, int> speakers;
    for (const ManifestRow& r : rows) {
        platform::wave::WavData wav;
        const std::string audio = folder + "/" + r.audio;
        if (!platform::wave::ReadWavFile(audio, wav, &error)) return Fail(audio + ": " + error);
        if (wav.format.wFormatTag != WAVE_FORMAT_PCM || wav.format.nChannels != 1 || wav.format.wBitsPerSample != 16 ||
            wav.format.nSamplesPerSec != r.rate)
            return Fail(audio + ": not 16-bit mono PCM at " + std::to_string(r.rate) + " Hz");
        // The data is bytes of 16-bit mono samples, so halving gives the sample count: 32000 bytes
        // at 16000 Hz is 1.0 s.
        const double seconds = double(wav.data.size() / 2) / r.rate;
        // The 2 ms tolerance covers the list's lengths being written to three decimals.
        if (std::fabs(seconds - r.seconds) > 0.002) return Fail(audio + ": length differs from the list");
        // The key joins source and language with a tab so that it fills the first two columns of
        // the printed table.
        Total& t = perSource[r.source + "\t" + r.language];
        ++t.clips;
        t.seconds += seconds;
        // Speakers are counted by distinct name across all sources and languages.
        ++speakers[r.speaker];
    }
    std::printf("source\tlanguage\tclips\tminutes\n");
    double total = 0.0;
    for (const auto& [key, t] : perSource) {
        std::printf("%s\t%zu\t%.1f\n", key.c_str(), t.clips, t.seconds / 60);
        total += t.seconds;
    }
    std::printf("all\t-\t%zu\t%.1f\t(%zu speakers)\n", rows.size(), total / 60, speakers.size());
    return true;
}

bool CheckCorpus(const std::string& folder) {
    std::vector<ItemRow> rows;
    std::string error;
    // A missing items.tsv reads as empty text, which ParseItems rejects as lacking its header
    // line.
    if (!ParseItems(ReadText(folder + "/items.tsv"), rows, &error)) return Fail(error);
    std::map<std::string, double> perSplit, perVoice;
    std::map<std::string, double> phoneSeconds;
    for (const ItemRow& r : rows) {
        platform::wave::WavData wav;
        if (!platform::wave::ReadWavFile(folder + "/" + r.id + ".wav", wav, &error)) return Fail(r.id + ": " + error);
        if (wav.format.wFormatTag != WAVE_FORMAT_PCM || wav.format.nChannels != 1 || wav.format.wBitsPerSample != 16 ||
            wav.format.nSamplesPerSec != r.rate)
            return Fail(r.id + ".wav: not 16-bit mono PCM at " + std::to_string(r.rate));
        const double seconds = double(wav.data.size() / 2) / r.rate;
        if (std::fabs(seconds - r.seconds) > 0.002) return Fail(r.id + ": length differs from items.tsv");
        if (seconds < 1.0 || seconds > 30.5) return Fail(r.id + ": length outside 1..30 s");
        std::vector<TimedLabel> phones, words;
        if (!ParseLabels(ReadText(folder + "/" + r.id + ".lab"), phones, &error)) return Fail(r.id + ".lab: " + error);
        if (!ParseLabels(ReadText(folder + "/" + r.id + ".words"), words, &error)) return Fail(r.id + ".words: " + error);
        // The 2e-6 tolerance allows for label times written with six decimals.
        if (!IsContiguous(phones, seconds, 2e-6)) return Fail(r.id + ".lab: not contiguous over the file");
        for (const TimedLabel& l : phones) {
            if (!EnginePhones().count(l.name)) return Fail(r.id + ".lab: unknown phone " + l.name);
            phoneSeconds[l.name] += l.end - l.start;
        }
        for (const TimedLabel& w : words)
            if (w.start < 0 || w.end > seconds + 1e-6) return Fail(r.id + ".words: word outside the file");
        perSplit[r.split] += seconds;
        // Everything from the first '+' of the voice name on is dropped, so voices differing only
        // after it share one total per engine and split.
        perVoice[r.engine + " " + r.voice.substr(0, r.voice.find('+')) + " (" + r.split + ")"] += seconds;
    }
    std::printf("%zu items checked\n", rows.size());
    for (const auto& [k, v] : perSplit) std::printf("split %-6s %7.3f h\n", k.c_str(), v / 3600);
    for (const auto& [k, v] : perVoice) std::printf("voice %-32s %7.3f h\n", k.c_str(), v / 3600);
    std::string missing;
    // Lists the phones of the engine's set that no item labels at all.
    for (const std::string& p : EnginePhones())
        if (!phoneSeconds.count(p)) missing += " " + p;
    std::printf("phones never labelled:%s\n", missing.empty() ? " none" : missing.c_str());
    for (const auto& [k, v] : phoneSeconds) std::printf("phone %-4s %8.1f s\n", k.c_str(), v);
    return true;
}

bool MeasureTiming(int sentences, const std::string& phoneMapPath, const std::string& root) {
    std::string error;
    PhoneTable map;
    TextSource text;
    if (!map.LoadFile(phoneMapPath, &error) || !text.Load(root, &error)) return Fail(error);
    FliteSynth flite;
    EspeakSynth espeak(map);
    std::printf("%-24s %6s %6s %6s | %-22s | %-22s | %s\n", "voice", "n", "silDb", "spDb", "onset lag ms p10/50/90",
                "offset lag ms p10/50/90", "sil frames > -45 dB");
    for (const VoiceChoice& v : Voices()) {
        // The seed comes from the voice name, so each voice draws its own repeatable sequence of
        // sentences.
        Random random(ItemSeed(7, std::hash<std::string>()(v.voice)));
        std::vector<double> onsets, offsets, silDb, speechDb;
        size_t loudSil = 0, silFrames = 0;
        for (int s = 0; s < sentences; ++s) {
            Utterance u;
            const std::string sentence = text.Sentence(random);
            const bool ok = std::string(v.engine) == "flite" ? flite.Speak(v.voice, sentence, 1.0, u, &error)
                                                              : espeak.Speak(v.voice, sentence, 175, 50, 50, u, &error);
            if (!ok) return Fail(error);
            // Energy every millisecond over 5 ms; a frame "sounds" when it is within 35 dB
            // of the loudest frame.
            const std::vector<double> e = EnergyDb(u.samples, u.rate, 0.005, 0.001);
            // An utterance shorter than one 5 ms frame yields no frames and is skipped.
            if (e.empty()) continue;
            const double top = *std::max_element(e.begin(), e.end());
            const double threshold = top - 35;
            // Maps a time to the frame whose centre is nearest: frame f spans f..f+5 ms with its
            // centre at f+2.5 ms, so t = 0.1234 s gives round(120.9) = 121, clamped to the frames
            // that exist.
            auto frameAt = [&](double t) { return std::clamp<long>(long(std::lround(t * 1000.0 - 2.5)), 0, long(e.size()) - 1); };
            for (size_t i = 0; i < u.phones.size(); ++i) {
                const TimedLabel& l = u.phones[i];
                // Ten milliseconds are trimmed from each end of the label so frames straddling a
                // boundary are not counted; labels shorter than about 20 ms add little or nothing.
                for (long f = frameAt(l.start + 0.01); f <= frameAt(l.end - 0.01); ++f) {
                    if (l.name == "sil") {
                        silDb.push_back(e[f] - top);
                        ++silFrames;
                        // Counts silence frames that come within 45 dB of the loudest frame.
                        loudSil += e[f] > top - 45;
                    } else {
                        speechDb.push_back(e[f] - top);
                    }
                }
                // Boundaries between a pause of 50 ms or more and speech.
                if (i + 1 < u.phones.size() && l.name == "sil" && l.end - l.start >= 0.05 && ClearEdge(u.phones[i + 1].name)) {
                    const double b = l.end;
                    // Searches from 60 ms before the boundary, but no earlier than 3 ms into the
                    // pause, up to 60 ms after it; the first frame above the threshold gives the
                    // lag, and if none passes, nothing is recorded.
                    for (long f = frameAt(std::max(b - 0.06, l.start + 0.003)); f <= frameAt(b + 0.06); ++f)
                        if (e[f] > threshold) {
                            // The lag is the frame centre minus the boundary in ms: with the
                            // boundary at 0.500 s and the first loud frame 505, the lag is 507.5 -
                            // 500 = 7.5 ms, and a negative lag means the energy rose before the
                            // labelled start.
                            onsets.push_back((f + 2.5) - b * 1000.0);
                            // Setting LIPSYNC_CORPUS_DEBUG prints each lag beyond 20 ms with its
                            // sentence, so that case can be inspected.
                            if (std::getenv("LIPSYNC_CORPUS_DEBUG") && std::fabs(onsets.back()) > 20)
                                std::fprintf(stderr, "%s onset %.1f ms at %.3f before %s: %s\n", v.voice, onsets.back(), b,
                                             u.phones[i + 1].name.c_str(), sentence.c_str());
                            break;
                        }
                }
                if (i > 0 && l.name == "sil" && l.end - l.start >= 0.05 && ClearEdge(u.phones[i - 1].name)) {
                    const double b = l.start;
                    // The mirror search scans backwards from up to 60 ms into the pause, stopping
                    // 3 ms short of its end, down to 60 ms before it, so the last loud frame is
                    // found; a positive lag means energy lasts into the labelled pause.
                    for (long f = frameAt(std::min(b + 0.06, l.end - 0.003)); f >= frameAt(b - 0.06); --f)
                        if (e[f] > threshold) {
                            offsets.push_back((f + 2.5) - b * 1000.0);
                            if (std::getenv("LIPSYNC_CORPUS_DEBUG") && std::fabs(offsets.back()) > 20)
                                std::fprintf(stderr, "%s offset %.1f ms at %.3f after %s: %s\n", v.voice, offsets.back(), b,
                                             u.phones[i - 1].name.c_str(), sentence.c_str());
                            break;
                        }
                }
            }
        }
        char on[64], off[64];
        std::snprintf(on, sizeof on, "%5.1f %5.1f %5.1f", Percentile(onsets, 0.1), Percentile(onsets, 0.5),
                      Percentile(onsets, 0.9));
        std::snprintf(off, sizeof off, "%5.1f %5.1f %5.1f", Percentile(offsets, 0.1), Percentile(offsets, 0.5),
                      Percentile(offsets, 0.9));
        // n is the number of onset measurements; the last column is the share of silence frames
        // louder than -45 dB, and 0 when there were none.
        std::printf("%-24s %6zu %6.1f %6.1f | %-22s | %-22s | %.1f%%\n", (std::string(v.engine) + " " + v.voice).c_str(),
                    onsets.size(), Percentile(silDb, 0.5), Percentile(speechDb, 0.5), on, off,
                    silFrames ? 100.0 * loudSil / silFrames : 0.0);
    }
    return true;
}

}  // namespace corpus
