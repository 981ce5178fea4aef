/*
 * Turns espeak-ng phoneme events into timed phone spans, then samples those spans every
 * kVisualStepMs into mouth notices. PhoneSpans splits each event's time evenly among its phones.
 * VisualNotices walks the spans with one forward index, so the spans must be in time order.
 */
#include "platform/speech/espeak/VisualSchedule.h"

namespace platform::speech {

std::vector<PhoneSpan> PhoneSpans(const std::vector<PhonemeEvent>& events, uint32_t endMs, const PhoneTable& table) {
    std::vector<PhoneSpan> spans;
    for (size_t i = 0; i < events.size(); ++i) {
        const uint32_t start = events[i].timeMs;
        uint32_t end = i + 1 < events.size() ? events[i + 1].timeMs : endMs;
        // Out-of-order times give an empty span, which the b > a check then drops.
        if (end < start) end = start;
        const std::vector<std::string>& phones = table.Lookup(events[i].mnemonic);
        const uint32_t n = uint32_t(phones.size());
        for (uint32_t k = 0; k < n; ++k) {
            // Integer split without gaps: 100..190 ms over 3 phones gives 100–130, 130–160 and
            // 160–190; phones whose share rounds to 0 ms are dropped.
            const uint32_t a = start + (end - start) * k / n, b = start + (end - start) * (k + 1) / n;
            if (b > a) spans.push_back({a, b, phones[k]});
        }
    }
    return spans;
}

namespace {

// A phone without a shape keeps phone -1 and hasMouth false; only mouth bytes 0, 1 and 7 are set.
VisualNotice NoticeAt(uint32_t t, const std::string& phone, const PhoneShapes& shapes) {
    VisualNotice v;
    v.timeMs = t;
    if (auto it = shapes.find(phone); it != shapes.end()) {
        v.phone = it->second.phone;
        v.hasMouth = true;
        v.mouth[0] = it->second.mouth.height;
        v.mouth[1] = it->second.mouth.width;
        v.mouth[7] = it->second.mouth.tension;
    }
    return v;
}

}  // namespace

std::vector<VisualNotice> VisualNotices(const std::vector<PhoneSpan>& spans, uint32_t endMs, const PhoneShapes& shapes) {
    static const std::string kSilence = "sil";
    std::vector<VisualNotice> notices;
    // One notice per step below endMs, plus the closing one.
    notices.reserve(endMs / kVisualStepMs + 2);
    size_t s = 0;
    for (uint32_t t = 0; t < endMs; t += kVisualStepMs) {
        while (s < spans.size() && spans[s].endMs <= t) ++s;
        // Times before the first span, in gaps or after the last span give silence.
        const bool inside = s < spans.size() && spans[s].startMs <= t;
        notices.push_back(NoticeAt(t, inside ? spans[s].phone : kSilence, shapes));
    }
    // Always present; with endMs 0 it is the only notice.
    notices.push_back(NoticeAt(endMs, kSilence, shapes));
    return notices;
}

}  // namespace platform::speech
