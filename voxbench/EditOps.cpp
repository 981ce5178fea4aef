// The exported edits: cut, copy, paste, delete, one undo step that redoes on a second
// undo, and the snapshots that hosts take around their own changes.
#include <cstring>

#include "voxbench/WaveEditor.h"
#include "voxbench/WaveStore.h"
#include "voxbench/window/WaitCursor.h"

using voxbench::WaveStore;

namespace {
constexpr double kShortestSelection = 0.25;  // ms
}

int CWaveEditor::Cut() {
    if (playing_) Stop();
    if (!keyTable_) return 0;
    const double s = SelectionStart(), e = SelectionEnd();
    if (e - s < kShortestSelection) return 0;
    voxbench::window::WaitCursor wait(HasWindow());
    // The undo step keeps only what the cut takes out, shared with the clip; a cut of
    // (nearly) everything keeps the whole content.
    const bool whole = totalTime_ - (e - s) < 1;
    if (whole) SaveUndo(undoStore_);
    if (undoStore_) undoStore_->removed.reset();  // the clip is about to be refilled
    const bool clipped = CopyRange(clipStore_, s, e, 0) != 0;
    if (!whole && !SaveCutUndo(s, e, clipped)) SaveUndo(undoStore_);
    redoState_ = 0;
    DeleteRange(s, e, 0);
    RemoveDisorderedKeys();
    CollapseSelection(s, true);
    EnsureEndKeys();
    SyncUpdate();
    ReportStatus();
    changed_ = 1;
    return 1;
}

int CWaveEditor::Copy() {
    if (!keyTable_) return 0;
    const double s = SelectionStart(), e = SelectionEnd();
    voxbench::window::WaitCursor wait(HasWindow());
    if (e - s >= kShortestSelection) {
        if (haveFormat_) KeepClipForUndo();  // the clip's block is refilled
        CopyRange(clipStore_, s, e, 0);
    }
    return 0;
}

int CWaveEditor::Paste() {
    if (playing_) Stop();
    if (HasWave() && !keyTable_) return 0;
    const double s = SelectionStart(), e = SelectionEnd();
    voxbench::window::WaitCursor wait(HasWindow());
    // Into an empty selection the undo step keeps only where the clip went.
    const uint32_t contentBytes = sampleBytes_;
    const bool small = !(e > s) && SavePasteUndo(s);
    if (!small) SaveUndo(undoStore_);
    redoState_ = 0;
    if (e > s) DeleteRange(s, e, 0);
    uint32_t at = 0, inserted = 0;
    InsertStore(clipStore_.get(), s, false, &at, &inserted);
    if (small) FinishPasteUndo(contentBytes, at, inserted);
    RemoveDisorderedKeys();
    CollapseSelection(s, true);
    EnsureEndKeys();
    changed_ = 1;
    SyncUpdate();
    ReportStatus();
    return 0;
}

int CWaveEditor::Del() {
    if (!keyTable_) return 0;
    const double s = SelectionStart(), e = SelectionEnd();
    if (e - s < kShortestSelection) return 0;
    SaveUndo(undoStore_);
    redoState_ = 0;
    DeleteRange(s, e, 0);
    RemoveDisorderedKeys();
    CollapseSelection(s, false);
    EnsureEndKeys();
    SyncUpdate();
    ReportStatus();
    changed_ = 1;
    return 1;
}

int CWaveEditor::Undo() {
    if (!undoStore_) return 0;
    const Selection kept = rememberedSelection_;
    voxbench::window::WaitCursor wait(HasWindow());
    if (undoStore_->removed) {
        // The undo step of a cut or a paste: its bytes go back in (or out again) in place.
        if (!ToggleRemovedRange()) return 0;
    } else {
        if (HasWave() && haveFormat_ && MoveContentToStore(spareStore_)) {
            // The content moves into the spare store and the undo store's becomes the
            // content: a swap, without copying the samples.
        } else {
            SaveUndo(spareStore_);
            DeleteRange(0, totalTime_, 1);
            RemoveDisorderedKeys();
        }
        InsertStore(undoStore_.get(), 0, true);
        undoStore_ = std::move(spareStore_);
    }
    RemoveDisorderedKeys();
    RefreshViews();
    selection_ = kept;
    SyncUpdate();
    redoState_ = redoState_ ? 0 : 1;
    changed_ = 1;
    ReportStatus();
    return 0;
}

int CWaveEditor::CouldUndo() const { return undoStore_ && redoState_ == 0 ? 1 : 0; }
int CWaveEditor::CouldRedo() const { return undoStore_ && redoState_ == 1 ? 1 : 0; }
int CWaveEditor::IsClip() const { return clipStore_ ? 1 : 0; }

void* CWaveEditor::ReserveData() {
    std::unique_ptr<WaveStore> store;
    SaveUndo(store);
    return store.release();
}

int CWaveEditor::RestoreData(void* snapshot) {
    if (!snapshot) return 0;
    std::unique_ptr<WaveStore> store(static_cast<WaveStore*>(snapshot));
    if (store->byteCount != sampleBytes_) return 0;
    if (sampleBytes_) std::memcpy(samples_.data(), store->samples.data(), sampleBytes_);
    SyncUpdate();
    return 1;
}
