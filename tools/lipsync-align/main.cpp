// lipsync-align: aligns recordings of real speech to their known text through the engine's
// transcript road and writes the alignments that look right as a training corpus.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "lipsync/api/Murmex.h"
#include "lipsync/transcript/ScrambledFile.h"
#include "lipsync/training/Corpus.h"
#include "lipsync/training/EngineAnalysis.h"
#include "lipsync/training/Features.h"
#include "lipsync/training/NetworkTrainer.h"
#include "platform/io/DataRootOption.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/wave/WavFile.h"
#include "tools/lipsync-align/AlignmentCheck.h"
#include "tools/lipsync-align/EspeakPronouncer.h"
#include "tools/lipsync-align/ForeignWords.h"
#include "tools/lipsync-corpus/CorpusFormat.h"

namespace {

// Frame length in seconds for the energy track that CheckAlignment compares word spans against.
constexpr double kFrameSeconds = 0.01;

// The forward and backward networks of one rate, read from the data folder.
struct Networks {
    lipsync::training::NetworkParameters forward, backward;
};

void Usage() {
    std::fputs(
        "usage: lipsync-align --data DIR LIST OUT [--languages L1,L2] [--held-out SPEAKER,...] [--valid SPEAKER,...]\n"
        "                     [--limit N]\n"
        "                     [--min-posterior P] [--phone-map FILE]\n"
        "  LIST  a real-speech list (real-speech.tsv: audio, text, language, speaker, licence, source,\n"
        "        rate, seconds; audio paths relative to the list)\n"
        "  OUT   gets items.tsv and, per kept recording, ID.wav, ID.lab (phones) and ID.words: the corpus\n"
        "        lipsync-train reads; dropped.tsv names every recording left out and why, kept.tsv gives\n"
        "        each kept one's mean posterior\n"
        "  Recordings whose alignment fails or looks wrong (no words, a word missing, a phone longer than\n"
        "  0.4 s, a word outside the file or over quiet audio, a mean network posterior of the aligned\n"
        "  speech phones below P, default 0.1) are dropped and counted. Speakers named\n"
        "  by --held-out go to the test split, those named by --valid to the valid split (the trainer\n"
        "  stops on it), the rest to train.\n"
        "  English recordings (language en or en_*) are pronounced from the data folder's text model;\n"
        "  every other language's words by espeak-ng, their phonemes mapped onto the engine's phones by\n"
        "  the phone map (default: the source tree's data/phones/espeak-to-phone.tsv), and given to the\n"
        "  transcript road as stand-in words of a private copy of the text model.\n",
        stderr);
}

// Splits a comma list into a set and drops empty parts: "a,,b," gives {a, b}, and an empty string
// gives the empty set.
std::set<std::string> SplitCommas(const std::string& s) {
    std::set<std::string> out;
    size_t begin = 0;
    while (begin <= s.size()) {
        const size_t comma = s.find(',', begin);
        const std::string part = s.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
        if (!part.empty()) out.insert(part);
        if (comma == std::string::npos) break;
        begin = comma + 1;
    }
    return out;
}

// Writes text through the atomic writer and reports its error on stderr; false on failure.
bool WriteText(const std::string& path, const std::string& text) {
    std::string error;
    if (platform::io::WriteFileAtomically(
            path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), &error))
        return true;
    std::fprintf(stderr, "lipsync-align: %s\n", error.c_str());
    return false;
}

// The item name of a recording: its path with every character but letters, digits, '-' and
// '.' turned into '_'.
std::string ItemId(const std::string& audio) {
    // Drops the extension and a leading "audio/" before mapping characters: "audio/de/a b.wav"
    // gives "de_a_b".
    std::string id = audio.substr(0, audio.rfind('.'));
    if (id.rfind("audio/", 0) == 0) id = id.substr(6);
    for (char& c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') c = '_';
    return id;
}

// The transcript road's phones and words for one recording; false (with the engine's message)
// when the analysis fails.
bool Align(const std::string& wav, const std::string& text, std::vector<corpus::TimedLabel>& phones,
           std::vector<corpus::TimedLabel>& words, std::string& error) {
    lipsync::training::EngineAnalysis analysis;
    // A nonzero code from the engine means failure and is turned into its message.
    if (const int32_t code = lipsync::training::AnalyseWithEngine(wav, &text, analysis)) {
        error = lipsync::training::EngineErrorText(code);
        return false;
    }
    phones.clear();
    for (const auto& p : analysis.phones) phones.push_back({p.start, p.end, p.label});
    words.clear();
    // Any word label starting with '<' is left out, so the list holds only spoken words and can
    // match the expected count.
    for (const auto& w : analysis.words)
        if (w.label.rfind('<', 0) != 0)  // "<SIL>": the pauses between words
            words.push_back({w.start, w.end, w.label});
    return true;
}

bool IsEnglish(const std::string& language) {
    // Both the "en_" and "en-" forms count, so "en_GB" and "en-US" are read through the text model
    // directly.
    return language == "en" || language.rfind("en_", 0) == 0 || language.rfind("en-", 0) == 0;
}

// A private copy of the data folder whose text model also holds the stand-in words.
bool MakeDataWithStandIns(const std::string& data, const align::ForeignLexicon& lexicon,
                          platform::io::PrivateTempDir& dir, std::string* error) {
    if (!dir.Create("lipsync-align-", {}, error)) return false;
    std::error_code ec;
    // Every regular file except the text model is copied, and directories are skipped; a copy
    // error stops the loop and is reported below.
    for (const auto& entry : std::filesystem::directory_iterator(data, ec)) {
        if (!entry.is_regular_file(ec) || entry.path().filename() == "DtC6dl.dat") continue;
        std::filesystem::copy_file(entry.path(), dir.path() + "/" + entry.path().filename().string(), ec);
        if (ec) break;
    }
    if (ec) {
        *error = data + ": " + ec.message();
        return false;
    }
    std::vector<uint8_t> bytes;
    // The text model is read from the original folder, not from the copy.
    if (!platform::io::ReadFileBytes(data + "/DtC6dl.dat", bytes, error)) return false;
    std::string text(bytes.begin(), bytes.end());
    // MergeInto needs the plain model, so Scramble is applied before merging and again after it
    // for the copy the engine reads.
    lipsync::Scramble(text);
    text = lexicon.MergeInto(text);
    lipsync::Scramble(text);
    return platform::io::WriteFileAtomically(
        dir.path() + "/DtC6dl.dat",
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

// The same start, end and name, in the trainer's label type.
std::vector<lipsync::training::TimedLabel> TrainingLabels(const std::vector<corpus::TimedLabel>& labels) {
    std::vector<lipsync::training::TimedLabel> out;
    for (const corpus::TimedLabel& l : labels) out.push_back({l.start, l.end, l.name});
    return out;
}

std::vector<float> Samples(const platform::wave::WavData& wav) {
    std::vector<float> out(wav.data.size() / 2);
    // Little-endian 16-bit samples scaled to -1..1; an odd trailing byte is ignored.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(static_cast<int16_t>(wav.data[2 * i] | (wav.data[2 * i + 1] << 8))) / 32768.0f;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // Checked before the options below; a failure exits with status 2.
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "lipsync-align: %s\n", e.c_str()), 2;
    // The minimum posterior is kept as text and applied to the limits only after every argument
    // has parsed; an empty value keeps the default.
    std::string data, languages, heldOut, validSpeakers, minPosterior, phoneMap = LIPSYNC_ALIGN_PHONE_MAP;
    long limit = -1;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--data" || a == "--languages" || a == "--held-out" || a == "--limit" || a == "--min-posterior" ||
            a == "--phone-map" || a == "--valid") {
            // An option that needs a value but ends the arguments is a usage error.
            if (i + 1 >= argc) {
                Usage();
                return 2;
            }
            const std::string v = argv[++i];
            if (a == "--data") data = v;
            if (a == "--languages") languages = v;
            if (a == "--held-out") heldOut = v;
            if (a == "--phone-map") phoneMap = v;
            if (a == "--valid") validSpeakers = v;
            char* end = nullptr;
            // --limit must be a non-negative decimal with nothing after it: "5" is accepted, while
            // "5x", "-1" and "" are not.
            if (a == "--limit" && ((limit = std::strtol(v.c_str(), &end, 10)) < 0 || *end || v.empty())) {
                std::fprintf(stderr, "lipsync-align: --limit %s: not a count\n", v.c_str());
                return 2;
            }
            if (a == "--min-posterior") {
                const double p = std::strtod(v.c_str(), &end);
                // The negated range test also rejects NaN.
                if (v.empty() || *end || !(p >= 0.0 && p <= 1.0)) {
                    std::fprintf(stderr, "lipsync-align: --min-posterior %s: not a probability 0..1\n", v.c_str());
                    return 2;
                }
                minPosterior = v;
            }
        } else if (a == "--help") {
            Usage();
            return 0;
        } else {
            positional.push_back(a);
        }
    }
    // --data and exactly two positional arguments, LIST and OUT, are required.
    if (data.empty() || positional.size() != 2) {
        Usage();
        return 2;
    }
    const std::string list = positional[0], out = positional[1];
    std::vector<corpus::ManifestRow> rows;
    std::string error;
    const std::string text = corpus::ReadText(list);
    // An empty list is treated the same as a missing one.
    if (text.empty()) {
        std::fprintf(stderr, "lipsync-align: %s: missing or empty\n", list.c_str());
        return 1;
    }
    if (!corpus::ParseManifest(text, rows, &error)) {
        std::fprintf(stderr, "lipsync-align: %s: %s\n", list.c_str(), error.c_str());
        return 1;
    }
    const std::set<std::string> wanted = SplitCommas(languages), held = SplitCommas(heldOut),
                                valid = SplitCommas(validSpeakers);
    // A speaker in both sets would have no single split, so the overlap is an error.
    for (const std::string& speaker : held)
        if (valid.count(speaker)) {
            std::fprintf(stderr, "lipsync-align: speaker %s both held out and for validation\n", speaker.c_str());
            return 2;
        }
    // The recordings to align, in list order; those of other languages with their words as
    // stand-in words of a lexicon (or the reason none could be made).
    struct Job {
        // Points into rows, which is not changed after this, so the pointers stay valid.
        const corpus::ManifestRow* row;
        // engineText starts as the row's own text; failure, when set, is the reason the job is
        // dropped later.
        std::string engineText, failure;
        std::map<std::string, std::string> words;  // stand-in -> the word as written
    };
    std::vector<Job> jobs;
    for (const corpus::ManifestRow& row : rows) {
        if (!wanted.empty() && !wanted.count(row.language)) continue;
        // The limit counts recordings after the language filter: --limit 3 takes the first three
        // recordings of the wanted languages.
        if (limit >= 0 && static_cast<long>(jobs.size()) >= limit) break;
        jobs.push_back({&row, row.text, {}, {}});
    }
    align::ForeignLexicon lexicon;
    corpus::PhoneTable phoneTable;
    bool tableRead = false;
    std::optional<align::EspeakPronouncer> pronouncer;
    for (Job& job : jobs) {
        if (IsEnglish(job.row->language)) continue;
        // The phone map and espeak-ng are loaded only when a wanted recording is not English, and
        // only once.
        if (!tableRead) {
            if (!phoneTable.LoadFile(phoneMap, &error)) {
                std::fprintf(stderr, "lipsync-align: %s: %s\n", phoneMap.c_str(), error.c_str());
                return 1;
            }
            tableRead = true;
            pronouncer.emplace(phoneTable);
        }
        job.engineText.clear();
        for (const std::string& word : align::SplitWords(job.row->text)) {
            std::vector<std::string> phones;
            if (!pronouncer->Pronounce(job.row->language, word, phones, &error)) {
                // The first word without phones ends this job's text; the recording is dropped
                // with this reason once its audio has passed the checks.
                job.failure = "no-pronunciation: " + error;
                break;
            }
            const std::string standIn = lexicon.Add(job.row->language, word, phones);
            // Lets the words as written be restored in the .words output.
            job.words[standIn] = word;
            job.engineText += (job.engineText.empty() ? "" : " ") + standIn;
        }
    }
    platform::io::PrivateTempDir dataWithStandIns;
    std::string engineData = data;
    if (lexicon.size() > 0) {
        if (!MakeDataWithStandIns(data, lexicon, dataWithStandIns, &error)) {
            std::fprintf(stderr, "lipsync-align: %s\n", error.c_str());
            return 1;
        }
        engineData = dataWithStandIns.path();
    }
    // A nonzero code means the engine did not start on the chosen data folder.
    if (const int32_t code = MurmexStartupLibrary(engineData.c_str())) {
        std::fprintf(stderr, "lipsync-align: %s: %s\n", data.c_str(), lipsync::training::EngineErrorText(code).c_str());
        return 1;
    }
    std::error_code made;
    std::filesystem::create_directories(out, made);
    if (made) {
        std::fprintf(stderr, "lipsync-align: %s: %s\n", out.c_str(), made.message().c_str());
        return 1;
    }
    // Audio paths in the list are relative to the list's folder, or to the current folder when the
    // list path has no slash.
    const size_t slash = list.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : list.substr(0, slash);
    Networks high, low;
    // A forward and backward network pair is read from the original data folder for each prefix; a
    // feature rate of 8000 later picks the second pair.
    for (auto [nets, prefix] : {std::pair<Networks*, const char*>{&high, "Wt16M9"}, {&low, "Wt8S9"}}) {
        if (!lipsync::training::ReadWeightFile(data + "/" + prefix + "fs.dat", nets->forward, &error) ||
            !lipsync::training::ReadWeightFile(data + "/" + prefix + "bs.dat", nets->backward, &error)) {
            std::fprintf(stderr, "lipsync-align: %s: %s\n", data.c_str(), error.c_str());
            return 1;
        }
    }
    align::AlignmentLimits limits;
    // Already checked to lie in 0..1 during parsing.
    if (!minPosterior.empty()) limits.minPosterior = std::strtod(minPosterior.c_str(), nullptr);
    std::vector<double> posteriors;
    std::vector<corpus::ItemRow> items;
    std::map<std::string, int> dropped;
    std::string droppedList = "audio\treason\n", keptList = "id\taudio\tposterior\n";
    double keptSeconds = 0.0;
    for (const Job& job : jobs) {
        const corpus::ManifestRow& row = *job.row;
        const std::string wavPath = folder + "/" + row.audio;
        // Counts a drop under the reason's text before the first ':' and lists the full reason, so
        // "unreadable: not 16-bit ..." counts as "unreadable".
        auto drop = [&](const std::string& reason) {
            ++dropped[reason.substr(0, reason.find(':'))];
            droppedList += row.audio + "\t" + reason + "\n";
        };
        platform::wave::WavData wav;
        if (!platform::wave::ReadWavFile(wavPath, wav, &error)) {
            drop("unreadable: " + error);
            continue;
        }
        // Sample conversion assumes 16-bit mono and the energy track uses the listed rate, so any
        // other format is dropped.
        if (wav.format.wFormatTag != WAVE_FORMAT_PCM || wav.format.nChannels != 1 ||
            wav.format.wBitsPerSample != 16 || wav.format.nSamplesPerSec != row.rate) {
            drop("unreadable: not 16-bit mono PCM at the listed rate");
            continue;
        }
        // Failed pronunciations are dropped only after the audio checks, so an unreadable file is
        // reported as unreadable first.
        if (!job.failure.empty()) {
            drop(job.failure);
            continue;
        }
        std::vector<corpus::TimedLabel> phones, words;
        if (!Align(wavPath, job.engineText, phones, words, error)) {
            drop("analysis-failed: " + error);
            continue;
        }
        const std::vector<float> samples = Samples(wav);
        // The length comes from the samples, not from the list's seconds column.
        const double seconds = double(samples.size()) / row.rate;
        const align::Verdict verdict =
            align::CheckAlignment(phones, words, align::CountWords(job.engineText), seconds,
                                  align::FrameEnergyDb(samples, row.rate, kFrameSeconds), kFrameSeconds, limits);
        if (verdict != align::Verdict::Kept) {
            std::string aligned;
            // The aligned words follow the verdict name and a colon, so the count key stays the
            // verdict's name.
            for (const corpus::TimedLabel& w : words) aligned += (aligned.empty() ? "" : " ") + w.name;
            drop(std::string(align::VerdictName(verdict)) + ": aligned words \"" + aligned + "\"");
            continue;
        }
        // The networks' belief in the aligned phones, from the features the trainer reads.
        lipsync::training::Utterance u;
        uint32_t featureRate = 0;
        error.clear();
        // Features are extracted from the file as the trainer reads them, and the phones, made
        // contiguous over the whole length, label those frames; too few frames is also a failure.
        if (!lipsync::training::ExtractFeatures(wavPath, u.features, u.frames, featureRate, &error) ||
            !lipsync::training::LabelFrames(TrainingLabels(corpus::MakeContiguous(phones, seconds)), u.frames,
                                            u.labels, &error) ||
            u.frames < lipsync::training::kMinFrames) {
            // A failure with no message can only be the frame count below the trainer's minimum.
            drop("analysis-failed: " + (error.empty() ? std::string("too short") : error));
            continue;
        }
        // The feature rate picks which network pair judges the frames.
        const Networks& nets = featureRate == 8000 ? low : high;
        const double posterior = align::MeanPosterior(
            lipsync::training::NetworkProbabilities(nets.forward, u, 1),
            lipsync::training::NetworkProbabilities(nets.backward, u, 0), u.labels, lipsync::kNetOutputs,
            lipsync::training::PhoneIndex("sil"));
        if (posterior < limits.minPosterior) {
            char mean[32];
            std::snprintf(mean, sizeof mean, "%.3f", posterior);
            // Dropped as low-posterior with the mean to three decimals, such as "low-posterior:
            // 0.084".
            drop(std::string(align::VerdictName(align::Verdict::LowPosterior)) + ": " + mean);
            continue;
        }
        posteriors.push_back(posterior);
        for (corpus::TimedLabel& w : words)
            if (auto it = job.words.find(w.name); it != job.words.end()) w.name = it->second;
        const std::string id = ItemId(row.audio);
        // The kept recording is written as a wav built from the format and sample data read above.
        const std::vector<uint8_t> bytes = platform::wave::BuildWav(wav.format, wav.data);
        // A write failure stops the whole run with status 1, before items.tsv and the two lists
        // are written.
        if (!platform::io::WriteFileAtomically(out + "/" + id + ".wav", bytes, &error) ||
            !WriteText(out + "/" + id + ".lab", corpus::FormatLabels(corpus::MakeContiguous(phones, seconds))) ||
            !WriteText(out + "/" + id + ".words", corpus::FormatLabels(words))) {
            std::fprintf(stderr, "lipsync-align: %s: %s\n", out.c_str(), error.c_str());
            return 1;
        }
        char mean[32];
        std::snprintf(mean, sizeof mean, "%.3f", posterior);
        keptList += id + "\t" + row.audio + "\t" + mean + "\n";
        // Split by speaker: held-out speakers go to test, validation speakers to valid, and all
        // others to train.
        items.push_back({id, "real", row.speaker, row.rate, held.count(row.speaker)    ? "test"
                         : valid.count(row.speaker) ? "valid"
                                                    : "train",
                         seconds});
        keptSeconds += seconds;
    }
    // The three lists are written only after every recording, so each one covers the whole run.
    if (!WriteText(out + "/items.tsv", corpus::FormatItems(items)) || !WriteText(out + "/dropped.tsv", droppedList) ||
        !WriteText(out + "/kept.tsv", keptList))
        return 1;
    int droppedCount = 0;
    // The total dropped is summed from the per-reason counts.
    for (const auto& [reason, n] : dropped) droppedCount += n;
    std::printf("kept %zu (%.1f min), dropped %d\n", items.size(), keptSeconds / 60, droppedCount);
    for (const auto& [reason, n] : dropped) std::printf("  %s\t%d\n", reason.c_str(), n);
    if (!posteriors.empty()) {
        // Quartiles are taken by index after sorting: with 5 values they are the 2nd, 3rd and 4th.
        std::sort(posteriors.begin(), posteriors.end());
        const size_t n = posteriors.size();
        std::printf("mean posterior of the kept: lowest %.3f, quartiles %.3f %.3f %.3f, highest %.3f\n",
                    posteriors.front(), posteriors[n / 4], posteriors[n / 2], posteriors[3 * n / 4], posteriors.back());
    }
    return 0;
}
