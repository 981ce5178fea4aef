/*
 * Drives libespeak-ng in synchronous mode and turns its output into an Utterance. OnSynth, the
 * synthesis callback, appends samples and phoneme and word events to whatever Collector
 * g_collector points at. Speak points it at a local Collector for one espeak_Synth call only.
 * Speak then cuts phone stretches between successive phoneme events, maps each mnemonic through
 * the phone table, builds word spans from the phones after each word event, and makes the phones
 * contiguous over the audio.
 */
#include "tools/lipsync-corpus/EspeakSynth.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corpus {
namespace {

// One callback event, kept in arrival order; a word event locates its word in the source text
// instead of carrying a name.
struct Event {
    enum Kind { Phoneme, Word } kind;
    double time;
    std::string mnemonic;       // phoneme
    int textPosition = 0;       // word, 1-based character
    int length = 0;             // word
};

struct Collector {
    int rate = 0;
    std::vector<short> samples;
    std::vector<Event> events;
};

// Non-null only while Speak's espeak_Synth call runs; at any other time the callback drops what it
// is given.
Collector* g_collector = nullptr;

// The event's time: its sample number when that agrees with the millisecond position
// (it carries the exact sample), else the millisecond position.
double EventTime(const espeak_EVENT& e, int rate) {
    // At 22050 Hz, sample 11025 gives 0.5 s, and with audio_position 500 ms the two agree within
    // 1.5 ms, so the sample time is used; a sample of 0 against 500 ms falls back to 0.5 s from
    // milliseconds.
    const double fromSample = double(e.sample) / rate;
    const double fromMs = e.audio_position / 1000.0;
    return std::fabs(fromSample - fromMs) <= 0.0015 ? fromSample : fromMs;
}

int OnSynth(short* wav, int count, espeak_EVENT* events) {
    Collector* c = g_collector;
    // Returning 1 asks espeak-ng to abort the synthesis; 0 lets it continue.
    if (!c) return 1;
    if (wav && count > 0) c->samples.insert(c->samples.end(), wav, wav + count);
    for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type == espeakEVENT_PHONEME) {
            // The mnemonic field holds up to eight bytes; the ninth byte of name stays zero, so an
            // eight-character mnemonic is still terminated.
            char name[9] = {};
            std::memcpy(name, e->id.string, 8);
            c->events.push_back({Event::Phoneme, EventTime(*e, c->rate), name});
        } else if (e->type == espeakEVENT_WORD) {
            c->events.push_back({Event::Word, EventTime(*e, c->rate), "", e->text_position, e->length});
        }
    }
    return 0;
}

}  // namespace

EspeakSynth::EspeakSynth(const PhoneTable& map) : map_(map) {
    // espeak-ng is started once per process and never stopped: a second start after
    // espeak_Terminate hangs in libespeak-ng 1.51.
    static const int rate = [] {
        // The result is the sample rate, non-positive on failure; the callback is installed only
        // on success, and the static makes every EspeakSynth share this one result.
        const int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr,
                                        espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT);
        if (r > 0) espeak_SetSynthCallback(OnSynth);
        return r;
    }();
    rate_ = rate;
}

bool EspeakSynth::Speak(const std::string& voice, const std::string& text, int wordsPerMinute, int pitch, int range,
                        Utterance& out, std::string* error) {
    out = Utterance();
    if (rate_ <= 0) {
        if (error) *error = "espeak-ng did not initialise";
        return false;
    }
    if (espeak_SetVoiceByName(voice.c_str()) != EE_OK) {
        if (error) *error = "unknown espeak-ng voice " + voice;
        return false;
    }
    espeak_SetParameter(espeakRATE, std::clamp(wordsPerMinute, 80, 450), 0);
    espeak_SetParameter(espeakPITCH, std::clamp(pitch, 0, 100), 0);
    espeak_SetParameter(espeakRANGE, std::clamp(range, 0, 100), 0);
    Collector collector;
    collector.rate = rate_;
    g_collector = &collector;
    const espeak_ERROR result = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                                             nullptr, nullptr);
    g_collector = nullptr;  // synchronous output: everything has been delivered
    if (result != EE_OK || collector.samples.empty()) {
        if (error) *error = "espeak-ng produced no audio for: " + text;
        return false;
    }
    out.rate = static_cast<uint32_t>(rate_);
    out.samples.resize(collector.samples.size());
    // Dividing by 32768 maps the 16-bit samples into [-1, 1).
    for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = collector.samples[i] / 32768.0f;
    const double duration = out.Seconds();

    // Phone stretches: each phoneme event to the next one.
    std::vector<size_t> phonemeEvents;
    for (size_t i = 0; i < collector.events.size(); ++i)
        if (collector.events[i].kind == Event::Phoneme) phonemeEvents.push_back(i);
    struct Open {
        double start = -1, end = -1;
        std::string text;
    } word;
    auto closeWord = [&] {
        if (word.start >= 0 && word.end > word.start && !word.text.empty())
            out.words.push_back({word.start, word.end, word.text});
        word = Open();
    };
    size_t nextPhoneme = 0;
    for (size_t i = 0; i < collector.events.size(); ++i) {
        const Event& e = collector.events[i];
        if (e.kind == Event::Word) {
            closeWord();
            // textPosition is 1-based, so position 1 is text[0]; a position past the text leaves
            // the name empty, and closeWord then drops the word.
            const size_t from = e.textPosition > 0 ? size_t(e.textPosition - 1) : 0;
            if (from < text.size()) word.text = text.substr(from, size_t(std::max(0, e.length)));
            continue;
        }
        // nextPhoneme now counts the phoneme events seen so far, which is also the index in
        // phonemeEvents of the following one; the last phoneme runs to the end of the audio.
        ++nextPhoneme;
        const double start = std::min(e.time, duration);
        double end = duration;
        if (nextPhoneme < phonemeEvents.size()) end = std::min(collector.events[phonemeEvents[nextPhoneme]].time, duration);
        // Events at or past the end of the audio, or two events at one time, give no stretch.
        if (end <= start) continue;
        const std::vector<std::string> phones = map_.Lookup(e.mnemonic);
        // A mnemonic mapped to two phones over 0.10..0.18 s gives 0.10..0.14 and 0.14..0.18; the
        // last piece takes end exactly, so rounding leaves no gap.
        const double step = (end - start) / phones.size();
        for (size_t k = 0; k < phones.size(); ++k)
            out.phones.push_back({start + k * step, k + 1 == phones.size() ? end : start + (k + 1) * step, phones[k]});
        // A lone sil stretch neither starts nor extends a word, so pauses stay outside word spans;
        // a word with no other phone is never written.
        const bool pause = phones.size() == 1 && phones[0] == "sil";
        if (!pause && !word.text.empty()) {
            if (word.start < 0) word.start = start;
            word.end = end;
        }
    }
    // The last word has no following word event to close it.
    closeWord();
    out.phones = MakeContiguous(out.phones, duration);
    return true;
}

}  // namespace corpus
