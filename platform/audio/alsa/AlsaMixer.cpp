#include "platform/audio/alsa/AlsaMixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>

namespace platform::audio {

namespace {

constexpr uint32_t kDestinationId = 0;
constexpr uint32_t kSelectorId = 1;
constexpr uint32_t kFirstSourceId = 100;
constexpr uint32_t kFirstVolumeId = 1000;

std::string elemName(snd_mixer_elem_t* e) { return snd_mixer_selem_get_name(e); }

class AlsaMixer final : public Mixer {
public:
    explicit AlsaMixer(snd_mixer_t* mixer) : mixer_(mixer) {
        // Elements are read once here; later changes to the card's element list are not seen.
        // Inactive elements are skipped.
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer); e; e = snd_mixer_elem_next(e)) {
            if (!snd_mixer_selem_is_active(e)) continue;
            if (snd_mixer_selem_is_enum_capture(e) && !source_) source_ = e;
            if (snd_mixer_selem_has_capture_switch(e) && !snd_mixer_selem_is_enum_capture(e)) switches_.push_back(e);
            if (snd_mixer_selem_has_capture_volume(e)) volumes_.push_back(e);
        }
        if (source_) {
            const int n = snd_mixer_selem_get_enum_items(source_);
            for (int i = 0; i < n; ++i) {
                char name[128] = {};
                snd_mixer_selem_get_enum_item_name(source_, unsigned(i), sizeof name, name);
                items_.push_back({name, kFirstSourceId + uint32_t(i)});
                volumeOf_.push_back(volumeFor(name));
            }
        } else {
            for (size_t i = 0; i < switches_.size(); ++i) {
                items_.push_back({elemName(switches_[i]), kFirstSourceId + uint32_t(i)});
                // A switch with its own capture volume uses it; otherwise the volume is looked up
                // by the switch's name.
                volumeOf_.push_back(snd_mixer_selem_has_capture_volume(switches_[i]) ? switches_[i]
                                                                                       : volumeFor(elemName(switches_[i])));
            }
        }
    }
    ~AlsaMixer() override { snd_mixer_close(mixer_); }

    bool usable() const { return !items_.empty(); }

    std::vector<MixerLine> Destinations() override {
        return {{kDestinationId, "Recording", MixerLineKind::WaveIn, 2, true}};
    }

    AudioResult GetLine(uint32_t lineId, MixerLine* out) override {
        if (lineId == kDestinationId) {
            if (out) *out = Destinations()[0];
            return AudioResult::Ok;
        }
        // The unsigned subtraction wraps for ids below 100, so both conditions are checked.
        const size_t i = lineId - kFirstSourceId;
        if (lineId < kFirstSourceId || i >= items_.size()) return AudioResult::InvalidParameter;
        MixerLine line;
        line.id = lineId;
        line.name = items_[i].name;
        // The kind comes from a plain "Mic" substring in the item name.
        line.kind = line.name.find("Mic") != std::string::npos ? MixerLineKind::Microphone : MixerLineKind::LineIn;
        // Two channels only when there is a volume element and it is not mono.
        line.channels = volumeOf_[i] && !snd_mixer_selem_is_capture_mono(volumeOf_[i]) ? 2 : 1;
        if (out) *out = line;
        return AudioResult::Ok;
    }

    AudioResult Controls(uint32_t lineId, std::vector<MixerControl>* out) override {
        std::vector<MixerControl> controls;
        if (lineId == kDestinationId) {
            MixerControl c;
            c.id = kSelectorId;
            c.name = source_ ? elemName(source_) : "Capture switches";
            c.kind = source_ ? MixerControlKind::Multiplexer : MixerControlKind::Mixer;
            c.uniform = true;
            c.multipleItems = uint32_t(items_.size());
            c.maximum = 1;
            c.steps = 2;
            controls.push_back(c);
        } else {
            const size_t i = lineId - kFirstSourceId;
            if (lineId < kFirstSourceId || i >= items_.size()) return AudioResult::InvalidParameter;
            if (snd_mixer_elem_t* e = volumeOf_[i]) {
                long lo = 0, hi = 0;
                snd_mixer_selem_get_capture_volume_range(e, &lo, &hi);
                MixerControl c;
                c.id = kFirstVolumeId + uint32_t(i);
                c.name = elemName(e);
                c.kind = MixerControlKind::Volume;
                c.uniform = snd_mixer_selem_is_capture_mono(e);
                c.minimum = lo;
                c.maximum = hi;
                // Example: a range of 0..31 gives 32 steps. A reversed range gives 0.
                c.steps = uint32_t(std::max<long>(hi - lo + 1, 0));
                controls.push_back(c);
            }
        }
        if (out) *out = std::move(controls);
        return AudioResult::Ok;
    }

    AudioResult Items(uint32_t controlId, std::vector<MixerItem>* out) override {
        if (controlId != kSelectorId) return AudioResult::InvalidParameter;
        if (out) *out = items_;
        return AudioResult::Ok;
    }

    AudioResult GetValues(uint32_t controlId, uint32_t channels, uint32_t items, std::vector<uint32_t>* out) override {
        // Layout is values[channel * items + item]. The selector writes the same front-left state
        // into every channel.
        std::vector<uint32_t> values(size_t(channels) * items, 0);
        if (controlId == kSelectorId) {
            if (items != items_.size() || channels < 1) return AudioResult::InvalidParameter;
            for (uint32_t i = 0; i < items; ++i) {
                uint32_t on = 0;
                if (source_) {
                    unsigned current = 0;
                    if (snd_mixer_selem_get_enum_item(source_, SND_MIXER_SCHN_FRONT_LEFT, &current) < 0)
                        return AudioResult::Error;
                    on = current == i;
                } else {
                    int sw = 0;
                    if (snd_mixer_selem_get_capture_switch(switches_[i], SND_MIXER_SCHN_FRONT_LEFT, &sw) < 0)
                        return AudioResult::Error;
                    on = sw != 0;
                }
                for (uint32_t c = 0; c < channels; ++c) values[c * items + i] = on;
            }
        } else {
            snd_mixer_elem_t* e = volumeElem(controlId);
            if (!e || items != 1) return AudioResult::InvalidParameter;
            for (uint32_t c = 0; c < channels; ++c) {
                long v = 0;
                if (snd_mixer_selem_get_capture_volume(e, snd_mixer_selem_channel_id_t(c), &v) < 0)
                    return AudioResult::Error;
                // Raw ALSA volume values in the element's own range, with negatives clamped to 0.
                values[c] = uint32_t(std::max<long>(v, 0));
            }
        }
        if (out) *out = std::move(values);
        return AudioResult::Ok;
    }

    AudioResult SetValues(uint32_t controlId, uint32_t channels, uint32_t items,
                          const std::vector<uint32_t>& values) override {
        // The selector reads only the first channel's row, values[0..items-1].
        if (values.size() != size_t(channels) * items || channels < 1) return AudioResult::InvalidParameter;
        if (controlId == kSelectorId) {
            if (items != items_.size()) return AudioResult::InvalidParameter;
            for (uint32_t i = 0; i < items; ++i) {
                const bool on = values[i] != 0;
                if (source_) {
                    // Each item set on selects the enum, so the last one on wins. Items set off
                    // change nothing.
                    if (on && snd_mixer_selem_set_enum_item(source_, SND_MIXER_SCHN_FRONT_LEFT, i) < 0)
                        return AudioResult::Error;
                } else if (snd_mixer_selem_set_capture_switch_all(switches_[i], on) < 0) {
                    return AudioResult::Error;
                }
            }
            return AudioResult::Ok;
        }
        snd_mixer_elem_t* e = volumeElem(controlId);
        if (!e || items != 1) return AudioResult::InvalidParameter;
        // One channel sets every channel of the element to values[0].
        if (channels == 1) return snd_mixer_selem_set_capture_volume_all(e, values[0]) < 0 ? AudioResult::Error : AudioResult::Ok;
        for (uint32_t c = 0; c < channels; ++c)
            if (snd_mixer_selem_set_capture_volume(e, snd_mixer_selem_channel_id_t(c), values[c]) < 0)
                return AudioResult::Error;
        return AudioResult::Ok;
    }

private:
    // The capture volume of an item: the element of that name, else "Capture", else the first.
    snd_mixer_elem_t* volumeFor(const std::string& name) const {
        for (snd_mixer_elem_t* e : volumes_)
            if (elemName(e) == name) return e;
        for (snd_mixer_elem_t* e : volumes_)
            if (elemName(e) == "Capture") return e;
        return volumes_.empty() ? nullptr : volumes_.front();
    }
    snd_mixer_elem_t* volumeElem(uint32_t controlId) const {
        // The same wrapping check as for line ids, offset by 1000.
        const size_t i = controlId - kFirstVolumeId;
        if (controlId < kFirstVolumeId || i >= volumeOf_.size()) return nullptr;
        return volumeOf_[i];
    }

    snd_mixer_t* mixer_;
    snd_mixer_elem_t* source_ = nullptr;
    std::vector<snd_mixer_elem_t*> switches_, volumes_, volumeOf_;
    std::vector<MixerItem> items_;
};

}  // namespace

std::string AlsaMixerCardOf(const std::string& pcmName) {
    // Example: "plughw:2,1" and "hw:2,1" both give "hw:2". Other names pass through unchanged, and
    // an empty name gives "default".
    for (const char* prefix : {"plughw:", "hw:"}) {
        const std::string p = prefix;
        if (pcmName.rfind(p, 0) == 0) {
            const std::string rest = pcmName.substr(p.size());
            return "hw:" + rest.substr(0, rest.find(','));
        }
    }
    return pcmName.empty() ? "default" : pcmName;
}

AudioResult OpenAlsaMixer(const std::string& card, std::unique_ptr<Mixer>* out) {
    if (!out) return AudioResult::InvalidParameter;
    out->reset();
    snd_mixer_t* mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) < 0) return AudioResult::BadDevice;
    // Any failed setup step closes the mixer before returning BadDevice.
    if (snd_mixer_attach(mixer, card.c_str()) < 0 || snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 ||
        snd_mixer_load(mixer) < 0) {
        snd_mixer_close(mixer);
        return AudioResult::BadDevice;
    }
    auto m = std::make_unique<AlsaMixer>(mixer);
    // Returning here destroys m, whose destructor closes the mixer.
    if (!m->usable()) return AudioResult::BadDevice;
    *out = std::move(m);
    return AudioResult::Ok;
}

}  // namespace platform::audio
