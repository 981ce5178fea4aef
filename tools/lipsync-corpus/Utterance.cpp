/*
 * Builds longer utterances by concatenation. AppendUtterance adds speech and shifts its labels by
 * the current length. AppendSilence adds zero samples and one "sil" label. Both take label times
 * from Seconds(), so the labels stay in step with the samples only if every part shares item.rate.
 */
#include "tools/lipsync-corpus/Utterance.h"

#include <cmath>

namespace corpus {

void AppendUtterance(Utterance& item, const Utterance& next) {
    // The offset is the current length in seconds. For example 32000 samples at 16000 Hz shift
    // every label of `next` by 2.0 s.
    const double offset = item.Seconds();
    for (TimedLabel l : next.phones) {
        l.start += offset;
        l.end += offset;
        item.phones.push_back(std::move(l));
    }
    for (TimedLabel w : next.words) {
        w.start += offset;
        w.end += offset;
        item.words.push_back(std::move(w));
    }
    item.samples.insert(item.samples.end(), next.samples.begin(), next.samples.end());
}

void AppendSilence(Utterance& item, double seconds) {
    // Rounds the duration to whole samples. For example 0.25 s at 16000 Hz adds 4000 zeros. A
    // negative or tiny duration, or a rate of 0, adds nothing and no label.
    const size_t count = static_cast<size_t>(std::lround(std::max(0.0, seconds) * item.rate));
    if (count == 0) return;
    const double start = item.Seconds();
    item.samples.resize(item.samples.size() + count, 0.0f);
    // The label runs from the old end to the new end, so it covers exactly the samples added.
    item.phones.push_back({start, item.Seconds(), "sil"});
}

}  // namespace corpus
