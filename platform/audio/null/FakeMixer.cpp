/*
 * FakeMixerState keeps the scripted lines, controls, items, values and failing control ids behind
 * one mutex. FakeMixer, its friend, answers each Mixer call from that state under the same mutex,
 * so a test can script and inspect while mixers opened on the state are in use. Each successful
 * SetValues both updates the stored values and appends the write to writes_ in call order.
 */
#include "platform/audio/null/FakeMixer.h"

namespace platform::audio {

void FakeMixerState::AddLine(const MixerLine& line) {
    std::lock_guard lock(m_);
    lines_.push_back(line);
}

void FakeMixerState::AddControl(uint32_t lineId, const MixerControl& control) {
    std::lock_guard lock(m_);
    // Controls accumulate per line in the order added; adding the same control twice lists it
    // twice.
    controls_[lineId].push_back(control);
}

// Items and values replace anything stored earlier for the control.
void FakeMixerState::SetItems(uint32_t controlId, std::vector<MixerItem> items) {
    std::lock_guard lock(m_);
    items_[controlId] = std::move(items);
}

void FakeMixerState::SetValues(uint32_t controlId, std::vector<uint32_t> values) {
    std::lock_guard lock(m_);
    values_[controlId] = std::move(values);
}

void FakeMixerState::FailControl(uint32_t controlId) {
    std::lock_guard lock(m_);
    failing_.insert(controlId);
}

std::vector<uint32_t> FakeMixerState::Values(uint32_t controlId) const {
    std::lock_guard lock(m_);
    auto it = values_.find(controlId);
    // A control with no values set reads back as an empty list.
    return it == values_.end() ? std::vector<uint32_t>{} : it->second;
}

std::vector<FakeMixerWrite> FakeMixerState::Writes() const {
    std::lock_guard lock(m_);
    return writes_;
}

std::vector<MixerLine> FakeMixer::Destinations() {
    std::lock_guard lock(state_->m_);
    std::vector<MixerLine> out;
    for (const MixerLine& l : state_->lines_)
        if (l.destination) out.push_back(l);
    return out;
}

AudioResult FakeMixer::GetLine(uint32_t lineId, MixerLine* out) {
    std::lock_guard lock(state_->m_);
    for (const MixerLine& l : state_->lines_)
        if (l.id == lineId) {
            if (out) *out = l;
            return AudioResult::Ok;
        }
    // An unknown line id is InvalidParameter.
    return AudioResult::InvalidParameter;
}

AudioResult FakeMixer::Controls(uint32_t lineId, std::vector<MixerControl>* out) {
    std::lock_guard lock(state_->m_);
    auto it = state_->controls_.find(lineId);
    // A line with no controls, known or not, answers an empty list with Ok.
    if (out) *out = it == state_->controls_.end() ? std::vector<MixerControl>{} : it->second;
    return AudioResult::Ok;
}

AudioResult FakeMixer::Items(uint32_t controlId, std::vector<MixerItem>* out) {
    std::lock_guard lock(state_->m_);
    // Failure is checked before existence, so a failing control answers Error even when it has no
    // items.
    if (state_->failing_.count(controlId)) return AudioResult::Error;
    auto it = state_->items_.find(controlId);
    if (it == state_->items_.end()) return AudioResult::InvalidParameter;
    if (out) *out = it->second;
    return AudioResult::Ok;
}

AudioResult FakeMixer::GetValues(uint32_t controlId, uint32_t channels, uint32_t items, std::vector<uint32_t>* out) {
    std::lock_guard lock(state_->m_);
    if (state_->failing_.count(controlId)) return AudioResult::Error;
    std::vector<uint32_t> values = state_->values_[controlId];
    // The stored list is fitted to channels * items, padding with its last value or 0: {5, 7} read
    // as 2 channels by 2 items gives {5, 7, 7, 7}, and surplus values are dropped.
    values.resize(size_t(channels) * items, values.empty() ? 0 : values.back());
    if (out) *out = std::move(values);
    return AudioResult::Ok;
}

AudioResult FakeMixer::SetValues(uint32_t controlId, uint32_t channels, uint32_t items,
                                 const std::vector<uint32_t>& values) {
    std::lock_guard lock(state_->m_);
    if (state_->failing_.count(controlId)) return AudioResult::Error;
    // A write of the wrong size is rejected and is not recorded in writes_.
    if (values.size() != size_t(channels) * items) return AudioResult::InvalidParameter;
    state_->values_[controlId] = values;
    state_->writes_.push_back({controlId, values});
    return AudioResult::Ok;
}

}  // namespace platform::audio
