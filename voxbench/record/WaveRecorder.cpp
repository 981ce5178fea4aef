/*
 * Runs the sound recorder. It picks the first capture format the device supports, queues buffers
 * of a fifth of a second while recording and, for each buffer that comes back, records its byte
 * count and queues a new one. Once the current record is the last one, it joins the kept buffers
 * into one take. Device notifications arrive as window messages at owner_ and go through
 * HandleDeviceMessage; before a reset or close, pending ones are drained or dropped so their
 * buffer pointers are never read after the records go. TakeData and TakeBytes return the take only
 * after assembly, when records_ holds exactly one record. Pause keeps the device recording but
 * marks returned buffers to be left out.
 */
#include "voxbench/record/WaveRecorder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <new>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/window/SilentPlaybackHint.h"
#include "platform/audio/window/WaveWindow.h"
#include "platform/win/Clock.h"
#include "platform/win/Gdi.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"
#include "voxbench/EditorStrings.h"
#include "voxbench/record/RecordFormats.h"

namespace voxbench {

namespace win = platform::win;
using platform::audio::AudioResult;
using platform::audio::WaveBuffer;

namespace {

// A text with exactly one floating-point conversion (and any "%%"), so that a resource
// bundle's text cannot make the formatting read what is not there.
bool HasOneFloatConversion(const std::string& text) {
    // "%%" is skipped; any other '%' must be followed by digits or dots and then f, g or e. E.g.
    // "%.1f s" counts one, "%d" fails at once, and "%f %f" counts two and fails.
    int conversions = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.')) ++j;
        if (j >= text.size() || (text[j] != 'f' && text[j] != 'g' && text[j] != 'e')) return false;
        ++conversions;
        i = j;
    }
    return conversions == 1;
}

}  // namespace

CWaveRecorder::CWaveRecorder() { RegisterLevelViewClass(); }

// Releases output, mixer and input, then drops the capture messages still queued for owner_ before
// records_ is cleared, since each message carries a pointer to a record's header.
CWaveRecorder::~CWaveRecorder() {
    if (output_) {
        output_->Reset();
        output_->Unprepare(&playHeader_);
        output_.reset();
    }
    FreeMixerArrays();
    CloseMixer();
    if (input_) {
        recording_ = 0;
        input_->Reset();
        input_.reset();
    }
    // Buffers the device returned are still announced in the owner's queue: forget them.
    win::MSG m;
    while (owner_ && win::IsWindow(owner_) && win::PeekMessage(&m, owner_, platform::audio::kWaveInDataMessage, platform::audio::kWaveInDataMessage, win::PM_REMOVE)) {
    }
    records_.clear();
    // Clears the view's pointer so RecWaveFormProc finds no recorder in later messages.
    if (levelView_ && platform::win::IsWindow(levelView_)) platform::win::SetWindowLongPtr(levelView_, platform::win::GWLP_USERDATA, 0);
    if (dialogFont_) win::DeleteObject(dialogFont_);
}

void CWaveRecorder::SetAudio(platform::audio::AudioBackend* input, platform::audio::AudioBackend* output) {
    inputBackend_ = input;
    outputBackend_ = output;
}

// Shows resource string `string` in an exclamation box titled with string 1.
int CWaveRecorder::Message(int string) { return MessageText(LoadResString(string)); }

int CWaveRecorder::MessageText(const std::string& text) {
    const std::string caption = LoadResString(1);
    return win::MessageBox(owner_, text.c_str(), caption.c_str(), win::MB_OK | win::MB_ICONEXCLAMATION);
}

// Control changes apply only to dialog 108; in asynchronous mode they are skipped.
void CWaveRecorder::EnableControls(std::initializer_list<int> ids, bool on) {
    if (!dialogMode_ || !owner_) return;
    for (int id : ids) win::EnableWindow(win::GetDlgItem(owner_, id), on ? win::TRUE : win::FALSE);
}

void CWaveRecorder::SetButtonText(int id, const std::string& text) {
    if (dialogMode_ && owner_) win::SetDlgItemText(owner_, id, text.c_str());
}

void CWaveRecorder::RedrawView() {
    if (levelView_) win::InvalidateRect(levelView_, nullptr, win::FALSE);
}

void CWaveRecorder::UpdateStatus() {
    // E.g. 66150 bytes at 44100 bytes/s is 1.5 s; a rate of 0 shows 0.
    const double seconds = format_->nAvgBytesPerSec ? double(recordedBytes_) / format_->nAvgBytesPerSec : 0.0;
    // String 31 is used up to one second and 32 beyond. The resource text is kept only if it
    // passes HasOneFloatConversion; otherwise the built-in text replaces it.
    const int string = seconds <= 1.0 ? 31 : 32;
    std::string pattern = LoadResString(string);
    if (!HasOneFloatConversion(pattern)) pattern = OwnString(string);
    char text[256] = {};
    // snprintf truncates the text at 255 characters.
    std::snprintf(text, sizeof text, pattern.c_str(), seconds);
    statusText_ = formatText_ + text;
    if (dialogMode_ && owner_) win::SetDlgItemText(owner_, kStatus, statusText_.c_str());
}

// Opens capture in the current format. Each returned buffer is posted to owner_ as
// kWaveInDataMessage, which DrainCaptureMessages and HandleDeviceMessage read as header in lParam
// and tag in wParam.
int CWaveRecorder::OpenDevice() {
    if (!inputBackend_) inputBackend_ = &platform::audio::SystemAudioIn();
    auto notify = std::make_shared<platform::audio::WinWaveNotifyWindow>(owner_, platform::audio::kWaveInDataMessage);
    auto done = [notify](WaveBuffer* b) { notify->PostDone(b); };
    return inputBackend_->OpenWaveIn("", *format_, done, &input_) == AudioResult::Ok ? 1 : 0;
}

// Drops any earlier capture and device, asks which formats the device supports and takes the first
// entry of kRecordFormats among them as 16-bit PCM in format_. Then it opens the device and sets
// the byte limit. Every failure shows a message and returns 0.
int CWaveRecorder::OpenInput() {
    FreeCaptureList();
    viewDirty_ = 1;
    if (input_) CloseInput();
    if (!inputBackend_) inputBackend_ = &platform::audio::SystemAudioIn();
    uint32_t formats = 0;
    if (const AudioResult r = inputBackend_->WaveInFormats("", &formats); r != AudioResult::Ok) {
        // No device at all is told as the players tell it; a device that does not answer
        // with its own message.
        if (r == AudioResult::BadDevice) MessageText(platform::audio::NoSoundDeviceText("nothing can be recorded"));
        else Message(37);
        return 0;
    }
    const auto chosen = std::find_if(kRecordFormats.begin(), kRecordFormats.end(), [&](const RecordFormat& f) {
        return (formats & platform::audio::RecordFormatBit(f.rate, f.channels)) != 0;
    });
    if (chosen == kRecordFormats.end()) {
        Message(35);
        return 0;
    }
    *format_ = platform::wave::MakePcmFormat(chosen->rate, 16, chosen->channels);
    format_->cbSize = 18;
    formatText_ = LoadResString(chosen->text);
    if (!OpenDevice()) {
        Message(36);
        return 0;
    }
    // E.g. a 30000 ms limit at 44100 bytes/s gives 44100*30000/1000 = 1323000 bytes.
    byteLimit_ = uint64_t(format_->nAvgBytesPerSec) * timeLimit_ / 1000;
    return 1;
}

// recording_ is cleared first so no buffer is queued again. The reset returns the queued buffers,
// and draining handles them through OnCaptureData before the device closes.
void CWaveRecorder::CloseInput() {
    if (!input_) return;
    recording_ = 0;
    input_->Reset();
    DrainCaptureMessages();
    input_->Close();
    input_.reset();
}

// Handles every pending capture message now, while the device's buffers are still prepared.
void CWaveRecorder::DrainCaptureMessages() {
    if (!owner_) return;
    win::MSG m;
    while (win::PeekMessage(&m, owner_, platform::audio::kWaveInDataMessage, platform::audio::kWaveInDataMessage, win::PM_REMOVE))
        OnCaptureData(reinterpret_cast<WaveBuffer*>(m.lParam), m.wParam);
}

// A header address alone could match a newer record at the same address, so the tag given when the
// buffer was queued must match as well.
CaptureRecord* CWaveRecorder::RecordOf(WaveBuffer* header, uintptr_t tag) {
    for (auto& r : records_)
        if (&r->header == header && r->header.user == tag) return r.get();
    return nullptr;
}

// If any record is still queued, the device is reset and its announcements are dropped unhandled,
// because the records they name are about to be freed. current_ -1 and oldest_ 0 mark an empty
// list.
void CWaveRecorder::FreeCaptureList() {
    const bool queued = std::any_of(records_.begin(), records_.end(), [](const auto& r) { return r->queued; });
    if (queued && input_) {
        recording_ = 0;
        input_->Reset();
        win::MSG m;
        while (owner_ && win::PeekMessage(&m, owner_, platform::audio::kWaveInDataMessage, platform::audio::kWaveInDataMessage, win::PM_REMOVE)) {
        }
    }
    for (auto& r : records_)
        if (input_) input_->Unprepare(&r->header);
    records_.clear();
    current_ = -1;
    oldest_ = 0;
}

// Zeroes both counters, opens the device if needed and queues up to kQueuedBuffers buffers; fewer
// if the limit is reached or memory runs out. It returns 0 when not even one could be queued.
int CWaveRecorder::StartCapture() {
    FreeCaptureList();
    recordedBytes_ = countedBytes_ = 0;
    if (!input_ && !OpenDevice()) return 0;
    for (int i = 0; i < kQueuedBuffers && QueueCaptureBuffer(); ++i) {
    }
    if (records_.empty()) return 0;
    recording_ = 1;
    input_->Start();
    if (hook_) hook_->OnStartRecord();
    return 1;
}

int CWaveRecorder::QueueCaptureBuffer() {
    // No new buffer once counted bytes reach the limit; a rate of 0 would give empty buffers.
    if (!input_ || countedBytes_ >= byteLimit_ || format_->nAvgBytesPerSec == 0) return 0;
    // E.g. 44100 bytes/s gives 8820-byte buffers.
    const uint32_t size = format_->nAvgBytesPerSec / 5;
    auto record = std::make_unique<CaptureRecord>();
    try {
        record->data.resize(size);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    record->header.data = reinterpret_cast<char*>(record->data.data());
    record->header.bytes = size;
    record->header.user = nextTag_++;
    // The record joins records_ only after Prepare succeeds and leaves again if AddBuffer fails,
    // so records_ holds only buffers the device has or has returned.
    if (input_->Prepare(&record->header) != AudioResult::Ok) return 0;
    records_.push_back(std::move(record));
    CaptureRecord* r = records_.back().get();
    if (input_->AddBuffer(&r->header) != AudioResult::Ok) {
        input_->Unprepare(&r->header);
        records_.pop_back();
        return 0;
    }
    r->queued = true;
    // Buffers queued while paused don't count toward the limit, so a pause does not use up
    // recording time.
    if (!paused_) countedBytes_ += size;
    // E.g. 17640 counted bytes at 44100 bytes/s is 400 ms.
    if (hook_) hook_->OnUpdateTimeStamp(static_cast<unsigned long>(countedBytes_ * 1000 / format_->nAvgBytesPerSec));
    return 1;
}

// current_ is the last record whose data is in, and oldest_ the first record still held by the
// device. Both only move forward.
void CWaveRecorder::OnCaptureData(WaveBuffer* header, uintptr_t tag) {
    if (!header || !RecordOf(header, tag) || !input_) return;  // a buffer of an earlier capture
    const long count = long(records_.size());
    // 1. The next record takes what the device recorded.
    if (current_ + 1 < count) {
        // The next record is taken instead of the one the message names, relying on buffers coming
        // back in queue order. Its bytes count toward the take unless paused.
        CaptureRecord* r = records_[size_t(++current_)].get();
        r->bytes = r->header.bytesRecorded;
        if (!paused_) recordedBytes_ += r->bytes;
    }
    // 2. The oldest queued record is back.
    if (oldest_ < count) {
        CaptureRecord* r = records_[size_t(oldest_)].get();
        // Released only once the device marks it done and out of its queue; otherwise it waits for
        // a later message. A record returning during a pause is marked to be left out.
        if (r->header.Has(platform::audio::kWaveBufferDone) && !r->header.Has(platform::audio::kWaveBufferInQueue)) {
            r->queued = false;
            input_->Unprepare(&r->header);
            r->discard = paused_ != 0;
            ++oldest_;
        }
    }
    // 3. Keep the device supplied.
    if (header->bytesRecorded > 0 && recording_) QueueCaptureBuffer();
    // 4. Nothing follows the current record: the capture is over.
    const bool over = current_ + 1 >= long(records_.size());
    if (over) input_->Stop();
    // 5. Level and status.
    viewDirty_ = 1;
    RedrawView();
    UpdateStatus();
    if (!over) return;
    // 6. The take.
    if (recordedBytes_ >= byteLimit_) Message(34);
    if (dialogMode_) {
        SetButtonText(kRecord, buttonTexts_[2]);
        EnableControls({kInputLabel, kInputList, kPlay, kApply}, true);
    }
    // The take is assembled while this message is handled, so StopCapture's drain leaves a
    // finished take.
    AssembleTake();
    // 7.
    if (hook_ && format_->nAvgBytesPerSec)
        hook_->OnStopRecord(static_cast<unsigned long>(uint64_t(TakeBytes()) * 1000 / format_->nAvgBytesPerSec));
}

// Joins the bytes of all kept records, in order, into one block owned by the first record, which
// becomes the only one. E.g. records of 8820, 8820 (left out) and 4000 bytes give 12820. current_
// 0 and oldest_ 1 then mark a finished take. If allocation fails it returns 0 and keeps the
// records.
int CWaveRecorder::AssembleTake() {
    if (records_.empty()) return 0;
    // Records still queued are unprepared and treated as returned, kept or left out by the current
    // pause state.
    for (auto& r : records_)
        if (r->queued) {
            if (input_) input_->Unprepare(&r->header);
            r->queued = false;
            r->discard = paused_ != 0;
        }
    uint64_t total = 0;
    for (const auto& r : records_)
        if (!r->discard) total += r->bytes;
    std::vector<uint8_t> block;
    try {
        block.resize(size_t(total));
    } catch (const std::bad_alloc&) {
        Message(10);
        return 0;
    }
    size_t at = 0;
    for (const auto& r : records_)
        if (!r->discard && r->bytes > 0) {
            std::copy_n(r->data.begin(), r->bytes, block.begin() + long(at));
            at += r->bytes;
        }
    // The first record object stays and its old buffer is replaced by the joined one.
    records_.resize(1);
    CaptureRecord& head = *records_.front();
    head.data = std::move(block);
    head.bytes = uint32_t(total);
    head.discard = false;
    head.header.data = reinterpret_cast<char*>(head.data.data());
    head.header.bytes = head.bytes;
    current_ = 0;
    oldest_ = 1;
    recording_ = 0;
    viewDirty_ = 1;
    RedrawView();
    return 1;
}

// Only after AssembleTake: not recording, exactly one record, and it is current.
const uint8_t* CWaveRecorder::TakeData() const {
    if (recording_ || records_.size() != 1 || current_ != 0) return nullptr;
    return records_.front()->data.data();
}

uint32_t CWaveRecorder::TakeBytes() const {
    if (recording_ || records_.size() != 1 || current_ != 0) return 0;
    return records_.front()->bytes;
}

// Returns 0 without input or when the reset fails; the drain runs either way.
int CWaveRecorder::StopCapture() {
    if (!input_) return 0;
    recording_ = 0;
    const bool ok = input_->Reset() == AudioResult::Ok;
    // Every buffer the reset returned is handled now, before anyone uses the take.
    DrainCaptureMessages();
    return ok ? 1 : 0;
}

// Stops a running capture, or starts a fresh one unpaused.
int CWaveRecorder::ToggleRecord() {
    if (recording_) return StopCapture();
    paused_ = 0;
    if (!StartCapture()) return 0;
    if (dialogMode_) {
        SetButtonText(kRecord, buttonTexts_[3]);
        EnableControls({kInputLabel, kInputList, kPlay, kApply}, false);
    }
    return 1;
}

// Only flips paused_; the device keeps recording, but bytes returned while paused are neither
// counted nor kept. When not recording it counts as success.
int CWaveRecorder::Pause() {
    if (!recording_) return 1;
    if (!input_) return 0;
    paused_ = 1;
    if (hook_) hook_->OnPauseRecord();
    return 1;
}

int CWaveRecorder::Resume() {
    if (!recording_) return 1;
    if (!input_) return 0;
    paused_ = 0;
    if (hook_) hook_->OnResumeRecord();
    return 1;
}

// Stops whatever runs: playback first, otherwise capture.
int CWaveRecorder::StopAsync() {
    if (playing_) return TogglePlay();
    if (recording_) return StopCapture();
    return 1;
}

// Capture stops first so the take is assembled before the hook decides; a refusing hook keeps the
// dialog open and gets 0.
int CWaveRecorder::Apply() {
    if (recording_) StopCapture();
    if (hook_ && !hook_->OnApplyRec()) return 0;
    if (dialogMode_ && owner_) win::EndDialog(owner_, 1);
    return 1;
}

int CWaveRecorder::Cancel() {
    if (recording_) StopCapture();
    if (hook_ && !hook_->OnCancelRec()) return 0;
    if (dialogMode_ && owner_) win::EndDialog(owner_, 2);
    return 1;
}

// Capture data goes to OnCaptureData; a done message finishes playback only when it names
// playHeader_; every timer message counts as a playback tick. Other messages return false.
bool CWaveRecorder::HandleDeviceMessage(win::UINT message, win::WPARAM w, win::LPARAM l) {
    switch (message) {
    case platform::audio::kWaveInDataMessage: OnCaptureData(reinterpret_cast<WaveBuffer*>(l), w); return true;
    case platform::audio::kWaveOutDoneMessage:
        if (reinterpret_cast<WaveBuffer*>(l) == &playHeader_) OnPlayDone();
        return true;
    case win::WM_TIMER: OnPlaybackTick(); return true;
    default: return false;
    }
}

}  // namespace voxbench
