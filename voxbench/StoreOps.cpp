// Copying a time range into a store, deleting a range and inserting a store: the steps
// under every edit and the undo.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "voxbench/WaveEditor.h"
#include "voxbench/WaveStore.h"
#include "voxbench/ZeroKey.h"

using voxbench::WaveStore;

namespace {
// Rounds to the nearest whole ms, with halves going upward: 2.5 gives 3 and -2.5 gives -2.
int Round(double t) { return int(std::floor(t + 0.5)); }

// The expression a key sets. Two of these are compared to decide whether a boundary key is needed.
// Level 128 with index 0 stands for the case where no key is in force.
struct Expression {
    int32_t index = 0, level = 128;
    bool operator==(const Expression&) const = default;
};
Expression ExpressionOf(const VisualKey& k) { return {k.expressionIndex, k.expressionLevel}; }

// Converts 16-bit samples from one rate to another by linear interpolation.
bool ConvertStore(WaveStore& store, const WAVEFORMATEX& to) {
    // Equal sample and byte rates leave the store as it is.
    if (store.format.nSamplesPerSec == to.nSamplesPerSec && store.format.nAvgBytesPerSec == to.nAvgBytesPerSec)
        return true;
    // A zero rate on either side would divide by zero, so the conversion is refused and the store
    // is left unchanged.
    if (!store.format.nAvgBytesPerSec || !to.nSamplesPerSec) return false;
    // The byte count scales with the byte-rate ratio. 44100 bytes at 44100 bytes/s become 88200
    // bytes at 88200 bytes/s.
    uint64_t size = uint64_t(store.byteCount) * to.nAvgBytesPerSec / store.format.nAvgBytesPerSec;
    // The result is kept even, so it holds whole 16-bit samples.
    size &= ~uint64_t(1);
    // The new size must still fit the 32-bit byteCount.
    if (size > 0xFFFFFFF0u) return false;
    try {
        std::vector<uint8_t> out(size);
        const size_t n = store.byteCount / 2, m = size / 2;
        const int16_t* s = reinterpret_cast<const int16_t*>(store.samples.data());
        int16_t* d = reinterpret_cast<int16_t*>(out.data());
        // Each output sample is treated as one channel of int16. The test n > 0 keeps an empty
        // source from being read.
        for (size_t j = 0; j < m && n > 0; ++j) {
            // x is the source position. From 22050 to 44100 Hz, j = 3 gives x = 1.5.
            const double x = double(j) * store.format.nSamplesPerSec / to.nSamplesPerSec;
            // Positions past the end are clamped to the last source sample.
            size_t k = std::min(size_t(x), n - 1);
            // The last source sample has no successor, so it is held flat.
            const double diff = k + 1 < n ? double(s[k + 1]) - double(s[k]) : 0.0;
            // The step is truncated toward zero. With s[1] = 100, s[2] = 201 and x = 1.5, this
            // gives 100 + 50 = 150.
            const double v = double(s[k]) + std::trunc((x - double(k)) * diff);
            d[j] = int16_t(std::clamp(v, -32768.0, 32767.0));
        }
        // The store changes only after the whole output is built, so a failed allocation leaves it
        // untouched.
        store.samples.swap(out);
        store.byteCount = uint32_t(size);
        // Only the rates were compared, but the whole target format is taken.
        store.format = to;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
}  // namespace

int CWaveEditor::CopyRange(std::unique_ptr<WaveStore>& store, double t0, double t1, int includeEnd, bool withSamples) {
    try {
        // The store is created before any check, so an early return of 0 can leave a fresh, empty
        // store behind.
        if (!store) store = std::make_unique<WaveStore>();
    } catch (const std::bad_alloc&) {
        return 0;
    }
    double duration = t1 - t0;
    if (duration == 0 || !haveFormat_) return 0;
    // A range within 1 ms of the whole content becomes the whole content. With a total of 1000.4
    // ms, a range of 0.2 to 1000 (999.8 ms) becomes 0 to 1000.4.
    if (totalTime_ - duration < 1) t0 = 0, t1 = duration = totalTime_;
    WaveStore& s = *store;
    // The store's buffers are kept and refilled: the pages of a large block stay mapped
    // from one edit to the next instead of being given back and faulted in again.
    s.keys.clear();
    s.samples.clear();
    s.byteCount = 0, s.keyCount = 0;
    s.removed.reset();

    // Key times are whole ms, so they are compared against the rounded ends.
    const int rs = Round(t0), re = Round(t1);
    const int i0 = FindKeyAtTime(rs);
    int first = -1, last = -1;  // the copied keys
    // The key FindKeyAtTime gives for rs starts the run only if it lies before the rounded end.
    if (i0 >= 0 && keys_[size_t(i0)].time < re) {
        int i1 = i0 + 1;
        while (i1 < keyCount_ && keys_[size_t(i1)].time < re) ++i1;
        // When every later key lies before re, the last key closes the run.
        if (i1 >= keyCount_) i1 = keyCount_ - 1;
        if (i1 > i0) {
            first = i0;
            // The closing key is copied when includeEnd asks for it, or when it still lies inside
            // the range because of the clamp above.
            last = includeEnd || keys_[size_t(i1)].time < re ? i1 : i1 - 1;
        }
    }
    // The expression in force just before the range.
    int before = first >= 0 ? first - 1 : (i0 >= 0 ? i0 - 1 : keyCount_ - 1);
    VisualKey extra = voxbench::ZeroKey();
    extra.expressionLevel = 128;
    if (before >= 0) {
        extra.expressionIndex = keys_[size_t(before)].expressionIndex;
        extra.expressionLevel = keys_[size_t(before)].expressionLevel;
    }
    try {
        const int count = first >= 0 ? last - first + 1 : 0;
        // There is one slot more than the counted keys, for the extra key.
        s.keys.reserve(size_t(count) + 1);
        for (int i = 0; i < count; ++i) {
            VisualKey k = keys_[size_t(first + i)];
            // Copied key times are stored relative to the rounded start.
            k.time -= rs;
            s.keys.push_back(k);
        }
        // The extra key sits after the counted keys and is not included in keyCount. It carries
        // the expression in force before the range, or level 128 when no key precedes the range.
        s.keys.push_back(extra);
        s.keyCount = count;
        if (withSamples) {
            // Both the offset and the length are clamped to the bytes the wave holds, so a range
            // past the end copies fewer bytes or none.
            const uint32_t from = std::min(TimeToByte(t0), sampleBytes_);
            const uint32_t n = std::min<uint32_t>(TimeToByte(duration), from < sampleBytes_ ? sampleBytes_ - from : 0);
            s.samples.assign(samples_.begin() + from, samples_.begin() + from + n);
            s.byteCount = n;
        }
    } catch (const std::bad_alloc&) {
        // On failure the store is dropped entirely, and the caller sees a null store.
        store.reset();
        return 0;
    }
    s.duration = duration;
    // keySpan is the whole-ms span between the rounded ends. InsertStore shifts later keys by this
    // amount.
    s.keySpan = re - rs;
    s.format = format_;
    return 1;
}

int CWaveEditor::SaveUndo(std::unique_ptr<WaveStore>& store) {
    rememberedSelection_ = selection_;
    // The whole content is copied with its closing key included, and the selection is remembered
    // beside it.
    return CopyRange(store, 0, totalTime_, 1);
}

int CWaveEditor::DeleteRange(double t0, double t1, int includeEnd) {
    double duration = t1 - t0;
    // Ranges under 0.25 ms are ignored.
    if (duration < 0.25 || !haveFormat_) return 0;
    bool whole = false;
    if (totalTime_ - duration < 1) t0 = 0, t1 = duration = totalTime_, whole = true;
    const int s = Round(t0), e = Round(t1);
    const int i0 = FindKeyAtTime(s);
    int i1 = -1;
    if (i0 >= 0 && keys_[size_t(i0)].time < e) {
        i1 = i0 + 1;
        while (i1 < keyCount_ && keys_[size_t(i1)].time < e) ++i1;
        if (i1 >= keyCount_) i1 = keyCount_ - 1;
        // With a single key in the range there is no closing key.
        if (i1 <= i0) i1 = -1;
    }
    // A boundary at the end brings back the expression that followed the range.
    if (!whole && i1 >= 0 && keys_[size_t(i1)].time != e) {
        Expression atStart;
        // This is the key in force at s: i0 itself when it lies before s, otherwise the key before
        // it.
        const int inForce = keys_[size_t(i0)].time < s ? i0 : i0 - 1;
        if (inForce >= 0) atStart = ExpressionOf(keys_[size_t(inForce)]);
        const Expression after = ExpressionOf(keys_[size_t(i1)]);
        if (!(after == atStart)) {
            // The new key at e takes the expression that followed the range. Since it lies exactly
            // at e, it is removed only when includeEnd is set; otherwise the shift below moves it
            // to s.
            const int k = InsertKey(e);
            if (k >= 0) {
                VisualKey& b = keys_[size_t(k)];
                b.time = e;
                b.tensionFlag = 1;
                b.mouthPresent = 0;
                b.expressionIndex = after.index;
                b.expressionLevel = after.level;
                i1 = k;
            }
        }
    }
    int removeFrom = -1, removeTo = -1;  // inclusive
    if (i0 >= 0 && i1 >= 0) {
        removeFrom = i0;
        // When the whole content is deleted, the closing key always goes as well.
        removeTo = includeEnd || keys_[size_t(i1)].time < e || whole ? i1 : i1 - 1;
    } else if (i0 >= 0 && keys_[size_t(i0)].time >= s && keys_[size_t(i0)].time < e) {
        removeFrom = removeTo = i0;
    }
    // Samples.
    const auto [b0, b1] = RemovedBytes(t0, t1);
    if (b1 > b0) {
        // The bytes after the range move down over it.
        std::memmove(samples_.data() + b0, samples_.data() + b1, sampleBytes_ - b1);
        sampleBytes_ -= b1 - b0;
    }
    samples_.resize(sampleBytes_);
    // The total time is recomputed from the bytes; without a byte rate it becomes 0.
    totalTime_ = format_.nAvgBytesPerSec ? double(sampleBytes_) * 1000.0 / format_.nAvgBytesPerSec : 0;
    // Keys: those after the range move by the whole ms between the rounded ends, so that a
    // key at the end lands on the start and none passes another; a key that the sub-ms
    // rest pushes past the new end comes back to it.
    const int shift = e - s;
    if (i0 >= 0)
        for (int i = i0; i < keyCount_; ++i)
            if (keys_[size_t(i)].time > s) keys_[size_t(i)].time -= shift;
    if (removeFrom >= 0 && removeTo >= removeFrom) {
        // One move for the whole run of keys.
        std::move(keys_.begin() + removeTo + 1, keys_.begin() + keyCount_, keys_.begin() + removeFrom);
        const int removed = removeTo - removeFrom + 1;
        // Freed slots are reset to zero keys, so the table past keyCount_ holds no stale keys.
        std::fill(keys_.begin() + keyCount_ - removed, keys_.begin() + keyCount_, voxbench::ZeroKey());
        keyCount_ -= removed;
    }
    // A key that the rounding pushed past the shortened wave is pulled back to its end or dropped.
    KeepKeysInsideWave();
    RefreshViews();
    return 1;
}

std::pair<uint32_t, uint32_t> CWaveEditor::RemovedBytes(double t0, double t1) const {
    const uint32_t b0 = std::min(TimeToByte(t0), sampleBytes_);
    // A range that reaches the end takes every byte from its start.
    const uint32_t b1 = totalTime_ <= t1 ? sampleBytes_ : std::max(b0, std::min(TimeToByte(t1), sampleBytes_));
    return {b0, b1};
}

int CWaveEditor::MoveContentToStore(std::unique_ptr<WaveStore>& store) {
    rememberedSelection_ = selection_;
    RemoveDisorderedKeys();
    try {
        auto moved = std::make_unique<WaveStore>();
        // The table is copied before samples_ is moved, so a failed allocation here leaves the
        // editor's content as it was.
        moved->keys.assign(keys_.begin(), keys_.begin() + keyCount_);
        VisualKey extra = voxbench::ZeroKey();
        extra.expressionLevel = 128;
        // The extra key after the counted ones holds level 128 with index 0.
        moved->keys.push_back(extra);
        moved->keyCount = keyCount_;
        // The store takes the editor's sample block itself rather than a copy.
        moved->samples = std::move(samples_);
        moved->samples.resize(sampleBytes_);
        moved->byteCount = sampleBytes_;
        moved->duration = totalTime_;
        moved->keySpan = Round(totalTime_);
        moved->format = format_;
        store = std::move(moved);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // The swap leaves samples_ empty and without storage, whatever the move left in it.
    std::vector<uint8_t>().swap(samples_);
    sampleBytes_ = 0;
    totalTime_ = 0;
    keyCount_ = 0;
    RefreshViews();
    return 1;
}

int CWaveEditor::InsertStore(WaveStore* store, double t, bool consume, uint32_t* insertedAt, uint32_t* insertedBytes) {
    if (!store) return 0;
    // An empty store empties the wave and drops every key, but the format stays, and 0 is
    // returned.
    if (store->byteCount == 0) {
        std::vector<uint8_t>().swap(samples_);
        sampleBytes_ = 0, totalTime_ = 0, keyCount_ = 0;
        RefreshViews();
        return 0;
    }
    if (haveFormat_) {
        // The store is converted to the editor's rate first. If that fails, nothing has changed.
        if (!ConvertStore(*store, format_)) return 0;
    } else {
        // A wave without a format takes the store's format.
        format_ = store->format;
        haveFormat_ = true;
    }
    const int r = Round(t);
    int i = FindKeyAtTime(r);
    // Without a key at or after r, the last key is in force. A key after r means the key before it
    // is in force, unless that key is the first one.
    const int inForceIndex = i < 0 ? keyCount_ - 1 : (i >= 1 && keys_[size_t(i)].time > r ? i - 1 : i);
    Expression inForce;
    if (inForceIndex >= 0) inForce = ExpressionOf(keys_[size_t(inForceIndex)]);
    // The closing expression is the store's last counted key, or its extra key when it has no
    // keys.
    const Expression closing = ExpressionOf(store->keyCount > 0 ? store->keys[size_t(store->keyCount - 1)] : store->ExtraKey());
    const bool keyAtR = i >= 0 && keys_[size_t(i)].time == r;
    // The new key at r keeps index i, so the shift below carries it to the end of the inserted
    // range. There it restores the expression the later content had.
    if (!keyAtR && !(inForce == closing) && t < totalTime_) {
        const int k = InsertKey(r);
        if (k >= 0) {
            VisualKey& b = keys_[size_t(k)];
            b.time = r;
            b.tensionFlag = 1;
            b.mouthPresent = 0;
            b.expressionIndex = inForce.index;
            b.expressionLevel = inForce.level;
            i = k;
        }
    } else if (keyAtR) {
        VisualKey& k = keys_[size_t(i)];
        // A key already at r also moves behind the range. It is marked as a boundary if the
        // closing expression differs; otherwise it is unmarked, and removed when it carries no
        // mouth.
        if (!(ExpressionOf(k) == closing)) {
            k.tensionFlag = 1;
        } else {
            k.tensionFlag = 0;
            if (!k.mouthPresent) {
                DeleteKey(i);
                // If the last key was deleted, the insertion falls to the end of the table.
                if (i >= keyCount_) i = -1;
            }
        }
    }
    // Samples, capped at the voice-length limit.
    const uint64_t cap = uint64_t(kVoiceLimitMs / 1000) * format_.nAvgBytesPerSec;
    uint64_t size = uint64_t(sampleBytes_) + store->byteCount;
    if (size > cap) {
        Message(56);
        size = cap & ~uint64_t(1);
    }
    const uint32_t at = std::min(TimeToByte(t), sampleBytes_);
    if (insertedAt) *insertedAt = at;
    // Only the store bytes that fit are counted. With a cap of 100, at = 90 and a 30-byte store,
    // 10 bytes are counted.
    if (insertedBytes) *insertedBytes = uint32_t(std::min<uint64_t>(store->byteCount, size - std::min<uint64_t>(at, size)));
    std::vector<uint8_t> block;
    // Within the wave's own capacity the later samples move up in place: no new block.
    const bool inPlace = at <= size && sampleBytes_ <= size && samples_.size() == sampleBytes_ &&
                         samples_.capacity() >= size && !(consume && sampleBytes_ == 0);
    if (consume && sampleBytes_ == 0 && size == store->byteCount && store->samples.size() >= size) {
        block = std::move(store->samples);  // into an empty wave: the store's block is the wave
        block.resize(size);
    } else if (!inPlace) {
        try {
            block.resize(size);
        } catch (const std::bad_alloc&) {
            Message(10);
            return 0;
        }
        uint64_t pos = 0;
        // Each copy is cut at the capped size, so the tail of the wave is what is lost when the
        // cap applies.
        auto put = [&](const uint8_t* p, uint64_t n) {
            n = std::min<uint64_t>(n, size - pos);
            if (n) std::memcpy(block.data() + pos, p, n);
            pos += n;
        };
        put(samples_.data(), at);
        put(store->samples.data(), store->byteCount);
        put(samples_.data() + at, sampleBytes_ - at);
    }
    // Keys: the later ones move behind the inserted range, the store's come in between.
    const int shift = store->keySpan;
    std::vector<VisualKey> table;
    const int insertAt = i < 0 ? keyCount_ : i;
    try {
        int capacity = keyCapacity_;
        // When the table would fill, it is regrown with 64 spare slots.
        if (keyCount_ + store->keyCount + 1 >= capacity) capacity = keyCount_ + store->keyCount + 64;
        table.resize(size_t(capacity));
    } catch (const std::bad_alloc&) {
        Message(10);
        return 0;
    }
    // Unused slots past the merged keys are zero keys.
    std::fill(table.begin(), table.end(), voxbench::ZeroKey());
    int n = 0;
    for (int k = 0; k < insertAt; ++k) table[size_t(n++)] = keys_[size_t(k)];
    for (int k = 0; k < store->keyCount; ++k) {
        VisualKey key = store->keys[size_t(k)];
        // The store's relative key times become absolute at r.
        key.time += r;
        table[size_t(n++)] = key;
    }
    for (int k = insertAt; k < keyCount_; ++k) {
        VisualKey key = keys_[size_t(k)];
        // Later keys move by the store's keySpan, not by its byte length.
        key.time += shift;
        table[size_t(n++)] = key;
    }
    keys_.swap(table);
    keyCapacity_ = int(keys_.size());
    keyCount_ = n;
    keyTable_ = true;
    PublishContent();
    // The samples change only after every allocation has succeeded, so a return of 0 above leaves
    // the wave untouched.
    if (inPlace) {
        const uint64_t inserted = std::min<uint64_t>(store->byteCount, size - at);
        const uint64_t tail = std::min<uint64_t>(sampleBytes_ - at, size - at - inserted);
        samples_.resize(size);  // within the capacity: no reallocation
        // The tail must move before the store bytes are copied, because the copy lands where the
        // tail began.
        if (tail) std::memmove(samples_.data() + at + inserted, samples_.data() + at, tail);
        if (inserted) std::memcpy(samples_.data() + at, store->samples.data(), inserted);
    } else {
        samples_.swap(block);
    }
    sampleBytes_ = uint32_t(size);
    totalTime_ = double(sampleBytes_) * 1000.0 / format_.nAvgBytesPerSec;
    RefreshViews();
    // A boundary at the start of the inserted range.
    if (i > 0 && i < keyCount_) {
        const Expression opening =
            ExpressionOf(store->keyCount > 0 && store->keys[0].time == 0 ? store->keys[0] : store->ExtraKey());
        const Expression extra = ExpressionOf(store->ExtraKey());
        const Expression previous = ExpressionOf(keys_[size_t(i - 1)]);
        if (keys_[size_t(i)].time != r) {
            // When the store has no key at its start, a key at r gives back the expression the
            // store was copied under, unless that expression already holds there.
            if (!(previous == extra)) {
                const int k = InsertKey(r);
                if (k >= 0) {
                    VisualKey& b = keys_[size_t(k)];
                    b.time = r;
                    b.tensionFlag = 1;
                    b.expressionIndex = extra.index;
                    b.expressionLevel = extra.level;
                }
            }
        } else if (!(previous == opening)) {
            keys_[size_t(i)].tensionFlag = 1;
        }
    }
    EnsureKeyAtZeroAndTrim();
    RefreshViews();
    return 1;
}

void CWaveEditor::EnsureKeyAtZeroAndTrim() {
    // InsertKey(0) is called for an empty table or one whose first key is later than 0. The new
    // key gets level 128.
    if (keyCount_ == 0 || keys_[0].time != 0) {
        const int k = InsertKey(0);
        if (k >= 0) keys_[size_t(k)].expressionLevel = 128;
    }
    KeepKeysInsideWave();
}

// No key after the wave's last whole ms: the first key past it comes back to it (unless a
// key is there already), the later ones go.
void CWaveEditor::KeepKeysInsideWave() {
    const int end = LastKeyTime();
    int k = 0;
    while (k < keyCount_ && keys_[size_t(k)].time <= end) ++k;
    if (k == keyCount_) return;
    int kept = k;
    // With end 500 and keys at 480, 505 and 520, the key at 505 moves to 500 and the key at 520
    // goes. With keys at 500 and 505, the key at 505 goes.
    if (k == 0 || keys_[size_t(k - 1)].time < end) {
        keys_[size_t(k)].time = end;
        kept = k + 1;
    }
    std::fill(keys_.begin() + kept, keys_.begin() + keyCount_, voxbench::ZeroKey());
    keyCount_ = kept;
}
