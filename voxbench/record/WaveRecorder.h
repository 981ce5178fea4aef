#pragma once
// The sound recorder: records a voice take from the wave-in device in 200 ms buffers (8
// queued), shows its level, plays the take back, lets the user choose the input line and
// its volume through the mixer, and keeps the finished take (one block of 16-bit PCM) for
// the editor. In dialog mode it runs dialog 108; in asynchronous mode the editor window is
// the owner that passes it the device messages. A host hook hears of every step and may
// veto Apply and Cancel.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/win/Dialog.h"
#include "voxbench/WaveRecordHook.h"
#include "voxbench/record/CaptureRecord.h"
#include "voxbench/views/BackBuffer.h"
#include "voxbench/views/ViewPicture.h"

namespace voxbench {

class CWaveRecorder {
public:
    // Controls of dialog 108.
    enum Control {
        kApply = 1, kCancel = 2, kRecord = 3, kPlay = 4, kStatus = 1003, kFrame = 1004, kInputList = 1007,
        kVolume = 1008, kVolumeLabel = 1009, kInputLabel = 1010
    };
    static constexpr int kDialogId = 108;
    static constexpr uint32_t kViewColour = 0xEAA053;
    static constexpr int kQueuedBuffers = 8;
    static constexpr unsigned kPlayTimerMs = 180;
    static constexpr const char* kLevelViewClass = "YKRecWaveForm";

    CWaveRecorder();
    virtual ~CWaveRecorder();
    CWaveRecorder(const CWaveRecorder&) = delete;
    CWaveRecorder& operator=(const CWaveRecorder&) = delete;

    // Set-up by the editor. Backends default to the process's input and output.
    void SetHook(CWaveRecordHook* hook) { hook_ = hook; }
    void SetTimeLimit(uint32_t ms) { timeLimit_ = ms; }
    void SetFormat(WAVEFORMATEX* format) { format_ = format; }
    void SetOwner(platform::win::HWND owner) { owner_ = owner; }
    void SetDialogMode(int on) { dialogMode_ = on; }
    void SetAudio(platform::audio::AudioBackend* input, platform::audio::AudioBackend* output);

    // Runs dialog 108 modally over `owner`: 1 Apply, 2 Cancel or failure.
    intptr_t RunDialog(platform::win::HWND owner, WAVEFORMATEX* format, uint32_t timeLimitMs);

    int OpenInput();
    void CloseInput();
    int StartCapture();
    int StopCapture();
    int QueueCaptureBuffer();
    // One MM_WIM_DATA: the buffer and the tag its message carries (its user value when it
    // was posted); a buffer of no current record is left alone.
    void OnCaptureData(platform::audio::WaveBuffer* header, uintptr_t tag);
    int AssembleTake();
    int PlayTake();
    void OnPlayDone();
    void OnPlaybackTick();
    int ToggleRecord();
    int TogglePlay();
    int Pause();
    int Resume();
    int StopAsync();
    int Apply();
    int Cancel();
    int SetupMixer();
    int SelectInputLine(int item);
    int SetupVolume(int item);
    int SetVolume(int position);
    void FreeCaptureList();

    // For an owner window's procedure: runs MM_WIM_DATA, MM_WOM_DONE and the playback
    // timer; false for any other message.
    bool HandleDeviceMessage(platform::win::UINT message, platform::win::WPARAM w, platform::win::LPARAM l);

    // The level view: class registration (once per process) and creation inside `parent`.
    static void RegisterLevelViewClass();
    platform::win::HWND CreateLevelView(platform::win::HWND parent, int x, int y, int width, int height);
    platform::win::HWND LevelView() const { return levelView_; }
    void MarkViewDirty() { viewDirty_ = 1; }
    void SetViewColour(uint32_t colour) { viewColour_ = colour; }
    // Asynchronous mode: the owner remakes the view's back buffer when it lays it out.
    void RemakeViewBuffer();

    // State and the take.
    int IsRecording() const { return recording_; }
    int IsPlaying() const { return playing_; }
    int IsPaused() const { return paused_; }
    bool HasInput() const { return input_ != nullptr; }
    const std::string& FormatText() const { return formatText_; }
    const std::string& StatusText() const { return statusText_; }
    uint64_t RecordedBytes() const { return recordedBytes_; }
    uint64_t CountedBytes() const { return countedBytes_; }
    uint64_t ByteLimit() const { return byteLimit_; }
    // The take once a capture is over (null and 0 before).
    const uint8_t* TakeData() const;
    uint32_t TakeBytes() const;
    size_t CaptureRecordCount() const { return records_.size(); }
    const WAVEFORMATEX& Format() const { return *format_; }

    // The level view's picture for a view of that size (index 1 the wave, bit 128 the play
    // cursor); empty when there is nothing to draw (the view shows the dark fill).
    views::ViewPicture DrawLevel(int width, int height) const;
    // The palette the level view shows it with.
    views::ViewPalette LevelPalette() const;

private:
    friend struct RecorderAccess;
    static platform::win::LRESULT RecorderDialogProc(platform::win::HWND, platform::win::UINT, platform::win::WPARAM,
                                                     platform::win::LPARAM);
    static platform::win::LRESULT RecWaveFormProc(platform::win::HWND, platform::win::UINT, platform::win::WPARAM,
                                                  platform::win::LPARAM);
    void InitDialog(platform::win::HWND dialog);
    void OnDialogCommand(int id, int code);
    int Message(int string);
    int MessageText(const std::string& text);
    void EnableControls(std::initializer_list<int> ids, bool on);
    void SetButtonText(int id, const std::string& text);
    void RedrawView();
    void UpdateStatus();
    // Handles every MM_WIM_DATA already posted to the owner (after a reset).
    void DrainCaptureMessages();
    CaptureRecord* RecordOf(platform::audio::WaveBuffer* header, uintptr_t tag);
    int OpenDevice();
    void FreeMixerArrays();
    void FreeVolumeArrays();
    void CloseMixer();
    int FailMixer();
    int FailVolume();
    void PaintView(platform::win::HDC dc);

    platform::win::HWND owner_ = nullptr;
    platform::win::HWND levelView_ = nullptr;
    std::unique_ptr<platform::audio::WaveIn> input_;
    std::unique_ptr<platform::audio::WaveOut> output_;
    platform::audio::AudioBackend* inputBackend_ = nullptr;
    platform::audio::AudioBackend* outputBackend_ = nullptr;
    platform::audio::WaveBuffer playHeader_;
    uint32_t viewColour_ = 0;
    uint32_t playStartTicks_ = 0, currentTicks_ = 0;
    int viewDirty_ = 0;
    std::unique_ptr<views::BackBuffer> viewBuffer_;
    std::unique_ptr<views::ViewPalette> viewPalette_;
    int paused_ = 0, recording_ = 0, playing_ = 0;
    std::string formatText_;
    std::string statusText_;
    uint64_t recordedBytes_ = 0, countedBytes_ = 0, byteLimit_ = 0;
    uint32_t timeLimit_ = 0;
    WAVEFORMATEX ownFormat_{};
    WAVEFORMATEX* format_ = &ownFormat_;
    // The capture list: records in queue order; `current_` is the latest filled one and
    // `oldest_` the oldest still with the device (indices; -1 none).
    std::deque<std::unique_ptr<CaptureRecord>> records_;
    long current_ = -1, oldest_ = 0;
    uintptr_t nextTag_ = 1;  // tells the buffers of every capture apart
    // Mixer: the recording line's selector and the chosen source's volume.
    std::unique_ptr<platform::audio::Mixer> mixer_;
    uint32_t selectorControl_ = 0;
    std::vector<platform::audio::MixerItem> items_;
    std::vector<uint32_t> itemValues_;
    bool haveVolume_ = false;
    platform::audio::MixerControl volumeControl_;
    uint32_t volumeChannels_ = 0, volumeItems_ = 0, sliderMax_ = 0;
    std::vector<uint32_t> volumeValues_;
    std::string buttonTexts_[4];  // Play, Stop, Record, Stop
    platform::win::HFONT dialogFont_ = nullptr;
    int dialogMode_ = 1;
    CWaveRecordHook* hook_ = nullptr;
};

}  // namespace voxbench
