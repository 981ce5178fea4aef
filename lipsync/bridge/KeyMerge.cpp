/*
 * Converts the lip-sync engine's speech-target keys into visual keys. Times become whole ms and
 * values become bytes, and MergeTargetKeys builds one key per distinct mouth-target time into a
 * KeyTable, carrying the other targets' last bytes. CloseMouthInSilences and RestOutsideSound
 * overwrite chosen keys with the neutral mouth (128, 0, 0). FitKeysToVoice moves the keys clear of
 * negative times and pads the PCM voice to match, rolling the keys back if the padding cannot be
 * allocated.
 */
#include "lipsync/bridge/KeyMerge.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

namespace lipsync::bridge {

namespace {
constexpr int kMouthTargets = 3;  // width, height, tension

// Saturates rather than wraps when a shift pushes a time past int32.
int32_t ClampMs(int64_t ms) { return static_cast<int32_t>(std::clamp<int64_t>(ms, INT32_MIN, INT32_MAX)); }

// Any target other than 0 or 1 selects tension.
uint8_t& MouthByte(VisualKey& k, int target) {
    return target == 0 ? k.mouthWidth : target == 1 ? k.mouthHeight : k.mouthTension;
}
}  // namespace

int32_t SecondsToMs(double seconds) {
    // Truncated first, so 0.0019 s gives 1 ms and -0.0009 s gives 0.
    const double ms = std::trunc(seconds * 1000.0);
    // NaN would fail both comparisons below, so it is caught here; infinities reach the clamps.
    if (std::isnan(ms)) return 0;
    if (ms <= double(INT32_MIN)) return INT32_MIN;
    if (ms >= double(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(ms);
}

uint8_t ValueToByte(double value) {
    const double v = value * 255.0;
    // For example, 0.5 gives 127.5, truncated to 127, and 1.0 gives 255.
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(v);
}

bool MergeTargetKeys(const TargetKeyTable& targets, KeyTable& keys) {
    keys.Clear();
    size_t sum = 0;
    for (const auto& t : targets) sum += t.size();
    // At most one key is appended per mouth-target key, so reserving sum + 32 keeps Append from
    // growing during the merge.
    if (!keys.EnsureKeys(sum + 32)) return false;

    // next[t] is the cursor into target t. Each pass consumes only one head per target, so two
    // keys of one target at the same time give two merged keys at that time.
    std::vector<size_t> next(targets.size(), 0);
    uint8_t carried[kMouthTargets] = {128, 0, 0};
    VisualKey record;
    bool begun = false;
    for (;;) {
        bool any = false;
        int32_t step = 0;
        // step is the earliest head time over all targets, whether mouth or not.
        for (size_t t = 0; t < targets.size(); ++t)
            if (next[t] < targets[t].size() && (!any || targets[t][next[t]].timeMs < step))
                step = targets[t][next[t]].timeMs, any = true;
        if (!any) break;  // every target's keys are used up

        if (!begun) {
            // A new record starts from the carried bytes, so a target without a key at this time
            // keeps its last value. For example, width keys at 0 and 100 ms and a height key at 50
            // give keys at 0 (w0, 0, 0), 50 (w0, h50, 0) and 100 (w100, h50, 0).
            record = VisualKey{};
            for (int m = 0; m < kMouthTargets; ++m) MouthByte(record, m) = carried[m];
            begun = true;
        }
        bool mouth = false;
        for (size_t t = 0; t < targets.size(); ++t) {
            if (next[t] >= targets[t].size() || targets[t][next[t]].timeMs != step) continue;
            // Only the first three targets set bytes; the others just advance their cursors.
            if (t < kMouthTargets) {
                const uint8_t b = ValueToByte(targets[t][next[t]].value);
                MouthByte(record, int(t)) = b;
                carried[t] = b;
                mouth = true;
            }
            ++next[t];
        }
        if (!mouth) continue;  // only other targets at this time: the record waits
        record.time = step;
        record.expressionIndex = 0;
        record.expressionLevel = 128;
        record.mouthPresent = 1;
        if (!keys.Append(record)) return false;
        // The next key starts again from the carried bytes.
        begun = false;
    }
    return true;
}

void CloseMouthInSilences(const std::vector<SilenceSpan>& silences, KeyTable& keys) {
    // Every span is checked against every key, so overlapping spans do no harm.
    for (const SilenceSpan& s : silences)
        for (VisualKey& k : keys.Keys())
            if (k.time >= s.startMs && k.time < s.endMs) k.mouthWidth = 128, k.mouthHeight = 0, k.mouthTension = 0;
}

void RestOutsideSound(const SoundSpan& sound, KeyTable& keys) {
    if (!sound.phonemes) return;
    for (VisualKey& k : keys.Keys())
        if (!sound.sound || k.time < sound.startMs || k.time >= sound.endMs)
            k.mouthWidth = 128, k.mouthHeight = 0, k.mouthTension = 0;
}

uint32_t MsToBytes(uint64_t bytes, double durationMs, double ms) {
    if (bytes == 0 || durationMs <= 0) return 0;
    // Adding 0.5 and then truncating rounds to the nearest byte. For example, 32000 bytes over
    // 1000 ms at 10.33 ms gives 330.56 + 0.5, truncated to 331, which becomes 330 once the low bit
    // is cleared.
    const double at = double(bytes) * ms / durationMs + 0.5;
    if (at <= 0) return 0;
    const uint64_t whole = at >= double(UINT32_MAX) ? UINT32_MAX : uint64_t(at);
    return static_cast<uint32_t>(whole & ~uint64_t(1));
}

bool FitKeysToVoice(std::vector<uint8_t>& pcm, unsigned bytesPerSample, double durationMs, KeyTable& keys,
                    int32_t* leadMs) {
    // Zeroed first, so that every early return reports no lead.
    if (leadMs) *leadMs = 0;
    if (keys.Count() == 0) return true;
    const int64_t first = keys[0].time, last = keys[keys.Count() - 1].time;
    // For example, a first key at -40 ms gives a lead of 40, and a last key at 1012.4 ms over a
    // 1000 ms voice gives a tail of 12.
    const int64_t lead = first < 0 ? -first : 0;
    const double tail = double(last) > durationMs ? std::round(double(last) - durationMs) : 0.0;
    auto shift = [&](int64_t by) {
        for (VisualKey& k : keys.Keys()) k.time = ClampMs(int64_t(k.time) + by);
    };
    if (lead > 0) shift(lead);
    if (leadMs) *leadMs = ClampMs(lead);

    // The keys stay moved, and leadMs stays set, even when there is no voice to pad.
    if (pcm.empty() || bytesPerSample == 0) return true;  // no voice to fit
    const uint64_t front = MsToBytes(pcm.size(), durationMs, double(lead));
    // unit is 25 samples in bytes, which is 50 for 16-bit samples.
    const uint64_t unit = 25u * bytesPerSample;
    uint64_t size = pcm.size() + front + MsToBytes(pcm.size(), durationMs, tail);
    // Rounded up to whole units: 1010 bytes of 16-bit samples become 1050.
    size = (size + unit - 1) / unit * unit;
    if (size == pcm.size()) return true;
    if (size <= pcm.capacity()) {
        // In place, with no second copy of a long voice: the bytes past the old end come
        // zeroed, the samples move up by the lead, and the lead is zeroed.
        const size_t old = pcm.size();
        pcm.resize(size);
        // The ranges overlap whenever front < old, hence memmove. The bytes past front + old keep
        // the zeros from resize, which form the tail.
        std::memmove(pcm.data() + front, pcm.data(), old);
        std::memset(pcm.data(), 0, front);
        return true;
    }
    try {
        // Allocated zeroed, so both the lead and the tail are silence.
        std::vector<uint8_t> padded(size, 0);
        std::memcpy(padded.data() + front, pcm.data(), pcm.size());
        pcm.swap(padded);
    } catch (const std::bad_alloc&) {
        // The keys are moved back and the lead reported as 0, so the caller sees the keys and
        // voice as they were.
        if (lead > 0) shift(-lead);
        if (leadMs) *leadMs = 0;
        return false;
    } catch (const std::length_error&) {
        if (lead > 0) shift(-lead);
        if (leadMs) *leadMs = 0;
        return false;
    }
    return true;
}

}  // namespace lipsync::bridge
