// The key table: lookup by time, insertion and deletion, and the clean-ups that keep its
// times non-negative and strictly increasing.
#include <algorithm>
#include <cstring>
#include <new>

#include "voxbench/WaveEditor.h"
#include "voxbench/ZeroKey.h"

using voxbench::ZeroKey;

// Grows by the shortfall rounded up to a multiple of 256, and by at least 256. For example,
// capacity 0 with n 2 gives 256, and capacity 256 with n 300 gives 512. On a failed allocation it
// returns false and the table keeps its size.
bool CWaveEditor::EnsureKeyCapacity(int n) {
    if (keyTable_ && keyCapacity_ >= n) return true;
    try {
        const int grown = std::max(keyCapacity_, 0) + std::max(256, (n - keyCapacity_ + 255) / 256 * 256);
        keys_.resize(size_t(grown), ZeroKey());
        keyCapacity_ = grown;
        keyTable_ = true;
        PublishContent();  // the table may have moved
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Returns the first key whose time is not before t, or -1. The search starts at the proportional
// guess and walks to it, which relies on increasing times. For example, 100 keys over 2000 ms with
// t 500 starts at key 25.
int CWaveEditor::FindKeyAtTime(int t) const {
    if (keyCount_ <= 0 || totalTime_ <= 0) return -1;
    int64_t guess = int64_t(double(keyCount_) * double(t) / totalTime_);
    int i = int(std::clamp<int64_t>(guess, 0, keyCount_ - 1));
    while (i > 0 && keys_[size_t(i - 1)].time >= t) --i;
    while (i < keyCount_ && keys_[size_t(i)].time < t) ++i;
    return i < keyCount_ ? i : -1;
}

int CWaveEditor::InsertKey(int t) {
    // Keeps at least one spare slot beyond the keys, so the shift below can write at index
    // keyCount_.
    if (keyCount_ + 1 >= keyCapacity_ || keyCapacity_ == 0) {
        if (!EnsureKeyCapacity(keyCount_ + 2)) return -1;
    }
    const int i = FindKeyAtTime(t);
    // Fails with -1 when a key next to the insert position, from index 1 up to the last key,
    // already has time t.
    for (int j = i - 1; j <= i + 1; ++j)
        if (i >= 0 && j >= 1 && j <= keyCount_ - 1 && keys_[size_t(j)].time == t) return -1;
    // No key at or after t: the new key is appended.
    if (i < 0) {
        keys_[size_t(keyCount_)] = ZeroKey();
        return keyCount_++;
    }
    std::move_backward(keys_.begin() + i, keys_.begin() + keyCount_, keys_.begin() + keyCount_ + 1);
    keys_[size_t(i)] = ZeroKey();
    ++keyCount_;
    return i;
}

// Out-of-range indices are ignored. The freed last slot is reset to the zero key.
void CWaveEditor::DeleteKey(int i) {
    if (i < 0 || i >= keyCount_) return;
    std::move(keys_.begin() + i + 1, keys_.begin() + keyCount_, keys_.begin() + i);
    --keyCount_;
    keys_[size_t(keyCount_)] = ZeroKey();
}

// Keeps each key that is non-negative and later than the last kept one. For example, times 0, 10,
// 5, 20 become 0, 10, 20.
void CWaveEditor::RemoveDisorderedKeys() {
    int kept = 0;
    for (int i = 0; i < keyCount_; ++i) {
        const VisualKey& k = keys_[size_t(i)];
        if (k.time < 0 || (kept > 0 && k.time <= keys_[size_t(kept - 1)].time)) continue;
        keys_[size_t(kept++)] = k;
    }
    for (int i = kept; i < keyCount_; ++i) keys_[size_t(i)] = ZeroKey();
    keyCount_ = kept;
}

void CWaveEditor::EnsureContentEndKeys() {
    // Without a window a content that has keys keeps them as they are.
    if (!HasWave() || (!HasWindow() && keyCount_ > 0) || !EnsureKeyCapacity(keyCount_ + 3)) return;
    EnsureEndKeys();
    RefreshKeyTrack();
}

// Adds boundary keys at 0 and at the last key time when missing, each with level 128 (50 percent)
// and its flag set. An insert that fails adds nothing.
void CWaveEditor::EnsureEndKeys() {
    if (!HasWave() || !keyTable_) return;
    auto boundary = [&](int t) {
        const int i = InsertKey(t);
        if (i < 0) return;
        VisualKey& k = keys_[size_t(i)];
        k = ZeroKey();
        k.time = t;
        k.tensionFlag = 1;
        k.expressionLevel = 128;
    };
    if (keyCount_ == 0 || keys_[0].time != 0) boundary(0);
    const int end = LastKeyTime();
    if (keyCount_ == 0 || keys_[size_t(keyCount_ - 1)].time != end) boundary(end);
}
