/*
 * Tests the scripted fake mixer served by the null backend, and the helper that turns an ALSA PCM
 * name into its card name. A FakeMixerState is shared between the test and the backend. The test
 * fills it with lines, a control and stored values, hands it over with SetMixer, then reads and
 * writes through the opened Mixer. Last, it checks which writes the state recorded.
 */
#include <gtest/gtest.h>

#include "platform/audio/alsa/AlsaMixer.h"
#include "platform/audio/null/NullAudio.h"

using namespace platform::audio;

TEST(FakeMixer, ServesTheScriptAndRecordsWrites) {
    auto state = std::make_shared<FakeMixerState>();
    // Of the two lines, only the first turns up in Destinations (checked below); the second is
    // reachable by id through GetLine.
    state->AddLine({1, "Recording", MixerLineKind::WaveIn, 2, true});
    state->AddLine({7, "Mic", MixerLineKind::Microphone, 1, false});
    MixerControl volume;
    volume.id = 70;
    volume.kind = MixerControlKind::Volume;
    volume.maximum = 100;
    volume.steps = 101;
    state->AddControl(7, volume);
    // Control 70 stores the single value 40.
    state->SetValues(70, {40});

    NullAudioBackend backend;
    std::unique_ptr<Mixer> mixer;
    EXPECT_EQ(backend.OpenMixer("", &mixer), AudioResult::BadDevice);  // no mixer scripted
    // OpenMixer serves whatever state was last handed over; before this it refused.
    backend.SetMixer(state);
    ASSERT_EQ(backend.OpenMixer("", &mixer), AudioResult::Ok);

    ASSERT_EQ(mixer->Destinations().size(), 1u);
    EXPECT_EQ(mixer->Destinations()[0].kind, MixerLineKind::WaveIn);
    MixerLine line;
    ASSERT_EQ(mixer->GetLine(7, &line), AudioResult::Ok);
    EXPECT_EQ(line.name, "Mic");
    // An id with no scripted line is InvalidParameter.
    EXPECT_EQ(mixer->GetLine(8, &line), AudioResult::InvalidParameter);
    std::vector<MixerControl> controls;
    ASSERT_EQ(mixer->Controls(7, &controls), AudioResult::Ok);
    ASSERT_EQ(controls.size(), 1u);
    std::vector<uint32_t> values;
    // Asked for 2 values with 1 per item, the single stored 40 comes back for both.
    ASSERT_EQ(mixer->GetValues(70, 2, 1, &values), AudioResult::Ok);
    EXPECT_EQ(values, (std::vector<uint32_t>{40, 40}));

    // Three values where 2 × 1 are expected is refused.
    EXPECT_EQ(mixer->SetValues(70, 2, 1, {1, 2, 3}), AudioResult::InvalidParameter);  // wrong count
    EXPECT_EQ(mixer->SetValues(70, 2, 1, {55, 56}), AudioResult::Ok);
    // From here on, control 70 fails both ways with Error. The write log holds only the one
    // successful write {55, 56}, so neither the refused nor the failed writes were recorded.
    state->FailControl(70);
    EXPECT_EQ(mixer->SetValues(70, 1, 1, {1}), AudioResult::Error);
    EXPECT_EQ(mixer->GetValues(70, 1, 1, &values), AudioResult::Error);
    EXPECT_EQ(state->Writes(), (std::vector<FakeMixerWrite>{{70, {55, 56}}}));
}

TEST(AlsaMixer, CardOfAPcmName) {
    // "hw:1,0" drops the part after the comma to give "hw:1". "plughw:2" maps to its card "hw:2".
    // Names with no card, and the empty name, give "default".
    const std::pair<const char*, const char*> cases[] = {
        {"hw:1,0", "hw:1"}, {"plughw:2", "hw:2"}, {"hw:0", "hw:0"}, {"default", "default"}, {"", "default"}};
    for (const auto& [pcm, card] : cases) EXPECT_EQ(AlsaMixerCardOf(pcm), card) << pcm;
}
