#pragma once
// The voice editor: a wave and its key table, loaded from and saved to WAV files and voice
// scripts, edited with one undo step, given expressions and lip-synced. A host places it in
// one of its windows (ApplyWindow) or drives it without any (ApplyWindow(nullptr)): every
// operation then works on the data alone and long jobs run on a worker thread the caller
// waits for. Messages go through the window layer's message boxes with the title as caption.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/VisualKey.h"
#include "platform/wave/WaveFormat.h"
#include "platform/win/WinTypes.h"
#include "scriptfile/ScriptRecords.h"
#include "voxbench/WaveNotify.h"
#include "voxbench/WaveRecordHook.h"

class CScriptFile;
struct MurmexAnalysis;
namespace lipsync::bridge {
class LipSyncEngine;
}
namespace platform::audio {
class AudioBackend;
}
namespace voxbench {
struct WaveStore;
class CWaveRecorder;
class CWavePlayback;
}

class VOXBENCH_API CWaveEditor : public CWaveNotify {
public:
    // Style bits.
    static constexpr int kStylePlayStop = 1, kStyleSave = 2, kStyleKeyTrack = 4, kStyleScroll = 8,
                         kStyleToolbar = 16, kStyleSelectable = 128;
    // The longest voice the editor holds, in ms.
    static constexpr int64_t kVoiceLimitMs = 300000;

    CWaveEditor();
    virtual ~CWaveEditor();
    CWaveEditor(const CWaveEditor&) = delete;
    CWaveEditor& operator=(const CWaveEditor&) = delete;

    // The editor and its state.
    platform::win::HWND ApplyWindow(platform::win::HWND parent);
    void ApplyPlaybackNotify(platform::win::HWND owner);
    void Show(int show);
    int IsInit() const;
    void SetStyle(int style);
    int GetStyle() const;
    int IsChanged() const;
    int IsWaveData() const;
    int IsWaveSelection() const;
    long GetTotalTime() const;
    double DataToTime(int sample) const;
    void CleanWave();

    // Voice and script files.
    int ImportWave(const char* path, const char* text, int analyse);
    int ExportWave(const char* path);
    int ExportStandardWave(const char* path);
    int LoadTPS(const char* path);
    int SaveTPS(const char* path, int quality, int keepPcm);
    // Why the last LoadTPS, SaveTPS, ExportWave or ExportStandardWave refused (empty after a
    // success): the reader's or writer's reason, naming the field and its value or the
    // system's error.
    const std::string& FileError() const { return fileError_; }
    int ExportTPS(const char* source, const char* destination);
    int CheckTPS(const char* path);
    int CheckOriginTps(const char* path);
    int NewFile(int ask);
    int Switching(int ask);

    // Edits and undo.
    int Cut();
    int Copy();
    int Paste();
    int Del();
    int Undo();
    int CouldUndo() const;
    int CouldRedo() const;
    int IsClip() const;
    void* ReserveData();
    int RestoreData(void* snapshot);
    void SelectAll();

    // Expressions.
    void EditExpression(YKEDITINFO* info, int unused);
    void EditVoice(int startMs, int endMs, YKEDITINFO* info);
    void GetVisualInfo(YKEDITINFO* info);
    float FloatRangeValue(float percent, float low, float middle, float high);
    int BlockVisual();
    // Offers the selection's expression to the host (RequireEdit) and applies what it
    // answers; 1 when applied.
    int RequestEdit();

    // Playback.
    int PlayAll(int mute);
    int PlaySection();
    int Stop();
    int IsPlayAll() const;
    int IsPlaySelection() const;
    void WordPosition(unsigned long ms) override;

    // Plays the first `seconds` of the voice as they would sound when saved at `quality`
    // (1-4), under dialog 107 over owner; only with an editor window.
    void Preview(platform::win::HWND owner, int seconds, int quality);

    // Recording. The hook (not owned) hears of every step of both recording modes.
    void HookRecordDialog(CWaveRecordHook* hook);
    // Modal recording under dialog 108; an applied take becomes the wave (ApplyRec).
    void Rec(int analyse);
    // Asynchronous recording: the host starts, pauses, resumes, stops, applies or abandons;
    // the recorder's level view covers the wave form meanwhile. Without an editor window a
    // hidden window owns the device: the caller's thread must run its messages.
    int StartAsyncRec();
    int PauseAsyncRec();
    int ResumeAsyncRec();
    int StopAsyncRec();
    // Applies the take and ends the recording: the lead-in in ms (0 without a recording).
    int ApplyAsyncRec(int analyse);
    int AbendonAsyncRec();
    int IsAsyncRecord() const;
    // The recorder's take becomes the wave (16-bit mono), lip-synced with
    // `analyse`; a take under a fifth of a second is refused (message 30). 1 when applied.
    int ApplyRec(voxbench::CWaveRecorder* recorder, int analyse);

    // Lip-sync.
    int AnalysisWave(const char* path);
    void LogMurmex(int code);
    void ShutDownMurmex();
    void ApplyAnalysisObject(MurmexAnalysis* analysis);
    void GetAnalysisPerformance();
    void PutAnalysisPerformance(unsigned int speed);

    // The selection, for hosts without views (times in ms, start <= end after clamping to
    // the wave).
    void SetSelection(double startMs, double endMs);
    // What hosts read of the content.
    int GetKeyCount() const { return keyCount_; }
    const VisualKey* GetKeys() const { return keys_.empty() ? nullptr : keys_.data(); }
    int GetLeadIn() const { return leadIn_; }
    unsigned int GetSampleBytes() const { return sampleBytes_; }
    const uint8_t* GetSamples() const { return samples_.empty() ? nullptr : samples_.data(); }
    const WAVEFORMATEX* GetWaveFormat() const { return haveFormat_ ? &format_ : nullptr; }
    double SelectionStart() const;
    double SelectionEnd() const;

    // The editor window and its parts (null when headless).
    platform::win::HWND GetEditorWindow() const { return editorWindow_; }
    platform::win::HWND GetWaveFormView() const { return waveView_; }
    platform::win::HWND GetScrollView() const { return scrollView_; }
    platform::win::HWND GetKeyTrackView() const { return keyView_; }
    platform::win::HWND GetToolbarBack() const { return toolbarBack_; }
    // Command identifiers 3 to 9 (record, zoom in, zoom out, unzoom, play, stop, save).
    platform::win::HWND GetToolbarButton(int id) const;
    int64_t GetViewStart() const { return viewStart_; }
    int64_t GetViewWidth() const { return viewWidth_; }
    int IsShown() const { return shown_; }

    // Window procedures of the editor window, of the host window while the editor is in it,
    // and of the playback-notify window.
    static platform::win::LRESULT EditorWindowProc(platform::win::HWND h, platform::win::UINT msg,
                                                   platform::win::WPARAM w, platform::win::LPARAM l);
    static platform::win::LRESULT ParentSubclassProc(platform::win::HWND h, platform::win::UINT msg,
                                                     platform::win::WPARAM w, platform::win::LPARAM l);
    static platform::win::LRESULT PlaybackNotifyProc(platform::win::HWND h, platform::win::UINT msg,
                                                     platform::win::WPARAM w, platform::win::LPARAM l);

    // Layout and view control.
    void InitComponent();
    void LayoutComponent();
    void SyncScale(platform::win::HWND window, int sizeType);
    void ZoomIn();
    void ZoomOut();
    void UnZoom();

protected:
    // Progress modes of the workers.
    enum ProgressMode { kAnalysis = 0, kLoad = 1, kMonoFold = 2, kEncode = 3 };

    // Key table.
    int FindKeyAtTime(int t) const;
    int InsertKey(int t);
    void DeleteKey(int i);
    void RemoveDisorderedKeys();
    void EnsureEndKeys();
    // A wave that becomes the content of an editor with a window gets keys at 0 and at its
    // end (the key table made when there is none); without a window a content without keys
    // gets them. So a voice always plays and takes cuts and pastes, with or without
    // lip-sync.
    void EnsureContentEndKeys();
    bool EnsureKeyCapacity(int n);
    // Stores.
    // Without samples only the keys are copied (the store's samples stay empty).
    int CopyRange(std::unique_ptr<voxbench::WaveStore>& store, double t0, double t1, int includeEnd,
                  bool withSamples = true);
    int DeleteRange(double t0, double t1, int includeEnd);
    // The bytes DeleteRange takes out of the samples for a range: [first, second).
    std::pair<uint32_t, uint32_t> RemovedBytes(double t0, double t1) const;
    // With `consume` the store's samples may be taken over instead of copied (the caller
    // frees the store afterwards).
    // insertedAt and insertedBytes (when given) receive where the store's samples went.
    int InsertStore(voxbench::WaveStore* store, double t, bool consume = false, uint32_t* insertedAt = nullptr,
                    uint32_t* insertedBytes = nullptr);
    int SaveUndo(std::unique_ptr<voxbench::WaveStore>& store);
    // The undo step of a cut of t0 to t1 (before the cut, after the clip was taken): the
    // key table and the bytes the cut removes, shared with the clip when the clip holds
    // them (`clipped`), else copied. 0: not made.
    int SaveCutUndo(double t0, double t1, bool clipped);
    // The same for a paste of the clip at t into an empty selection, when the clip goes in
    // as it is (same format, within the length limit): the undo step takes the clip's bytes
    // out again. Called before the paste; FinishPasteUndo completes it after.
    int SavePasteUndo(double t);
    void FinishPasteUndo(uint32_t contentBytes, uint32_t at, uint32_t inserted);
    // Undo or redo through such a step; false when it does not fit the content.
    bool ToggleRemovedRange();
    // Before the clip changes: an undo step that shares its samples takes them over.
    void KeepClipForUndo();
    // A key at 0 and none after the end, as a content given back by undo has them.
    void EnsureKeyAtZeroAndTrim();
    // Keys are whole ms no later than the wave's last whole ms.
    int LastKeyTime() const { return totalTime_ > 0 ? int(std::floor(totalTime_)) : 0; }
    void KeepKeysInsideWave();
    // SaveUndo followed by deleting the whole content, the samples moved rather than copied.
    int MoveContentToStore(std::unique_ptr<voxbench::WaveStore>& store);
    int64_t TimeToSample(double t) const;
    uint32_t TimeToByte(double t) const;
    // Expressions.
    int IsUniformExpression() const;
    int IsUniformLevel() const;
    int IsUniformCloseMouth() const;
    // Views and status (the data side).
    void ResetView();
    void RefreshViews();
    void RefreshKeyTrack();
    void ReportStatus();
    void SyncUpdate();
    void CollapseSelection(double t, bool snap);
    void ZoomToSelection();
    void MoveCursor(bool byKey, int direction);
    void StepCursor(bool byKey, int direction, bool update);
    // Editor window parts.
    void ApplyViewToViews();
    void PushSelectionToViews();
    void PullSelectionFromViews();
    void SetViewsPlaying(bool playing);
    void HidePlayCursors();
    void UpdateButtons(bool haveSamples, int64_t shownWidth);
    void OnKeyDown(platform::win::UINT vk);
    void OnEditorCreate(platform::win::HWND h);
    void OnEditorDestroy();
    platform::win::LRESULT OnEditorMessage(platform::win::UINT msg, platform::win::WPARAM w, platform::win::LPARAM l);
    void PlaceChildren(int width, int height, bool sizeButtons);
    void SetView(int64_t start, int64_t width);
    void ScrollViewTo(int64_t start);
    void CenterViewOn(int64_t sample);
    bool InView(int64_t sample) const;
    int WaveViewWidthPixels() const;
    // Milliseconds per pixel of the key track (0 without one).
    double KeyTrackPixelMs() const;
    void OnScrollMessage(platform::win::WPARAM w, platform::win::LPARAM l);
    // The views' side: links, pictures, data, keys and redraws.
    void LinkViews();
    // Hands the views the current samples and key table (with `reset` the wave form shows
    // the whole wave); nothing without an editor window.
    void PublishContent(bool reset = false);
    void LoadKeyTrackPictures();
    void ApplyDataToViews(bool reset);
    void ApplyKeysToKeyTrack();
    void ApplyViewToKeyTrack();
    void LinkScrollView();
    void ApplyRangeToScrollView(int32_t samples);
    void RecomputeViews();
    bool KeyTrackPlaying() const;
    void SelectWholeInViews();
    // Playback's side.
    void MakePlayback();
    bool StartPlayback(uint32_t fromMs, uint32_t toMs);
    void ShowPlayButton(bool playing);
    void SetPlaybackNotifyWindow(platform::win::HWND window);
    void ClosePlayback();
    bool HandlePlaybackMessage(platform::win::UINT msg, platform::win::WPARAM w, platform::win::LPARAM l);
    // Waits for the last worker; on the window's thread sent messages are served meanwhile.
    void JoinWorker();
    static void SetProcessHostWindow(platform::win::HWND window);
    // Workers.
    // The job of the progress mode: under dialog 101 with an editor window, else on a
    // worker thread the caller waits for; the worker's result.
    int RunWorker();
    int RunWorkerHeadless();
    // Starts the worker of a progress mode (null for none); it ends the progress dialog,
    // when there is one, with its result.
    bool StartWorker(int mode);
    static platform::win::LRESULT ProgressDialogProc(platform::win::HWND dialog, platform::win::UINT msg,
                                                     platform::win::WPARAM w, platform::win::LPARAM l);
    void OnProgressInit(platform::win::HWND dialog);
    void OnProgressStart();
    void OnProgressTimer();
    void OnProgressDestroy();
    // Progress of a worker to the dialog, posted, never sent.
    void PostProgress(int position) const;
    static platform::win::LRESULT PreviewDialogProc(platform::win::HWND dialog, platform::win::UINT msg,
                                                    platform::win::WPARAM w, platform::win::LPARAM l);
    static int PreviewThreadProc(CWaveEditor* editor);
    // The recording driver's side: the sound layers a recorder uses (null: the process's),
    // the end of an asynchronous recording, and the hidden owner's procedure.
    void SetRecordAudio(platform::audio::AudioBackend* input, platform::audio::AudioBackend* output);
    void EndAsyncRecording();
    static platform::win::LRESULT RecordOwnerProc(platform::win::HWND h, platform::win::UINT msg,
                                                  platform::win::WPARAM w, platform::win::LPARAM l);
    int FoldToMono16();
    static int LoadThreadProc(CWaveEditor* editor);
    static int MonoFoldThreadProc(CWaveEditor* editor);
    static int AnalysisThreadProc(CWaveEditor* editor);
    static int EncodeThreadProc(CWaveEditor* editor);
    // Messages and questions (caption: the title).
    int Message(int string, unsigned type = 0);
    // A box with a text of its own (a reason the string table has no words for).
    int MessageText(const std::string& text, unsigned type = 0);
    int AskSaveChanges();
    bool HasWindow() const { return editorWindow_ != nullptr; }
    bool HasWave() const { return !samples_.empty() && sampleBytes_ != 0; }
    double SampleCount() const;
    void RunKeys();

    // Fields.
    char marker_[4] = {'W', 'e', 'd', 0};
    int shown_ = 0;
    platform::win::HWND editorWindow_ = nullptr;
    int style_ = 0x9C;
    std::string libraryFolder_;  // with a trailing slash
    std::string title_;
    std::thread worker_;
    std::atomic<bool> workerRunning_{false};
    int engineStarted_ = 0;
    std::string fileName_;
    std::string fileError_;
    MurmexAnalysis* analysis_ = nullptr;
    std::unique_ptr<lipsync::bridge::LipSyncEngine> engine_;
    int redoState_ = 0;
    struct Selection {
        int64_t waveAnchor = 0, waveCursor = 0;
        double timeAnchor = 0, timeCursor = 0;
    };
    Selection selection_;
    Selection rememberedSelection_;
    std::unique_ptr<voxbench::WaveStore> undoStore_, clipStore_, spareStore_;
    int changed_ = 0;
    bool keyTable_ = false;  // a key table exists (possibly empty)
    std::vector<VisualKey> keys_;  // keyCapacity_ entries, the first keyCount_ used
    int keyCount_ = 0, keyCapacity_ = 0;
    std::unique_ptr<voxbench::CWavePlayback> playback_;  // made when a window is applied
    std::unique_ptr<CScriptFile> script_;
    int playing_ = 0, playingSelection_ = 0, mute_ = 0;
    std::vector<TPSNODE> nodes_;
    int nodeCount_ = 0;
    std::vector<char> text_;
    int textLength_ = 0;
    unsigned analysisSpeed_ = 0;
    int64_t viewStart_ = 0, viewWidth_ = 0;
    std::FILE* waveFile_ = nullptr;
    bool haveFormat_ = false;
    WAVEFORMATEX format_{};
    std::vector<uint8_t> samples_;
    uint32_t sampleBytes_ = 0;
    double totalTime_ = 0;
    int leadIn_ = 0;
    int progressMode_ = kAnalysis;
    bool samplesWithWorker_ = false;  // a worker fills or replaces the samples: the views get none
    std::atomic<platform::win::HWND> progressDialog_{nullptr};
    uint32_t progressStart_ = 0;
    bool foldWhileLoading_ = true;  // the load folds to 16-bit mono as it reads
    int encoded_ = 0;               // the last encoding's result
    int headless_ = 0;
    int workerResult_ = 0;
    int saveQuality_ = 0, keepPcm_ = 0;
    CWaveRecordHook* recordHook_ = nullptr;
    WAVEFORMATEX recordFormat_{};
    std::unique_ptr<voxbench::CWaveRecorder> asyncRecorder_;
    platform::win::HWND recordOwner_ = nullptr;  // the hidden device owner of a windowless editor
    platform::audio::AudioBackend* recordInput_ = nullptr;
    platform::audio::AudioBackend* recordOutput_ = nullptr;
    bool loadedResources_ = false;
    bool asyncRecording_ = false;
    // The editor window's parts.
    platform::win::WNDPROC parentProc_ = nullptr;
    platform::win::HWND hostWindow_ = nullptr;
    platform::win::HWND waveView_ = nullptr, scrollView_ = nullptr, keyView_ = nullptr, toolbarBack_ = nullptr;
    platform::win::HWND recButton_ = nullptr, zoomInButton_ = nullptr, zoomOutButton_ = nullptr,
                        unzoomButton_ = nullptr, playButton_ = nullptr, stopButton_ = nullptr, saveButton_ = nullptr;
    platform::win::HBITMAP toolbarBitmap_ = nullptr;
    platform::win::HWND playNotifyWindow_ = nullptr;
};
