/*
 * Fits the wave editor base class to the script editor. The three overridden callbacks send edit
 * requests to the expression dialog, save requests to the host, and status reports, as formatted
 * text, to the host's status line. Each does nothing when there is no host. The editor also gains
 * operations the window drives: starting empty, loading a spoken-text script marked as changed,
 * and redoing the lip-sync. LipSyncAgain strips the leading silence found by LeadInStillInFront,
 * exports the samples to a temporary WAV, analyses it and deletes the file; on failure it puts the
 * stripped silence back.
 */
#include "tools/qvvoice/VoiceEditor.h"

#include <unistd.h>

#include <cstdio>

#include "platform/io/TempDir.h"
#include "tools/qvvoice/ExpressionDialog.h"
#include "tools/qvvoice/ExpressionNames.h"

namespace qvvoice {

std::string FormatStatus(const YKVISUALINFO& info, int startMs, int endMs, const std::vector<std::string>& names) {
    char times[64];
    // For example, 500 and 1200 ms give "0.500 - 1.200 s". An end at or before the start counts as
    // no selection and shows only "0.500 s".
    if (endMs > startMs) std::snprintf(times, sizeof times, "%.3f - %.3f s", startMs / 1000.0, endMs / 1000.0);
    else std::snprintf(times, sizeof times, "%.3f s", startMs / 1000.0);
    std::string text = times;
    text += "  Expression: ";
    // An index past the end of the names list shows as "#7" rather than indexing out of range.
    if (info.expression < 0) text += "(mixed)";
    else if (size_t(info.expression) < names.size()) text += names[size_t(info.expression)];
    else text += "#" + std::to_string(info.expression);
    text += info.level < 0 ? std::string(" -") : " " + std::to_string(info.level) + " %";
    return text;
}

int VoiceEditor::RequireEdit(YKEDITINFO* info) {
    return host_ && RunExpressionDialog(host_->DialogOwner(), ExpressionNames(), info) ? 1 : 0;
}

int VoiceEditor::RequireSave() { return host_ ? host_->SaveContent() : 0; }

void VoiceEditor::UpdateStatus(YKVISUALINFO* info, int startMs, int endMs) {
    if (info && host_) host_->ShowStatus(FormatStatus(*info, startMs, endMs, ExpressionNames()));
}

bool VoiceEditor::StartEmpty() {
    // A false NewFile returns here, leaving the view and key track as they were.
    if (!NewFile(1)) return false;
    ResetView();
    RefreshKeyTrack();
    SyncUpdate();
    return true;
}

int VoiceEditor::LoadSpokenText(const char* path) {
    const int result = LoadTPS(path);
    // Only a successful load that left wave data sets the changed flag; a failed load keeps the
    // flag as it was.
    if (result == 0 && IsWaveData()) changed_ = 1;
    return result;
}

uint32_t VoiceEditor::LeadInStillInFront() const {
    if (leadIn_ <= 0 || !haveFormat_ || format_.nBlockAlign == 0) return 0;
    // As many bytes as the lip-sync put in front (an even count, as it rounds them).
    const uint64_t bytes = uint64_t(double(leadIn_) * format_.nAvgBytesPerSec / 1000.0 + 0.5) & ~uint64_t(1);
    // The count must fit whole sample frames and leave at least one byte of voice, so that taking
    // it off never empties the wave.
    if (bytes == 0 || bytes % format_.nBlockAlign != 0 || bytes >= sampleBytes_) return 0;
    for (uint64_t i = 0; i < bytes; ++i)
        if (samples_[size_t(i)] != 0) return 0;  // edited since: not the silence it put there
    return uint32_t(bytes);
}

int VoiceEditor::LipSyncAgain() {
    if (!IsWaveData()) return 10;
    const std::string folder = platform::io::ProcessTempPath();
    if (folder.empty()) return 10;
    const std::string path = folder + "/qvvoice-lipsync.wav";
    const uint32_t lead = LeadInStillInFront();
    const double timeBefore = totalTime_;
    if (lead > 0) {
        // The silence comes off before the export, so the analysis sees the speech at the front
        // and adds only its own lead-in.
        samples_.erase(samples_.begin(), samples_.begin() + lead);
        sampleBytes_ -= lead;
        // The length follows the bytes left; for example 64000 bytes at 32000 bytes/s is 2000 ms.
        totalTime_ = double(sampleBytes_) * 1000.0 / format_.nAvgBytesPerSec;
    }
    int result = ExportWave(path.c_str());
    if (result == 0) result = AnalysisWave(path.c_str());
    ::unlink(path.c_str());
    if (result != 0) {
        // The analysis leaves the samples alone when it fails: only the silence taken off
        // (all zero bytes) goes back in front.
        if (lead > 0) {
            samples_.insert(samples_.begin(), lead, 0);
            sampleBytes_ += lead;
            // The saved length is used rather than recomputing it, so the voice reads exactly as
            // before.
            totalTime_ = timeBefore;
            ResetView();
        }
        return result;
    }
    // Only after a successful analysis are the display, the key track and the end keys renewed and
    // the document flagged changed, before one SyncUpdate.
    BlockVisual();
    RefreshKeyTrack();
    EnsureContentEndKeys();  // as an import does: a key at each end of the voice
    changed_ = 1;
    SyncUpdate();
    return 0;
}

}  // namespace qvvoice
