#pragma once
// A mixer for tests: its lines, controls, items and values are what the test scripts, and
// every write is recorded. The state is shared, so a test keeps it while the code under
// test opens and closes mixers on it.
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/audio/Mixer.h"

namespace platform::audio {

struct FakeMixerWrite {
    uint32_t controlId = 0;
    std::vector<uint32_t> values;
    bool operator==(const FakeMixerWrite&) const = default;
};

class FakeMixerState {
public:
    void AddLine(const MixerLine& line);
    void AddControl(uint32_t lineId, const MixerControl& control);
    void SetItems(uint32_t controlId, std::vector<MixerItem> items);
    void SetValues(uint32_t controlId, std::vector<uint32_t> values);
    // Reads and writes of this control fail from now on.
    void FailControl(uint32_t controlId);

    std::vector<uint32_t> Values(uint32_t controlId) const;
    std::vector<FakeMixerWrite> Writes() const;

private:
    friend class FakeMixer;
    mutable std::mutex m_;
    std::vector<MixerLine> lines_;
    std::map<uint32_t, std::vector<MixerControl>> controls_;
    std::map<uint32_t, std::vector<MixerItem>> items_;
    std::map<uint32_t, std::vector<uint32_t>> values_;
    std::set<uint32_t> failing_;
    std::vector<FakeMixerWrite> writes_;
};

class FakeMixer final : public Mixer {
public:
    explicit FakeMixer(std::shared_ptr<FakeMixerState> state) : state_(std::move(state)) {}
    std::vector<MixerLine> Destinations() override;
    AudioResult GetLine(uint32_t lineId, MixerLine* out) override;
    AudioResult Controls(uint32_t lineId, std::vector<MixerControl>* out) override;
    AudioResult Items(uint32_t controlId, std::vector<MixerItem>* out) override;
    AudioResult GetValues(uint32_t controlId, uint32_t channels, uint32_t items, std::vector<uint32_t>* out) override;
    AudioResult SetValues(uint32_t controlId, uint32_t channels, uint32_t items,
                          const std::vector<uint32_t>& values) override;

private:
    std::shared_ptr<FakeMixerState> state_;
};

}  // namespace platform::audio
