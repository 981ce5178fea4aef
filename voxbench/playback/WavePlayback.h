#pragma once
// Plays the editor's samples through the wave-out device in buffers whose boundaries fall
// on the keys of its key table, and tells the editor's notification interface which key
// holds as each buffer begins to sound. Without any window the same object runs the keys
// through the notifications at once, without sound.
//
// The device reports each finished buffer to the notify window as MM_WOM_DONE (wParam the
// buffer's run number, lParam the buffer); the window's procedure hands the message to
// OnBufferDone on the window's thread. The end of a run is message 0x405 sent to the notify
// window. Every run has a number that its buffers carry: done messages of an earlier run
// only free their buffers and never announce, queue or end the current one.
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "common/VisualKey.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/window/WaveWindow.h"
#include "platform/win/WinTypes.h"
#include "voxbench/VisualInfo.h"

class CWaveNotify;

namespace voxbench {

class CWavePlayback {
public:
    // The message sent to the notify window at the end of a run (both parameters 0).
    static constexpr platform::win::UINT kEndOfPlayMessage = 0x0400 + 5;
    // Buffers queued when a run starts; afterwards one new buffer per finished one.
    static constexpr int kStartBuffers = 8;
    // Keys closer together than this share a buffer.
    static constexpr int64_t kShortestBufferMs = 10;

    // Instead of the notify window: called on the device's thread for every finished
    // buffer, with this object as its instance. It must not call into the object; it hands
    // the buffer to the thread that owns it, which calls OnBufferDone.
    using DoneFunction = void (*)(CWavePlayback* instance, platform::audio::WaveBuffer* buffer);

    // notify receives the notifications and is not owned. backend null: the process's sound
    // layer (QV_AUDIO).
    explicit CWavePlayback(CWaveNotify* notify, platform::audio::AudioBackend* backend = nullptr);
    // Closes the device without notifications.
    ~CWavePlayback();
    CWavePlayback(const CWavePlayback&) = delete;
    CWavePlayback& operator=(const CWavePlayback&) = delete;

    // The window that receives the device's messages and the end-of-play message.
    void SetNotifyWindow(platform::win::HWND window);
    platform::win::HWND NotifyWindow() const { return notifyWindow_; }
    // While no device is open: the backend of the next Open (null: the process's).
    void SetAudioBackend(platform::audio::AudioBackend* backend);

    // Keeps the samples (sampleBytes of them) and the key table (ascending times), which
    // stay the caller's, copies the format and opens the default wave-out device for it,
    // unless one is open for the same format. 1 on success; 0 for missing inputs, fewer
    // than 1 key or a device that cannot be opened.
    int Open(const WAVEFORMATEX* format, const uint8_t* samples, uint32_t sampleBytes, const VisualKey* keys,
             int keyCount, DoneFunction done = nullptr);
    // Plays from startMs to endMs: AudioStart, up to 8 buffers, then the sound begins. A
    // run with nothing to play ends at once: AudioStop, the device closed, and 0x405 posted
    // (it comes after the caller has marked itself playing). 0 when no device is open, else 1.
    int Start(uint32_t startMs, uint32_t endMs);
    // Ends the run; with close also frees the queue and closes the device at once (and,
    // when a run was playing, sends 0x405 and calls AudioStop). Without close the device
    // hands every buffer back through OnBufferDone, which ends the run at the last. Always 1.
    int Stop(int close);
    // One MM_WOM_DONE message of the device (its wParam and lParam).
    void OnBufferDone(platform::win::WPARAM w, platform::win::LPARAM l);
    // Makes and queues the buffer that starts at key k (or at t, when later); the key index
    // at which the next buffer starts, the key count when the run has no more buffers, or
    // -1 when nothing can be queued.
    int QueueNext(int k, uint32_t t);
    // The windowless run: AudioStart, Visual and WordPosition for every key, AudioStop.
    void RunKeys(const VisualKey* keys, int keyCount);

    // Set before Open: buffers of silence instead of the samples.
    void SetMute(int mute) { mute_ = mute ? 1 : 0; }
    int IsMute() const { return mute_; }
    int IsPlaying() const { return playing_; }
    int IsOpen() const { return device_ ? 1 : 0; }
    uint32_t EndTime() const { return endTime_; }

    // What a key shows as playback announces it.
    static YKVISUALINFO VisualOf(const VisualKey& key);

    // A buffer of the current run, as queued.
    struct QueuedBuffer {
        int keyIndex;        // the key in force where it starts
        uint32_t beginMs;
        uint32_t firstByte;  // in the samples
        uint32_t bytes;
        bool operator==(const QueuedBuffer&) const = default;
    };
    // The current run's buffers on the device, oldest first.
    std::vector<QueuedBuffer> Queue() const;

private:
    struct Record;

    int QueueNextLocked(int k, uint32_t t);
    uint32_t BytePosition(int64_t ms) const;
    void FreeRecord(Record& record);
    // Frees every buffer and closes the device, without notifications.
    void CloseDevice();
    void SendEndOfPlay();

    CWaveNotify* notify_;
    platform::audio::AudioBackend* backend_;
    int keyCount_ = 0;
    const VisualKey* keys_ = nullptr;
    int playing_ = 0;
    std::list<std::unique_ptr<Record>> queue_;     // the current run's buffers, oldest first
    std::list<std::unique_ptr<Record>> returned_;  // earlier runs' buffers awaiting their message
    mutable std::mutex queueLock_;
    std::optional<WAVEFORMATEX> format_;
    const uint8_t* samples_ = nullptr;
    uint32_t sampleBytes_ = 0;
    uint32_t queuedBytes_ = 0;
    int firstBuffer_ = 0;
    std::unique_ptr<platform::audio::WaveOut> device_;
    int nextKey_ = 0;
    uint32_t endTime_ = 0;
    platform::win::HWND notifyWindow_ = nullptr;
    DoneFunction done_ = nullptr;
    int mute_ = 0;
    uint32_t run_ = 0;
};

}  // namespace voxbench
