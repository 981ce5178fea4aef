// The undo steps of a cut and of a paste into an empty selection: the key table and the
// bytes the edit took out or put in, which the clip holds as well, instead of a copy of the
// whole content. Undo puts the bytes back in (or takes them out) inside the wave's own
// block and swaps the key tables; a second undo does the opposite.
#include <cstring>
#include <new>

#include "voxbench/WaveEditor.h"
#include "voxbench/WaveStore.h"
#include "voxbench/ZeroKey.h"

using voxbench::WaveStore;

int CWaveEditor::SaveCutUndo(double t0, double t1, bool clipped) {
    if (!HasWave() || !haveFormat_ || samples_.size() != sampleBytes_) return 0;
    rememberedSelection_ = selection_;
    if (!CopyRange(undoStore_, 0, totalTime_, 1, false)) return 0;
    const auto [b0, b1] = RemovedBytes(t0, t1);
    try {
        auto removed = std::make_unique<WaveStore::Removed>();
        removed->at = b0;
        removed->bytes = b1 - b0;
        removed->contentBytes = sampleBytes_ - (b1 - b0);
        // The clip starts where the cut does (both from the same byte of the same range).
        if (clipped && clipStore_ && !clipStore_->removed && clipStore_->samples.size() >= clipStore_->byteCount) {
            removed->shared = &clipStore_->samples;
            removed->sharedBytes = std::min(clipStore_->byteCount, b1 - b0);
        }
        removed->tail.assign(samples_.begin() + b0 + removed->sharedBytes, samples_.begin() + b1);
        undoStore_->removed = std::move(removed);
    } catch (const std::bad_alloc&) {
        undoStore_.reset();
        return 0;
    }
    return 1;
}

int CWaveEditor::SavePasteUndo(double t) {
    if (!HasWave() || !haveFormat_ || samples_.size() != sampleBytes_ || !clipStore_) return 0;
    const WaveStore& clip = *clipStore_;
    const uint64_t cap = uint64_t(kVoiceLimitMs / 1000) * format_.nAvgBytesPerSec;
    if (clip.removed || clip.byteCount == 0 || clip.samples.size() < clip.byteCount ||
        clip.format.nSamplesPerSec != format_.nSamplesPerSec || clip.format.nAvgBytesPerSec != format_.nAvgBytesPerSec ||
        uint64_t(sampleBytes_) + clip.byteCount > cap || t < 0 || t > totalTime_)
        return 0;
    rememberedSelection_ = selection_;
    return CopyRange(undoStore_, 0, totalTime_, 1, false);
}

void CWaveEditor::FinishPasteUndo(uint32_t contentBytes, uint32_t at, uint32_t inserted) {
    if (!undoStore_) return;
    // Anything but the clip's bytes at one place leaves the step without its samples: no undo.
    if (!clipStore_ || inserted == 0 || inserted > clipStore_->byteCount || at > contentBytes ||
        uint64_t(contentBytes) + inserted != sampleBytes_) {
        undoStore_.reset();
        return;
    }
    try {
        auto removed = std::make_unique<WaveStore::Removed>();
        removed->at = at;
        removed->bytes = inserted;
        removed->contentBytes = contentBytes;
        removed->shared = &clipStore_->samples;
        removed->sharedBytes = inserted;
        removed->reinsert = false;
        undoStore_->removed = std::move(removed);
    } catch (const std::bad_alloc&) {
        undoStore_.reset();
    }
}

void CWaveEditor::KeepClipForUndo() {
    if (!undoStore_ || !undoStore_->removed || !clipStore_) return;
    WaveStore::Removed& r = *undoStore_->removed;
    if (r.shared == &clipStore_->samples) r.sharedOwner = std::move(clipStore_);  // the block stays where it is
}

bool CWaveEditor::ToggleRemovedRange() {
    WaveStore& u = *undoStore_;
    WaveStore::Removed& r = *u.removed;
    const uint64_t expected = r.reinsert ? r.contentBytes : uint64_t(r.contentBytes) + r.bytes;
    if (!haveFormat_ || !format_.nAvgBytesPerSec || sampleBytes_ != expected || samples_.size() != sampleBytes_ ||
        r.at > r.contentBytes || u.keys.size() != size_t(u.keyCount) + 1) {
        undoStore_.reset();  // the content has changed under the step: nothing to give back
        return false;
    }
    try {
        if (r.reinsert) samples_.reserve(size_t(sampleBytes_) + r.bytes);
        u.keys.reserve(size_t(u.keyCount) + 64);
        keys_.reserve(size_t(keyCount_) + 1);
    } catch (const std::bad_alloc&) {
        Message(10);
        return false;
    }
    rememberedSelection_ = selection_;
    RemoveDisorderedKeys();

    // The samples: within the block's capacity, so nothing moves to new memory.
    if (r.reinsert) {
        samples_.resize(size_t(sampleBytes_) + r.bytes);
        std::memmove(samples_.data() + r.at + r.bytes, samples_.data() + r.at, sampleBytes_ - r.at);
        if (r.sharedBytes) std::memcpy(samples_.data() + r.at, r.shared->data(), r.sharedBytes);
        if (!r.tail.empty()) std::memcpy(samples_.data() + r.at + r.sharedBytes, r.tail.data(), r.tail.size());
        sampleBytes_ += r.bytes;
    } else {
        std::memmove(samples_.data() + r.at, samples_.data() + r.at + r.bytes, sampleBytes_ - r.at - r.bytes);
        sampleBytes_ -= r.bytes;
        samples_.resize(sampleBytes_);
    }
    totalTime_ = double(sampleBytes_) * 1000.0 / format_.nAvgBytesPerSec;

    // The key tables change places; the step keeps this one for the way back.
    const int stepKeys = u.keyCount;
    u.keys.swap(keys_);
    u.keyCount = keyCount_;
    u.keys.resize(size_t(keyCount_) + 1);
    VisualKey extra = voxbench::ZeroKey();
    extra.expressionLevel = 128;
    u.keys[size_t(keyCount_)] = extra;
    keyCount_ = stepKeys;
    keys_.resize(size_t(stepKeys) + 64, voxbench::ZeroKey());
    keys_[size_t(stepKeys)] = voxbench::ZeroKey();
    keyCapacity_ = int(keys_.size());
    keyTable_ = true;
    r.reinsert = !r.reinsert;
    RefreshViews();
    EnsureKeyAtZeroAndTrim();
    return true;
}
