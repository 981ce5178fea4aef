// The editor object: construction, process-wide state, the small state operations, the
// selection, messages and the windowless playback run.
#include "voxbench/WaveEditor.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "lipsync/api/DataFolder.h"
#include "lipsync/api/Murmex.h"
#include "lipsync/bridge/LipSyncEngine.h"
#include "platform/win/Dialog.h"
#include "platform/win/User.h"
#include "scriptfile/ScriptFile.h"
#include "scriptfile/celp/Celp.h"
#include "voxbench/EditorStrings.h"
#include "voxbench/WaveStore.h"
#include "voxbench/playback/WavePlayback.h"
#include "voxbench/record/WaveRecorder.h"
#include "voxbench/views/WaveFormView.h"

namespace {
// Editors alive in the process: the first builds the CELP delay table, the last frees it.
std::mutex g_editorsLock;
// Counts live editors under g_editorsLock; g_celpTables records whether the first editor's table
// build succeeded, so only built tables are freed.
int g_editors = 0;
bool g_celpTables = false;
platform::win::HWND g_hostWindow = nullptr;
}  // namespace

void CWaveEditor::SetProcessHostWindow(platform::win::HWND window) {
    std::lock_guard lock(g_editorsLock);
    g_hostWindow = window;
}

CWaveEditor::CWaveEditor() {
    loadedResources_ = voxbench::AcquireResourceBundle();
    // The title is capped at 255 characters.
    title_ = voxbench::LoadResString(1).substr(0, 255);
    std::lock_guard lock(g_editorsLock);
    // Only the editor that takes the count from 0 to 1 builds the tables; if that fails, later
    // editors do not try again while any editor is alive.
    if (g_editors++ == 0) g_celpTables = CelpInitTables() == kCelpOk;
}

CWaveEditor::~CWaveEditor() {
    // Recording is abandoned and both windows are destroyed before the worker is joined; Murmex is
    // shut down and the wave file closed only after that join.
    AbendonAsyncRec();
    if (editorWindow_ && platform::win::IsWindow(editorWindow_)) platform::win::DestroyWindow(editorWindow_);
    if (playNotifyWindow_ && platform::win::IsWindow(playNotifyWindow_)) platform::win::DestroyWindow(playNotifyWindow_);
    JoinWorker();
    ShutDownMurmex();
    if (waveFile_) std::fclose(waveFile_);
    if (loadedResources_) voxbench::ReleaseResourceBundle();
    std::lock_guard lock(g_editorsLock);
    // The tables are freed by the last editor only, and only when they were built.
    if (--g_editors == 0 && g_celpTables) {
        CelpFreeTables();
        g_celpTables = false;
    }
}

int CWaveEditor::IsInit() const { return editorWindow_ || headless_ ? 1 : 0; }

void CWaveEditor::SetStyle(int style) {
    style_ = style;
    voxbench::views::SetWaveEnabled(waveView_, (style & kStyleSelectable) ? 1 : 0);
}
int CWaveEditor::GetStyle() const { return style_; }
int CWaveEditor::IsChanged() const { return changed_; }
int CWaveEditor::IsWaveData() const { return HasWave() ? 1 : 0; }

int CWaveEditor::IsWaveSelection() const {
    // Only the sample positions decide whether there is a selection; the times are not compared.
    return selection_.waveAnchor != selection_.waveCursor && HasWave() ? 1 : 0;
}

long CWaveEditor::GetTotalTime() const { return HasWave() ? long(totalTime_) : 0; }

double CWaveEditor::SampleCount() const {
    // Without a format, or below 8 bits, this is 0, so SampleCount returns 0 and no caller divides
    // by it; 44100 bytes of 16 bits give 22050.
    const unsigned bytesPerSample = haveFormat_ ? format_.wBitsPerSample / 8u : 0;
    return bytesPerSample ? double(sampleBytes_ / bytesPerSample) : 0.0;
}

double CWaveEditor::DataToTime(int sample) const {
    const double n = SampleCount();
    // With 22050 samples over 1000 ms, sample 11025 maps to 500 ms.
    return HasWave() && n > 0 ? double(sample) * totalTime_ / n : 0.0;
}

void CWaveEditor::CleanWave() {
    if (waveFile_) {
        std::fclose(waveFile_);
        waveFile_ = nullptr;
    }
    haveFormat_ = false;
    format_ = WAVEFORMATEX{};
    // Swapping with an empty vector frees the block's memory, not just its size.
    std::vector<uint8_t>().swap(samples_);
    sampleBytes_ = 0;
    PublishContent();
}

int CWaveEditor::Message(int string, unsigned type) { return MessageText(voxbench::LoadResString(string), type); }

int CWaveEditor::MessageText(const std::string& text, unsigned type) {
    PublishContent();  // the box runs messages: the views may draw
    return platform::win::MessageBox(editorWindow_, text.c_str(), title_.c_str(), type);
}

double CWaveEditor::SelectionStart() const { return std::min(selection_.timeAnchor, selection_.timeCursor); }
double CWaveEditor::SelectionEnd() const { return std::max(selection_.timeAnchor, selection_.timeCursor); }

int64_t CWaveEditor::TimeToSample(double t) const {
    if (!HasWave() || totalTime_ <= 0) return 0;
    // This rounds to the nearest sample: 22050 samples over 1000 ms put t = 0.03 at 0.66 + 0.5,
    // giving sample 1.
    return int64_t(SampleCount() * t / totalTime_ + 0.5);
}

uint32_t CWaveEditor::TimeToByte(double t) const {
    if (!HasWave() || totalTime_ <= 0) return 0;
    const double at = double(sampleBytes_) * t / totalTime_ + 0.5;
    if (at <= 0) return 0;
    // The offset is rounded, capped at UINT32_MAX and then made even: 44100 bytes over 1000 ms put
    // t = 0.5 at 22.55, giving 22.
    return uint32_t(std::min<double>(at, double(UINT32_MAX))) & ~1u;
}

void CWaveEditor::SetSelection(double startMs, double endMs) {
    // Without a wave the selection is zeroed and neither the views nor the status are told.
    if (!HasWave()) {
        selection_ = Selection{};
        return;
    }
    // Start and end are swapped before clamping: SetSelection(800, -50) on a 500 ms wave selects 0
    // to 500.
    if (startMs > endMs) std::swap(startMs, endMs);
    startMs = std::clamp(startMs, 0.0, totalTime_);
    endMs = std::clamp(endMs, 0.0, totalTime_);
    selection_.timeAnchor = startMs;
    selection_.timeCursor = endMs;
    selection_.waveAnchor = TimeToSample(startMs);
    selection_.waveCursor = TimeToSample(endMs);
    SyncUpdate();
    ReportStatus();
}

void CWaveEditor::SelectAll() {
    if (!HasWave()) return;
    SetSelection(0, totalTime_);
}

void CWaveEditor::CollapseSelection(double t, bool snap) {
    int64_t sample = TimeToSample(t);
    if (snap && keyCount_ > 0 && totalTime_ > 0) {
        // Four pixels of the key track in ms, at least 1 ms (the floor without views).
        const double tolerance = std::max(1.0, KeyTrackPixelMs() * 4);
        double best = -1;
        for (int i = 0; i < keyCount_; ++i) {
            const VisualKey& k = keys_[size_t(i)];
            // Only keys with tensionFlag set are snap targets.
            if (!k.tensionFlag) continue;
            const double d = std::fabs(double(k.time) - t);
            // The nearest key within tolerance wins; the strict comparison keeps the first one
            // found when two are equally near.
            if (d <= tolerance && (best < 0 || d < std::fabs(best - t))) best = double(k.time);
        }
        if (best >= 0) sample = TimeToSample(best);
    }
    const double n = SampleCount();
    // A snapped time is recomputed from the sample so that time and sample agree; without snapping
    // the given t is kept.
    const double time = snap && n > 0 ? double(sample) * totalTime_ / n : t;
    selection_.waveAnchor = selection_.waveCursor = sample;
    selection_.timeAnchor = selection_.timeCursor = time;
}

void CWaveEditor::ReportStatus() {
    YKEDITINFO info{};
    GetVisualInfo(&info);
    YKVISUALINFO v{};
    // The size field matches sizeof(YKVISUALINFO).
    v.size = 24;
    v.level = info.levelFlag ? info.level : -1;
    v.expression = info.expressionFlag ? info.expression : -1;
    int start = 0, end = 0;
    if (HasWave()) {
        // The time is truncated while start and end are rounded: a start of 12.6 gives a time of
        // 12 and a start of 13.
        v.time = uint32_t(std::max(0.0, SelectionStart()));
        start = int(SelectionStart() + 0.5);
        end = int(SelectionEnd() + 0.5);
    }
    UpdateStatus(&v, start, end);
}

// An empty key table is passed as null.
void CWaveEditor::RunKeys() { playback_->RunKeys(keys_.empty() ? nullptr : keys_.data(), keyCount_); }
