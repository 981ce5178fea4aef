/*
 * Speaks text with a festival diphone voice by writing a Scheme script into a private temporary
 * folder and running the festival program on it in batch mode. The script synthesises the
 * utterance and writes three files: the RIFF wave, one end-and-name line per segment, and one
 * start-end-name line per word. Speak reads them back, converts the 16-bit samples to floats,
 * turns segment names into engine phones through PhonesOf, and makes the phones contiguous over
 * the audio length.
 */
#include "tools/lipsync-corpus/FestivalSynth.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/io/FileIO.h"
#include "platform/io/RunProgram.h"
#include "platform/io/TempDir.h"
#include "platform/wave/WavFile.h"

namespace corpus {

// The row with a null name ends the table; findVoice stops there.
const FestivalSynth::Voice FestivalSynth::kVoices[] = {
    {"ked_diphone", "en"},       {"lp_diphone", "it"},        {"pc_diphone", "it"},
    {"suo_fi_lj_diphone", "fi"}, {"hy_fi_mv_diphone", "fi"},  {nullptr, nullptr},
};

namespace {

const FestivalSynth::Voice* findVoice(const std::string& name) {
    for (const FestivalSynth::Voice* v = FestivalSynth::kVoices; v->name; ++v)
        if (name == v->name) return v;
    return nullptr;
}

// Strips trailing ':' marks, then trailing digits while keeping at least one character, then ':'
// again: "aa1" gives "aa", "e1:" gives "e", and a lone "1" stays.
std::string bare(const std::string& segment) {
    std::string b = segment;
    while (!b.empty() && b.back() == ':') b.pop_back();
    while (b.size() > 1 && b.back() >= '0' && b.back() <= '9') b.pop_back();
    while (!b.empty() && b.back() == ':') b.pop_back();
    return b;
}

}  // namespace

std::string SchemeString(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Escaping keeps the text from ending the double-quoted Scheme string it is spliced into.
        if (c == '\\' || c == '"') out += '\\';
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
    }
    return out;
}

FestivalSynth::FestivalSynth(const PhoneTable& table, std::string program)
    : table_(table), program_(std::move(program)) {}

std::vector<std::string> FestivalSynth::PhonesOf(const std::string& language, const std::string& segment) const {
    // The boundary marks of the Italian and Finnish voices ("#", "##") are silence.
    if (!segment.empty() && segment.find_first_not_of('#') == std::string::npos) return {"sil"};
    // Four lookups in order; for the Finnish segment "a:" they are "fi:a:", "a:", "fi:a", then
    // "a", and the first row found wins.
    for (const std::string& name : {segment, bare(segment)}) {
        if (const auto* row = table_.Find(language + ":" + name)) return *row;
        if (const auto* row = table_.Find(name)) return *row;
    }
    return {};
}

bool FestivalSynth::Speak(const std::string& voiceName, const std::string& text, double durationStretch,
                          Utterance& out, std::string* error) {
    out = Utterance();
    const Voice* voice = findVoice(voiceName);
    if (!voice) {
        if (error) *error = "unknown festival voice " + voiceName;
        return false;
    }
    platform::io::PrivateTempDir dir;
    if (!dir.Create("festival-", {}, error)) return false;
    char stretch[32];
    // Four decimals: a stretch of 1.25 enters the script as 1.2500.
    std::snprintf(stretch, sizeof stretch, "%.4f", durationStretch);
    const std::string script =
        "(voice_" + std::string(voice->name) + ")\n(Parameter.set 'Duration_Stretch " + stretch + ")\n" +
        "(set! utt (Utterance Text \"" + SchemeString(text) + "\"))\n(utt.synth utt)\n" +
        "(utt.save.wave utt \"" + SchemeString(dir.file("a.wav")) + "\" 'riff)\n" +
        "(set! fd (fopen \"" + SchemeString(dir.file("a.segs")) + "\" \"w\"))\n" +
        "(mapcar (lambda (s) (format fd \"%s\\t%s\\n\" (item.feat s \"end\") (item.name s)))"
        " (utt.relation.items utt 'Segment))\n(fclose fd)\n" +
        "(set! fd (fopen \"" + SchemeString(dir.file("a.words")) + "\" \"w\"))\n" +
        "(mapcar (lambda (w) (format fd \"%s\\t%s\\t%s\\n\" (item.feat w \"word_start\") (item.feat w \"word_end\")"
        " (item.name w))) (utt.relation.items utt 'Word))\n(fclose fd)\n";
    const std::vector<uint8_t> scriptBytes(script.begin(), script.end());
    if (!platform::io::WriteFileAtomically(dir.file("a.scm"), scriptBytes, error) ||
        !platform::io::RunProgramLogged({program_, "--batch", dir.file("a.scm")}, dir.file("log.txt"), error,
                                        "festival")) {
        // Either failure has already set its reason; the text is appended so the message names the
        // sentence.
        if (error) *error += " on: " + text;
        return false;
    }

    platform::wave::WavData wav;
    if (!platform::wave::ReadWavFile(dir.file("a.wav"), wav, error)) return false;
    // Only uncompressed PCM (format tag 1), 16-bit and mono is accepted, with at least one whole
    // sample.
    if (wav.format.wFormatTag != 1 || wav.format.wBitsPerSample != 16 || wav.format.nChannels != 1 ||
        wav.format.nSamplesPerSec == 0 || wav.data.size() < 2) {
        if (error) *error = "festival wrote no 16-bit mono audio for: " + text;
        return false;
    }
    out.rate = wav.format.nSamplesPerSec;
    out.samples.resize(wav.data.size() / 2);
    // Each little-endian byte pair becomes a signed 16-bit value, then is scaled into [-1, 1).
    for (size_t i = 0; i < out.samples.size(); ++i)
        out.samples[i] = static_cast<int16_t>(wav.data[2 * i] | (wav.data[2 * i + 1] << 8)) / 32768.0f;

    std::vector<uint8_t> segBytes, wordBytes;
    if (!platform::io::ReadFileBytes(dir.file("a.segs"), segBytes, error, 1 << 24) ||
        !platform::io::ReadFileBytes(dir.file("a.words"), wordBytes, error, 1 << 24))
        return false;
    const std::string segs(segBytes.begin(), segBytes.end()), words(wordBytes.begin(), wordBytes.end());
    std::istringstream segLines(segs);
    std::string line;
    // Each segment starts where the previous one ended and the first at 0, so each line only
    // carries an end.
    double previousEnd = 0.0;
    while (std::getline(segLines, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        // strtod reads the end time before the tab; lines without a tab were skipped above.
        const double end = std::strtod(line.c_str(), nullptr);
        const std::string name = line.substr(tab + 1);
        const std::vector<std::string> phones = PhonesOf(voice->language, name);
        if (phones.empty()) {
            if (error) *error = "festival segment outside the phone table: " + std::string(voice->language) + ":" + name;
            return false;
        }
        // Written as a negation so that a NaN end also fails.
        if (!(end >= previousEnd)) {
            if (error) *error = "festival segments out of order at " + name;
            return false;
        }
        // A previous end of 0.30, an end of 0.42 and two phones give 0.30..0.36 and 0.36..0.42.
        const double share = (end - previousEnd) / double(phones.size());
        for (size_t k = 0; k < phones.size(); ++k)
            out.phones.push_back({previousEnd + share * double(k), previousEnd + share * double(k + 1), phones[k]});
        previousEnd = end;
    }
    std::istringstream wordLines(words);
    while (std::getline(wordLines, line)) {
        char* rest = nullptr;
        // Start and end are the first two numbers and the name is what follows the last tab; lines
        // without a tab or whose end is not after the start are skipped.
        const double start = std::strtod(line.c_str(), &rest);
        const double end = std::strtod(rest, &rest);
        const size_t tab = line.rfind('\t');
        if (tab == std::string::npos || !(end > start)) continue;
        out.words.push_back({start, end, line.substr(tab + 1)});
    }
    // Word labels alone do not make an utterance: without segments there are no phone labels.
    if (out.phones.empty()) {
        if (error) *error = "festival gave no segments for: " + text;
        return false;
    }
    // Fits the phones to the wave's length, with sil covering any gap at either end.
    out.phones = MakeContiguous(out.phones, out.Seconds());
    return true;
}

}  // namespace corpus
