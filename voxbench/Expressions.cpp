// Expression ranges of the key table: reading the selection's expression, writing one
// with boundary keys at both ends, the edit request offered to the host, and the marking
// of expression boundaries after analysis.
#include <algorithm>
#include <cmath>

#include "voxbench/ExpressionLevels.h"
#include "voxbench/WaveEditor.h"
#include "voxbench/WaveStore.h"

using voxbench::LevelToPercent;
using voxbench::PercentToLevel;

namespace {
// Rounds halves upward, so 2.5 gives 3 and -0.5 gives 0.
int Round(double t) { return int(std::floor(t + 0.5)); }
}  // namespace

float CWaveEditor::FloatRangeValue(float p, float low, float middle, float high) {
    return voxbench::FloatRange(p, low, middle, high);
}

// Sets the boundary flag on key 0 and on each key whose index or level differs from the key before
// it. It never clears a flag, and it returns 1 whenever the table has a key.
int CWaveEditor::BlockVisual() {
    int marked = 0;
    for (int i = 0; i < keyCount_; ++i) {
        VisualKey& k = keys_[size_t(i)];
        if (i == 0 || k.expressionIndex != keys_[size_t(i - 1)].expressionIndex ||
            k.expressionLevel != keys_[size_t(i - 1)].expressionLevel) {
            k.tensionFlag = 1;
            marked = 1;
        }
    }
    return marked;
}

namespace {
// 1 when no two consecutive keys from the selection's start up to the last key before its
// end differ in the field.
template <typename Field>
int IsUniform(const std::vector<VisualKey>& keys, int first, int count, double end, Field field) {
    // With no key at or after the start, the field counts as uniform.
    if (first < 0) return 1;
    // Each key is compared only with its predecessor from `first` on, so a key before the
    // selection's start plays no part.
    for (int i = first + 1; i < count && keys[size_t(i)].time < end; ++i)
        if (field(keys[size_t(i)]) != field(keys[size_t(i - 1)])) return 0;
    return 1;
}
}  // namespace

int CWaveEditor::IsUniformExpression() const {
    return IsUniform(keys_, FindKeyAtTime(int(SelectionStart())), keyCount_, SelectionEnd(),
                     [](const VisualKey& k) { return k.expressionIndex; });
}
int CWaveEditor::IsUniformLevel() const {
    return IsUniform(keys_, FindKeyAtTime(int(SelectionStart())), keyCount_, SelectionEnd(),
                     [](const VisualKey& k) { return k.expressionLevel; });
}
int CWaveEditor::IsUniformCloseMouth() const {
    return IsUniform(keys_, FindKeyAtTime(int(SelectionStart())), keyCount_, SelectionEnd(),
                     [](const VisualKey& k) { return k.closeMouth; });
}

// Fills the record with the values in effect at the selection's start and marks each field uniform
// only if every key from the start up to the last key before the end shares that value.
void CWaveEditor::GetVisualInfo(YKEDITINFO* info) {
    if (!info) return;
    info->expression = 0, info->level = 50, info->closeMouth = 0;
    info->expressionFlag = info->levelFlag = info->closeMouthFlag = 0;
    // Without keys or a wave, all three flags stay 0.
    if (keyCount_ <= 0 || totalTime_ <= 0 || !HasWave()) return;
    const int s = int(SelectionStart()), e = int(SelectionEnd());
    const int i = FindKeyAtTime(s);
    info->expressionFlag = info->levelFlag = info->closeMouthFlag = 1;
    // No key at or after the start: the flags stay 1 and the default values stay.
    if (i < 0) return;
    // Values come from the key exactly at the start, or else from the key before it. When key 0
    // already lies after the start, the defaults stay.
    const int atStart = keys_[size_t(i)].time <= s ? i : i - 1;
    if (atStart >= 0) {
        const VisualKey& k = keys_[size_t(atStart)];
        info->expression = k.expressionIndex;
        info->level = LevelToPercent(k.expressionLevel);
        info->closeMouth = k.closeMouth;
    }
    int j = FindKeyAtTime(e);
    if (j < 0) j = i;
    // Steps back from the first key at or after the end to the last key before it.
    if (j > 0 && keys_[size_t(j)].time >= e) --j;
    // Every key from the start up to the last one before the end takes part.
    for (int k = i; k <= j; ++k) {
        const VisualKey& key = keys_[size_t(k)];
        if (key.expressionIndex != info->expression) info->expressionFlag = 0;
        if (LevelToPercent(key.expressionLevel) != info->level) info->levelFlag = 0;
        // Once the close-mouth values differ, the reported value drops to 0, and later keys are
        // compared against 0.
        if (key.closeMouth != info->closeMouth) info->closeMouthFlag = 0, info->closeMouth = 0;
    }
}

// An empty selection changes nothing. Otherwise the host sees the current values, may change them,
// and a zero answer from RequireEdit leaves the keys untouched.
int CWaveEditor::RequestEdit() {
    if (selection_.waveAnchor == selection_.waveCursor) return 0;
    YKEDITINFO info = voxbench::MakeEditRequest(keys_.data(), keyCount_, FindKeyAtTime(int(SelectionStart())),
                                                IsUniformExpression(), IsUniformLevel(), IsUniformCloseMouth());
    if (!RequireEdit(&info)) return 0;
    voxbench::ClampEditRequest(info);
    EditExpression(&info, 0);
    return 1;
}

void CWaveEditor::EditExpression(YKEDITINFO* info, int) {
    if (!info || keyCount_ <= 0) return;
    // Whole ms inside the wave: a selection to the very end ends on the last whole ms.
    const int last = LastKeyTime();
    // Example: with the last key at 5000 ms, a selection ending at 5000.4 ms ends at 5000.
    const int s = std::min(Round(SelectionStart()), last), e = std::min(Round(SelectionEnd()), last);
    if (s >= e) return;
    int i = FindKeyAtTime(s);
    // The last key from i on that is not later than e; key i itself counts when it lies
    // after s (a start key goes in before it), so that a key exactly at e is found.
    int j = -1;
    if (i >= 0)
        for (int k = keys_[size_t(i)].time == s ? i + 1 : i; k < keyCount_ && keys_[size_t(k)].time <= e; ++k) j = k;
    // The snapshot is taken before any key or sample changes, and any pending redo is dropped.
    SaveUndo(undoStore_);
    redoState_ = 0;

    struct Values {
        int32_t index = 0, level = 128, closeMouth = 0;
    };
    auto valuesOf = [](const VisualKey& k) { return Values{k.expressionIndex, k.expressionLevel, k.closeMouth}; };
    // Key j holds the values in effect at e, and the range's end key returns to them. With no such
    // key they are index 0, level 128 and an open mouth.
    const Values after = j >= 0 ? valuesOf(keys_[size_t(j)]) : Values{};
    const Values start = i >= 0 ? valuesOf(keys_[size_t(i)]) : Values{};
    // A field the host leaves non-uniform is not applied, and the record reports the end values
    // for it.
    if (!info->expressionFlag) info->expression = after.index;
    if (!info->levelFlag) info->level = LevelToPercent(after.level);
    if (!info->closeMouthFlag) info->closeMouth = after.closeMouth;
    const Values applied{info->expression, PercentToLevel(info->level), info->closeMouth};

    // Start key.
    if (i < 0 || keys_[size_t(i)].time != s) {
        const int k = InsertKey(s);
        if (k < 0) return;
        VisualKey& key = keys_[size_t(k)];
        key.time = s;
        key.expressionIndex = info->expressionFlag ? applied.index : start.index;
        key.expressionLevel = info->levelFlag ? applied.level : start.level;
        key.closeMouth = info->closeMouthFlag ? applied.closeMouth : start.closeMouth;
        // An insert at or before j shifts the old end key up by one. For example, if j was 7 and
        // the start key goes in at 5, j becomes 8.
        if (j >= 0 && j >= k) ++j;
        i = k;
    }
    // End key.
    if (j < 0 || keys_[size_t(j)].time != e) {
        const int k = InsertKey(e);
        if (k < 0) return;
        keys_[size_t(k)].time = e;
        j = k;
    }
    keys_[size_t(i)].time = s;
    keys_[size_t(j)].time = e;
    if (info->expressionFlag || info->levelFlag) keys_[size_t(i)].tensionFlag = keys_[size_t(j)].tensionFlag = 1;
    // Keys from the start up to just before the end key take the applied values, and the end key
    // restores the values that were in effect at e.
    for (int k = i; k < j; ++k) {
        VisualKey& key = keys_[size_t(k)];
        if (info->expressionFlag) key.expressionIndex = applied.index;
        if (info->levelFlag) key.expressionLevel = applied.level;
        if (info->closeMouthFlag) key.closeMouth = applied.closeMouth;
    }
    keys_[size_t(j)].expressionIndex = after.index;
    keys_[size_t(j)].expressionLevel = after.level;
    keys_[size_t(j)].closeMouth = after.closeMouth;
    // Clean-up inside the range.
    int compare = i;
    for (int k = i + 1; k < j;) {
        VisualKey& key = keys_[size_t(k)];
        const VisualKey& prev = keys_[size_t(compare)];
        if (key.tensionFlag && !info->expressionFlag && !info->levelFlag) {
            ++k;
        } else if (key.expressionIndex == prev.expressionIndex && key.expressionLevel == prev.expressionLevel &&
                   key.closeMouth == prev.closeMouth) {
            if (key.mouthPresent) {
                key.tensionFlag = 0;
                ++k;
            } else {
                DeleteKey(k);
                // Keeps j on the end key after the deletion shifts it down by one.
                --j;
            }
        } else {
            compare = k;
            ++k;
        }
    }
    // The voice effects run over the same whole-ms range, after the undo snapshot above.
    EditVoice(s, e, info);
    selection_.timeAnchor = s;
    selection_.timeCursor = e;
    const double n = SampleCount();
    // Rounded sample positions, for example 44100 samples over 1000 ms with s at 250 gives 11025.
    selection_.waveAnchor = totalTime_ > 0 ? int64_t(n * s / totalTime_ + 0.5) : 0;
    selection_.waveCursor = totalTime_ > 0 ? int64_t(n * e / totalTime_ + 0.5) : 0;
    SyncUpdate();
    changed_ = 1;
}
