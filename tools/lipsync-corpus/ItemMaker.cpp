/*
 * Builds one corpus item from its index. Make draws a voice, variant, speed, pitch, range and
 * sentence count from a generator seeded by the options and the index. It speaks sentences through
 * the matching engine and joins them with silences. It then augments the audio with a drawn plan
 * and refits the phone and word labels to the result. WriteItem stores an item as a 16-bit mono
 * WAV plus .lab and .words label files named by its id.
 */
#include "tools/lipsync-corpus/ItemMaker.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/io/FileIO.h"
#include "platform/wave/WavFile.h"

namespace corpus {

// Each entry is engine, voice, split, and the weight with which Make draws it; the split goes into
// the item's row.
const std::vector<VoiceChoice>& Voices() {
    static const std::vector<VoiceChoice> voices = {
        {"flite", "kal16", "train", 0.09},       {"flite", "kal", "train", 0.05},
        {"flite", "awb", "train", 0.12},         {"flite", "rms", "train", 0.06},
        {"flite", "slt", "test", 0.06},          {"espeak-ng", "en-us", "train", 0.14},
        {"espeak-ng", "en", "train", 0.12},   {"espeak-ng", "en-gb-x-gbclan", "train", 0.08},
        {"espeak-ng", "en-gb-x-gbcwmd", "train", 0.08}, {"espeak-ng", "en-us-nyc", "train", 0.08},
        {"espeak-ng", "en-gb-x-rp", "valid", 0.06}, {"espeak-ng", "en-gb-scotland", "test", 0.03},
        {"espeak-ng", "en-029", "test", 0.03},
        // Training voices with a fixed variant (mostly female): more speakers than the variant draw gives.
        {"espeak-ng", "en-us+f1", "train", 0.04},  {"espeak-ng", "en-us+f2", "train", 0.04},
        {"espeak-ng", "en-us+f4", "train", 0.04},  {"espeak-ng", "en+f2", "train", 0.04},
        {"espeak-ng", "en-gb-x-gbcwmd+f3", "train", 0.04}, {"espeak-ng", "en-gb-x-gbclan+f5", "train", 0.03},
        {"espeak-ng", "en-us+Annie", "train", 0.03}, {"espeak-ng", "en+belinda", "train", 0.03},
        {"espeak-ng", "en-us-nyc+m3", "train", 0.03}, {"espeak-ng", "en+klatt", "train", 0.03},
        // Recorded diphones of more speakers (festival): one English man (held out for early
        // stopping, so that flite's rms can be trained on), and Italian and Finnish women and
        // men reading the English text by their own language's rules.
        {"festival", "ked_diphone", "valid", 0.08},       {"festival", "lp_diphone", "train", 0.08},
        {"festival", "pc_diphone", "train", 0.05},        {"festival", "suo_fi_lj_diphone", "train", 0.08},
        {"festival", "hy_fi_mv_diphone", "train", 0.05},
    };
    return voices;
}

const std::vector<std::string>& EspeakVariants() {
    // The empty entry leaves the voice without a variant.
    static const std::vector<std::string> variants = {
        "",      "m1",     "m2",     "m3",     "m4",    "m5",    "m6",     "m7",      "m8",    "f1",    "f2",
        "f3",    "f4",     "f5",     "klatt",  "klatt2", "klatt3", "klatt4", "klatt6", "Andy",  "Annie", "belinda",
        "benjamin", "david", "edward", "john", "linda", "max",  "michel", "norbert", "paul",  "robert", "steph",
        "travis", "zac",   "aunty",  "grandma", "grandpa", "shelby", "victor", "iven", "Alicia", "caleb", "Mike",
    };
    return variants;
}

// Candidate output rates and their weights for the augmentation plan: one set for an 8000 Hz
// target, another for any other target.
void TargetRates(uint32_t target, std::vector<uint32_t>& rates, std::vector<double>& weights) {
    if (target == 8000) {
        rates = {8000, 11025, 12000, 16000, 22050, 32000, 44100, 48000};
        weights = {0.30, 0.15, 0.05, 0.15, 0.10, 0.05, 0.10, 0.10};
    } else {
        rates = {16000, 22050, 24000, 32000, 44100, 48000};
        weights = {0.30, 0.20, 0.05, 0.05, 0.20, 0.20};
    }
}

ItemMaker::ItemMaker(const CorpusOptions& options, const TextSource& text, FliteSynth& flite, EspeakSynth& espeak,
                     FestivalSynth& festival)
    : options_(options), text_(text), flite_(flite), espeak_(espeak), festival_(festival) {}

bool ItemMaker::speak(const VoiceChoice& v, const std::string& voice, const std::string& text, double speed,
                      int pitch, int range, Utterance& out, std::string* error) {
    if (std::string(v.engine) == "flite") return flite_.Speak(voice, text, speed, out, error);
    if (std::string(v.engine) == "festival") return festival_.Speak(voice, text, speed, out, error);
    // espeak-ng takes words per minute instead of a stretch: speed 0.8 gives 219 and 1.3 gives
    // 135, and Speak clamps the result to 80..450.
    return espeak_.Speak(voice, text, static_cast<int>(std::lround(175.0 / speed)), pitch, range, out, error);
}

bool ItemMaker::Make(uint64_t index, MadeItem& item, std::string* error) {
    // The target is mixed into the high 32 bits, so one seed gives different items for each
    // target; every random draw of the item comes from this generator.
    Random random(ItemSeed(options_.seed ^ (uint64_t(options_.target) << 32), index));
    std::vector<double> weights;
    for (const VoiceChoice& v : Voices()) weights.push_back(v.weight);
    const VoiceChoice& choice = Voices()[random.Weighted(weights)];
    std::string voice = choice.voice;
    const bool isEspeak = std::string(choice.engine) == "espeak-ng";
    // Voices listed with a fixed "+variant" keep it; the others get a variant drawn from
    // EspeakVariants.
    if (isEspeak && voice.find('+') == std::string::npos) {
        const std::string& variant = EspeakVariants()[random.Index(EspeakVariants().size())];
        if (!variant.empty()) voice += "+" + variant;
    }
    const double speed = random.Uniform(0.8, 1.3);  // duration stretch; espeak: words per minute 175/speed
    const int pitch = static_cast<int>(random.Uniform(25, 75));
    const int range = static_cast<int>(random.Uniform(20, 80));
    const size_t sentences = 1 + random.Index(5);

    Utterance clean;
    std::string texts, lastFailure;
    size_t added = 0;
    // At most 40 tries, going on until the drawn number of sentences is reached and the audio is
    // at least 2 s long.
    for (int attempts = 0; attempts < 40 && (added < sentences || clean.Seconds() < 2.0); ++attempts) {
        const std::string sentence = text_.Sentence(random);
        Utterance u;
        // A sentence the synthesiser cannot speak (festival's Italian front end stops on some
        // tokens, "Q:" among them) is passed over for another; the item fails only when no
        // sentence could be spoken.
        if (!speak(choice, voice, sentence, speed, pitch, range, u, &lastFailure)) continue;
        // The first gap is the leading silence of 0.05..0.8 s; later gaps between sentences are
        // 0.15..1.0 s.
        const double gap = clean.rate ? random.Uniform(0.15, 1.0) : random.Uniform(0.05, 0.8);
        // 0.8 s is kept for the trailing silence so the item stays within 30 s; with 27.5 s so
        // far, a 0.5 s gap and a 1.5 s sentence reach 30.3 s, so the loop stops because the item
        // already has 2 s.
        if (clean.Seconds() + gap + u.Seconds() + 0.8 > 30.0) {
            if (clean.Seconds() >= 2.0) break;
            continue;  // too long for this item: another sentence
        }
        // The first spoken sentence sets the rate of the whole item.
        if (!clean.rate) clean.rate = u.rate;
        AppendSilence(clean, gap);
        AppendUtterance(clean, u);
        texts += (texts.empty() ? "" : " | ") + sentence;
        ++added;
    }
    // The message carries the last engine error, if there was one, to show why sentences were
    // passed over.
    if (!clean.rate || clean.Seconds() < 1.0) {
        if (error)
            *error = "item " + std::to_string(index) + ": no usable sentence" +
                     (lastFailure.empty() ? std::string() : " (" + lastFailure + ")");
        return false;
    }
    AppendSilence(clean, random.Uniform(0.05, 0.8));
    // Covers the trailing silence with sil so the labels end where the audio ends.
    clean.phones = MakeContiguous(clean.phones, clean.Seconds());

    std::vector<uint32_t> rates;
    std::vector<double> rateWeights;
    TargetRates(options_.target, rates, rateWeights);
    const AugmentPlan plan = DrawPlan(random, rates, rateWeights, options_.target == 8000 ? 0.5 : 0.0);
    // Marks the samples inside non-sil phones: a phone from 0.5 to 0.6 s at 16000 Hz marks samples
    // 8000..9599, and each end is clipped to the buffer.
    std::vector<bool> mask(clean.samples.size(), false);
    for (const TimedLabel& l : clean.phones) {
        if (l.name == "sil") continue;
        const size_t a = static_cast<size_t>(l.start * clean.rate), b = std::min(mask.size(), size_t(l.end * clean.rate));
        for (size_t i = a; i < b; ++i) mask[i] = true;
    }
    item.samples = Augment(clean.samples, clean.rate, mask, plan, random);
    // The augmented audio is at plan.rate and its length can differ, so the phones are refitted to
    // its duration and the word ends are clipped to it.
    const double seconds = double(item.samples.size()) / plan.rate;
    item.phones = MakeContiguous(clean.phones, seconds);
    item.words.clear();
    // Word names keep only letters, digits and apostrophes; a word left empty, or with no length
    // after clipping, is dropped.
    for (TimedLabel w : clean.words) {
        std::string clean;
        for (char c : w.name)
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '\'') clean += c;
        w.end = std::min(w.end, seconds);
        if (!clean.empty() && w.end > w.start) item.words.push_back({w.start, w.end, clean});
    }
    char id[32];
    // Zero-padded to six digits, so index 42 becomes 000042, which is also the base of the file
    // names.
    std::snprintf(id, sizeof id, "%06llu", static_cast<unsigned long long>(index));
    item.row = {id, choice.engine, voice, plan.rate, choice.split, seconds};
    char settings[96];
    std::snprintf(settings, sizeof settings, "speed=%.2f pitch=%d range=%d ", speed, pitch, range);
    // One tab-separated log line: the id, the voice, the drawn settings with the plan's
    // description, and the sentences joined by " | ".
    item.log = std::string(id) + "\t" + voice + "\t" + settings + plan.Describe() + "\t" + texts;
    return true;
}

bool WriteItem(const std::string& folder, const MadeItem& item, std::string* error) {
    std::vector<uint8_t> pcm(item.samples.size() * 2);
    for (size_t i = 0; i < item.samples.size(); ++i) {
        // Samples are clamped to [-1, 1] and scaled by 32768; 1.0 gives 32768, which the second
        // clamp brings down to 32767.
        const long v = std::lround(std::clamp(double(item.samples[i]), -1.0, 1.0) * 32768.0);
        const int16_t s = static_cast<int16_t>(std::clamp(v, -32768L, 32767L));
        // Little-endian order, low byte first.
        pcm[2 * i] = static_cast<uint8_t>(s & 0xff);
        pcm[2 * i + 1] = static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xff);
    }
    const std::string base = folder + "/" + item.row.id;
    if (!platform::wave::WriteWavFile(base + ".wav", platform::wave::MakePcmFormat(item.row.rate, 16, 1), pcm, error))
        return false;
    const std::string lab = FormatLabels(item.phones), words = FormatLabels(item.words);
    // The && chain stops at the first failed write, leaving that write's reason in error.
    return platform::io::WriteFileAtomically(base + ".lab", std::span<const uint8_t>(
                                                 reinterpret_cast<const uint8_t*>(lab.data()), lab.size()), error) &&
           platform::io::WriteFileAtomically(base + ".words", std::span<const uint8_t>(
                                                 reinterpret_cast<const uint8_t*>(words.data()), words.size()), error);
}

}  // namespace corpus
