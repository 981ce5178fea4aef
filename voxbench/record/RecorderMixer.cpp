// The sound recorder's mixer: the input-source selector of the recording line (list 1007)
// and the volume of the chosen source (track bar 1008).
#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/win/WinMessages.h"
#include "voxbench/record/WaveRecorder.h"

namespace voxbench {

namespace win = platform::win;
using platform::audio::AudioResult;
using platform::audio::MixerControlKind;

// Forgets the volume control; sliderMax_ 0 makes SetVolume do nothing until SetupVolume succeeds
// again.
void CWaveRecorder::FreeVolumeArrays() {
    haveVolume_ = false;
    volumeControl_ = {};
    volumeChannels_ = volumeItems_ = sliderMax_ = 0;
    volumeValues_.clear();
}

void CWaveRecorder::FreeMixerArrays() {
    selectorControl_ = 0;
    items_.clear();
    itemValues_.clear();
    FreeVolumeArrays();
}

void CWaveRecorder::CloseMixer() { mixer_.reset(); }

// A mixer failure leaves recording usable but disables the source list, the volume and their
// labels. It returns 0 so callers can write `return FailMixer()`.
int CWaveRecorder::FailMixer() {
    FreeMixerArrays();
    CloseMixer();
    EnableControls({kInputLabel, kVolumeLabel, kInputList, kVolume}, false);
    return 0;
}

int CWaveRecorder::FailVolume() {
    FreeVolumeArrays();
    EnableControls({kVolumeLabel, kVolume}, false);
    return 0;
}

// Opens the default mixer and finds the first wave-in destination line. For each multiplexer or
// mixer control on that line, it reads the item names and selection states, fills list 1007 in
// dialog mode and sets up the volume of each selected item. The last such control's id and items
// are kept. It returns 1 even when no volume control turns up; then only the volume pair is
// disabled.
int CWaveRecorder::SetupMixer() {
    FreeMixerArrays();
    if (!inputBackend_) inputBackend_ = &platform::audio::SystemAudioIn();
    std::unique_ptr<platform::audio::Mixer> mixer;
    if (inputBackend_->OpenMixer("", &mixer) != AudioResult::Ok) return FailMixer();
    // The old mixer closes only after the new one has opened, and mixer_ takes ownership.
    CloseMixer();
    mixer_ = std::move(mixer);
    if (dialogMode_ && owner_) win::SendDlgItemMessage(owner_, kInputList, win::CB_RESETCONTENT, 0, 0);
    // Without an open input device the mixer is dropped again.
    if (!input_) return FailMixer();

    const auto destinations = mixer_->Destinations();
    const auto line = std::find_if(destinations.begin(), destinations.end(), [](const platform::audio::MixerLine& l) {
        return l.kind == platform::audio::MixerLineKind::WaveIn;
    });
    if (line == destinations.end()) return FailMixer();
    std::vector<platform::audio::MixerControl> controls;
    if (mixer_->Controls(line->id, &controls) != AudioResult::Ok || controls.empty()) return FailMixer();
    for (const auto& control : controls) {
        if (control.kind != MixerControlKind::Multiplexer && control.kind != MixerControlKind::Mixer) continue;
        selectorControl_ = control.id;
        // A control with no multiple items counts as one item.
        const uint32_t count = control.multipleItems ? control.multipleItems : 1;
        // items_ must hold at least count entries; the resize cuts off any extra so items_ and
        // itemValues_ line up index by index.
        if (mixer_->Items(control.id, &items_) != AudioResult::Ok || items_.size() < count ||
            mixer_->GetValues(control.id, 1, count, &itemValues_) != AudioResult::Ok)
            return FailMixer();
        items_.resize(count);
        // Outside dialog mode only the state is read: no list entries and no volume setup.
        if (!dialogMode_ || !owner_) continue;
        for (uint32_t i = 0; i < count; ++i) {
            // Each entry's item data is the mixer item index, which OnDialogCommand reads back on
            // a selection change.
            const auto entry = win::SendDlgItemMessage(owner_, kInputList, win::CB_ADDSTRING, 0,
                                                       reinterpret_cast<win::LPARAM>(items_[i].name.c_str()));
            win::SendDlgItemMessage(owner_, kInputList, win::CB_SETITEMDATA, win::WPARAM(entry), win::LPARAM(i));
        }
        const auto entries = win::SendDlgItemMessage(owner_, kInputList, win::CB_GETCOUNT, 0, 0);
        // For each selected item, the list entry carrying its index is selected and its volume is
        // set up; with several selected, the last one wins both.
        for (uint32_t i = 0; i < count; ++i) {
            if (!itemValues_[i]) continue;
            for (win::LRESULT e = 0; e < entries; ++e)
                if (win::SendDlgItemMessage(owner_, kInputList, win::CB_GETITEMDATA, win::WPARAM(e), 0) == win::LRESULT(i))
                    win::SendDlgItemMessage(owner_, kInputList, win::CB_SETCURSEL, win::WPARAM(e), 0);
            SetupVolume(int(i));
        }
    }
    EnableControls({kInputLabel, kVolumeLabel, kInputList, kVolume}, true);
    // Everything is enabled as a group, then the volume pair is disabled again when no selected
    // item had a volume control.
    if (!haveVolume_) EnableControls({kVolumeLabel, kVolume}, false);
    return 1;
}

// Makes item the only selected source: with 3 items and item 2, itemValues_ becomes {0,0,1} and is
// written back to the selector. It returns 0 without a mixer or for an index out of range.
int CWaveRecorder::SelectInputLine(int item) {
    if (!mixer_ || item < 0 || size_t(item) >= items_.size()) return 0;
    for (size_t i = 0; i < itemValues_.size(); ++i) itemValues_[i] = i == size_t(item) ? 1 : 0;
    return mixer_->SetValues(selectorControl_, 1, uint32_t(itemValues_.size()), itemValues_) == AudioResult::Ok ? 1 : 0;
}

// Finds the volume control of the chosen item's line and reads its current values. In dialog mode
// it sets track bar 1008 to the range 0..steps-1, capped at 32767, at the position of the first
// value.
int CWaveRecorder::SetupVolume(int item) {
    FreeVolumeArrays();
    if (!mixer_ || items_.empty() || item < 0 || size_t(item) >= items_.size()) return FailVolume();
    platform::audio::MixerLine line;
    std::vector<platform::audio::MixerControl> controls;
    if (mixer_->GetLine(items_[size_t(item)].lineId, &line) != AudioResult::Ok ||
        mixer_->Controls(line.id, &controls) != AudioResult::Ok)
        return FailVolume();
    for (const auto& control : controls) {
        if (control.kind != MixerControlKind::Volume) continue;  // the last volume wins
        // A uniform control holds one value for all channels; otherwise there is one per channel
        // of the line, at least one.
        const uint32_t channels = control.uniform ? 1 : std::max<uint32_t>(line.channels, 1);
        const uint32_t items = control.multipleItems ? control.multipleItems : 1;
        if (mixer_->GetValues(control.id, channels, items, &volumeValues_) != AudioResult::Ok) return FailVolume();
        volumeControl_ = control;
        volumeChannels_ = channels;
        volumeItems_ = items;
        haveVolume_ = true;
    }
    if (!haveVolume_ || volumeValues_.empty()) return FailVolume();
    // A control with 0 or 1 step gives sliderMax_ 0, and SetVolume then does nothing.
    sliderMax_ = volumeControl_.steps ? std::min<uint32_t>(volumeControl_.steps - 1, 32767) : 0;
    const int64_t span = volumeControl_.maximum - volumeControl_.minimum;
    int64_t position = 0;
    if (span > 0 && sliderMax_ > 0)
        position = std::clamp<int64_t>((int64_t(volumeValues_[0]) - volumeControl_.minimum) * sliderMax_ / span, 0,
                                       sliderMax_);
    if (dialogMode_ && owner_) {
        win::SendDlgItemMessage(owner_, kVolume, win::TBM_SETRANGE, win::TRUE, win::MAKELPARAM(0, sliderMax_));
        win::SendDlgItemMessage(owner_, kVolume, win::TBM_SETPOS, win::TRUE, win::LPARAM(position));
    }
    EnableControls({kVolumeLabel, kVolume}, true);
    return 1;
}

// The inverse of SetupVolume's mapping: position 50 of 100 on 0..65535 gives 65535*50/100 = 32767.
// That value is written to every channel and item, so all channels end up equal.
int CWaveRecorder::SetVolume(int position) {
    const int64_t span = volumeControl_.maximum - volumeControl_.minimum;
    // One step, or nothing between minimum and maximum: nothing to set.
    if (!mixer_ || !haveVolume_ || sliderMax_ == 0 || span <= 0) return 0;
    const int64_t p = std::clamp<int64_t>(position, 0, sliderMax_);
    const auto value = uint32_t(volumeControl_.minimum + span * p / sliderMax_);
    std::fill(volumeValues_.begin(), volumeValues_.end(), value);
    return mixer_->SetValues(volumeControl_.id, volumeChannels_, volumeItems_, volumeValues_) == AudioResult::Ok ? 1 : 0;
}

}  // namespace voxbench
