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

namespace {
// Editors alive in the process: the first builds the CELP delay table, the last frees it.
std::mutex g_editorsLock;
int g_editors = 0;
bool g_celpTables = false;
platform::win::HWND g_hostWindow = nullptr;
}  // namespace

CWaveEditor::CWaveEditor() {
    loadedResources_ = voxbench::AcquireResourceBundle();
    title_ = voxbench::LoadResString(1).substr(0, 255);
    std::lock_guard lock(g_editorsLock);
    if (g_editors++ == 0) g_celpTables = CelpInitTables() == kCelpOk;
}

CWaveEditor::~CWaveEditor() {
    if (worker_.joinable()) worker_.join();
    ShutDownMurmex();
    if (waveFile_) std::fclose(waveFile_);
    if (loadedResources_) voxbench::ReleaseResourceBundle();
    std::lock_guard lock(g_editorsLock);
    if (--g_editors == 0 && g_celpTables) {
        CelpFreeTables();
        g_celpTables = false;
    }
}

platform::win::HWND CWaveEditor::ApplyWindow(platform::win::HWND parent) {
    if (!engineStarted_) {
        libraryFolder_ = lipsync::EngineBinaryFolder();
        if (libraryFolder_.empty() || libraryFolder_.back() != '/') libraryFolder_ += '/';
    }
    if (!playback_) playback_ = std::make_unique<voxbench::CWavePlayback>(this);
    if (parent && platform::win::IsWindow(parent)) {
        std::lock_guard lock(g_editorsLock);
        g_hostWindow = parent;
    }
    // The editor window and its views belong to the window layer's part of the editor;
    // until it is there every editor runs without one.
    headless_ = 1;
    return nullptr;
}

void CWaveEditor::ApplyPlaybackNotify(platform::win::HWND) {}

void CWaveEditor::Show(int show) { shown_ = show ? 1 : 0; }

int CWaveEditor::IsInit() const { return editorWindow_ || headless_ ? 1 : 0; }

void CWaveEditor::SetStyle(int style) { style_ = style; }
int CWaveEditor::GetStyle() const { return style_; }
int CWaveEditor::IsChanged() const { return changed_; }
int CWaveEditor::IsWaveData() const { return HasWave() ? 1 : 0; }

int CWaveEditor::IsWaveSelection() const {
    return selection_.waveAnchor != selection_.waveCursor && HasWave() ? 1 : 0;
}

long CWaveEditor::GetTotalTime() const { return HasWave() ? long(totalTime_) : 0; }

double CWaveEditor::SampleCount() const {
    const unsigned bytesPerSample = haveFormat_ ? format_.wBitsPerSample / 8u : 0;
    return bytesPerSample ? double(sampleBytes_ / bytesPerSample) : 0.0;
}

double CWaveEditor::DataToTime(int sample) const {
    const double n = SampleCount();
    return HasWave() && n > 0 ? double(sample) * totalTime_ / n : 0.0;
}

void CWaveEditor::CleanWave() {
    if (waveFile_) {
        std::fclose(waveFile_);
        waveFile_ = nullptr;
    }
    haveFormat_ = false;
    format_ = WAVEFORMATEX{};
    std::vector<uint8_t>().swap(samples_);
    sampleBytes_ = 0;
}

int CWaveEditor::Message(int string, unsigned type) {
    const std::string text = voxbench::LoadResString(string);
    return platform::win::MessageBox(editorWindow_, text.c_str(), title_.c_str(), type);
}

double CWaveEditor::SelectionStart() const { return std::min(selection_.timeAnchor, selection_.timeCursor); }
double CWaveEditor::SelectionEnd() const { return std::max(selection_.timeAnchor, selection_.timeCursor); }

int64_t CWaveEditor::TimeToSample(double t) const {
    if (!HasWave() || totalTime_ <= 0) return 0;
    return int64_t(SampleCount() * t / totalTime_ + 0.5);
}

uint32_t CWaveEditor::TimeToByte(double t) const {
    if (!HasWave() || totalTime_ <= 0) return 0;
    const double at = double(sampleBytes_) * t / totalTime_ + 0.5;
    if (at <= 0) return 0;
    return uint32_t(std::min<double>(at, double(UINT32_MAX))) & ~1u;
}

void CWaveEditor::SetSelection(double startMs, double endMs) {
    if (!HasWave()) {
        selection_ = Selection{};
        return;
    }
    if (startMs > endMs) std::swap(startMs, endMs);
    startMs = std::clamp(startMs, 0.0, totalTime_);
    endMs = std::clamp(endMs, 0.0, totalTime_);
    selection_.timeAnchor = startMs;
    selection_.timeCursor = endMs;
    selection_.waveAnchor = TimeToSample(startMs);
    selection_.waveCursor = TimeToSample(endMs);
    ReportStatus();
}

void CWaveEditor::SelectAll() {
    if (!HasWave()) return;
    SetSelection(0, totalTime_);
}

void CWaveEditor::CollapseSelection(double t, bool snap) {
    int64_t sample = TimeToSample(t);
    if (snap && keyCount_ > 0 && totalTime_ > 0) {
        // Without views the snap tolerance is its floor of 1 ms.
        const double tolerance = 1.0;
        double best = -1;
        for (int i = 0; i < keyCount_; ++i) {
            const VisualKey& k = keys_[size_t(i)];
            if (!k.tensionFlag) continue;
            const double d = std::fabs(double(k.time) - t);
            if (d <= tolerance && (best < 0 || d < std::fabs(best - t))) best = double(k.time);
        }
        if (best >= 0) sample = TimeToSample(best);
    }
    const double n = SampleCount();
    const double time = snap && n > 0 ? double(sample) * totalTime_ / n : t;
    selection_.waveAnchor = selection_.waveCursor = sample;
    selection_.timeAnchor = selection_.timeCursor = time;
}

void CWaveEditor::ResetView() {
    viewStart_ = 0;
    viewWidth_ = int64_t(SampleCount());
    totalTime_ = haveFormat_ && format_.nSamplesPerSec ? SampleCount() * 1000.0 / double(format_.nSamplesPerSec) : 0;
    selection_ = Selection{};
}

void CWaveEditor::RefreshViews() {
    const int64_t n = int64_t(SampleCount());
    if (viewWidth_ == 0) viewStart_ = 0, viewWidth_ = n;
    viewWidth_ = std::min(viewWidth_, n);
    viewStart_ = std::clamp<int64_t>(viewStart_, 0, n - viewWidth_);
}

void CWaveEditor::RefreshKeyTrack() { ReportStatus(); }

void CWaveEditor::SyncUpdate() {}

void CWaveEditor::ReportStatus() {
    YKEDITINFO info{};
    GetVisualInfo(&info);
    YKVISUALINFO v{};
    v.size = 24;
    v.level = info.levelFlag ? info.level : -1;
    v.expression = info.expressionFlag ? info.expression : -1;
    int start = 0, end = 0;
    if (HasWave()) {
        v.time = uint32_t(std::max(0.0, SelectionStart()));
        start = int(SelectionStart() + 0.5);
        end = int(SelectionEnd() + 0.5);
    }
    UpdateStatus(&v, start, end);
}

int CWaveEditor::PlayAll(int mute) {
    if (!playback_ || asyncRecording_) return 0;
    mute_ = mute;
    // No editor window and no notify window: the keys go through the notifications at once.
    RunKeys();
    return 1;
}

int CWaveEditor::PlaySection() {
    if (!playback_ || asyncRecording_) return 0;
    mute_ = 0;
    RunKeys();
    return 0;
}

int CWaveEditor::Stop() {
    playing_ = 0;
    playingSelection_ = 0;
    return 0;
}

int CWaveEditor::IsPlayAll() const { return playing_ && !playingSelection_ ? 1 : 0; }
int CWaveEditor::IsPlaySelection() const { return playing_ && playingSelection_ ? 1 : 0; }

void CWaveEditor::WordPosition(unsigned long) {
    // Moves the play cursors of the views; without views there is nothing to move.
}

void CWaveEditor::RunKeys() { playback_->RunKeys(keys_.data(), keyCount_); }
