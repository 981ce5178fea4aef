/*
 * Speaks text with flite's US English voices and reads phone and word timings straight from the
 * utterance. Speak gets a cached voice from voiceFor and synthesises, then converts the wave. It
 * walks the Segment relation to make one phone per segment, noting where each segment landed. That
 * record then gives each word the span from its first segment to its last.
 */
#include "tools/lipsync-corpus/FliteSynth.h"

#include <algorithm>
#include <unordered_map>

#include "tools/lipsync-corpus/PhoneMap.h"

extern "C" {
#include <flite/flite.h>
cst_voice* register_cmu_us_kal(const char* voxdir);
cst_voice* register_cmu_us_kal16(const char* voxdir);
cst_voice* register_cmu_us_awb(const char* voxdir);
cst_voice* register_cmu_us_rms(const char* voxdir);
cst_voice* register_cmu_us_slt(const char* voxdir);
}

namespace corpus {

const char* const FliteSynth::kVoices[] = {"kal16", "kal", "awb", "rms", "slt", nullptr};

FliteSynth::FliteSynth() { flite_init(); }

// Registers a voice on first use and keeps the pointer for later calls; an unknown name returns
// null and is not cached.
cst_voice* FliteSynth::voiceFor(const std::string& name) {
    if (auto it = voices_.find(name); it != voices_.end()) return it->second;
    cst_voice* v = nullptr;
    if (name == "kal") v = register_cmu_us_kal(nullptr);
    else if (name == "kal16") v = register_cmu_us_kal16(nullptr);
    else if (name == "awb") v = register_cmu_us_awb(nullptr);
    else if (name == "rms") v = register_cmu_us_rms(nullptr);
    else if (name == "slt") v = register_cmu_us_slt(nullptr);
    if (v) voices_[name] = v;
    return v;
}

bool FliteSynth::Speak(const std::string& voiceName, const std::string& text, double durationStretch,
                       Utterance& out, std::string* error) {
    out = Utterance();
    cst_voice* voice = voiceFor(voiceName);
    if (!voice) {
        if (error) *error = "unknown flite voice " + voiceName;
        return false;
    }
    // The feature lives on the cached voice, so it is set on every call instead of carrying over
    // from the previous one.
    feat_set_float(voice->features, "duration_stretch", static_cast<float>(durationStretch));
    cst_utterance* utt = flite_synth_text(text.c_str(), voice);
    cst_wave* wave = utt ? utt_wave(utt) : nullptr;
    if (!wave || wave->num_samples <= 0) {
        // The utterance is freed on this path and again after the labels are read.
        if (utt) delete_utterance(utt);
        if (error) *error = "flite produced no audio for: " + text;
        return false;
    }
    out.rate = static_cast<uint32_t>(wave->sample_rate);
    out.samples.resize(static_cast<size_t>(wave->num_samples));
    for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = wave->samples[i] / 32768.0f;

    std::unordered_map<const cst_item*, size_t> segmentIndex;
    double previousEnd = 0.0;
    bool ok = true;
    for (cst_item* s = relation_head(utt_relation(utt, "Segment")); s; s = item_next(s)) {
        const std::string name = item_feat_string(s, "name");
        const double end = item_feat_float(s, "end");
        const std::string phone = FlitePhone(name);
        if (phone.empty()) {
            if (error) *error = "flite segment outside the phone set: " + name;
            ok = false;
            break;
        }
        // Keyed by the segment item, so the word boundaries found through SylStructure can be
        // mapped back to phone labels.
        segmentIndex[s] = out.phones.size();
        out.phones.push_back({previousEnd, end, phone});
        // A segment that ends before the previous end does not pull the later starts back.
        previousEnd = std::max(previousEnd, end);
    }
    if (ok) {
        for (cst_item* w = relation_head(utt_relation(utt, "Word")); w; w = item_next(w)) {
            cst_item* ws = item_as(w, "SylStructure");
            if (!ws) continue;
            // A word's SylStructure daughters are its syllables, and theirs are its segments: the
            // first segment of the first syllable and the last segment of the last syllable bound
            // the word.
            cst_item* first = item_daughter(item_daughter(ws));
            cst_item* last = item_last_daughter(item_last_daughter(ws));
            if (!first || !last) continue;
            // item_as gives the same item in the Segment relation, whose pointers are the map's
            // keys.
            auto a = segmentIndex.find(item_as(first, "Segment"));
            auto b = segmentIndex.find(item_as(last, "Segment"));
            if (a == segmentIndex.end() || b == segmentIndex.end()) continue;
            out.words.push_back({out.phones[a->second].start, out.phones[b->second].end, item_feat_string(w, "name")});
        }
    }
    delete_utterance(utt);
    if (ok) out.phones = MakeContiguous(out.phones, out.Seconds());
    return ok;
}

}  // namespace corpus
