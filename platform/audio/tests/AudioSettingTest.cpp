/*
 * Checks how audio setting text becomes a kind and a device, and how a FallbackAudioBackend
 * behaves when its first backend is ALSA asked for a device that does not exist and its second is
 * the null backend. The first test runs a table of strings through ParseAudioSetting. The second
 * opens a stream through the fallback pair and checks the stream, the FellBack flag and a
 * diagnostic line. The third counts how often the silent-playback notice fires over three opens,
 * for three backend set-ups. That notice hook is global state, installed before each case and
 * cleared after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/diag/Diagnostics.h"

using namespace platform::audio;

TEST(AudioSetting, ParsesTheKnownSettings) {
    struct Case {
        const char* text;
        bool ok;
        AudioSetting::Kind kind;
        const char* device;
    };
    // Empty text and "auto" both give Auto. "alsa:" with nothing after the colon fails, as do
    // unknown names and "NULL", so the names must match exactly. A device comes only from what
    // follows "alsa:".
    const Case cases[] = {
        {"", true, AudioSetting::Kind::Auto, ""},         {"auto", true, AudioSetting::Kind::Auto, ""},
        {"null", true, AudioSetting::Kind::Null, ""},     {"alsa", true, AudioSetting::Kind::Alsa, ""},
        {"alsa:hw:0", true, AudioSetting::Kind::Alsa, "hw:0"}, {"alsa:", false, {}, ""},
        {"pulse", false, {}, ""},                         {"NULL", false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AudioSetting s;
        std::string error;
        EXPECT_EQ(ParseAudioSetting(c.text, &s, &error), c.ok);
        if (c.ok) {
            EXPECT_EQ(s.kind, c.kind);
            EXPECT_EQ(s.device, c.device);
        } else {
            // A refused setting's error text must quote the input, so the person sees which value
            // was wrong.
            EXPECT_NE(error.find(c.text), std::string::npos);
        }
    }
}

TEST(AudioSetting, FallsBackToTheSecondBackendWhenNoDeviceOpens) {
    AudioSetting alsa;
    ASSERT_TRUE(ParseAudioSetting("alsa:no-such-device-here", &alsa, nullptr));
    // Opening the missing ALSA device fails, so each open goes on to the null backend.
    FallbackAudioBackend backend(MakeAudioBackend(alsa), std::make_unique<NullAudioBackend>());
    // Collects the diagnostics written while it lives; the check below searches them for the
    // fallback message.
    platform::diag::Capture capture;
    std::unique_ptr<WaveOut> out;
    EXPECT_EQ(backend.OpenWaveOut("", platform::wave::MakePcmFormat(8000, 16, 1), nullptr, &out), AudioResult::Ok);
    ASSERT_TRUE(out);
    // The open succeeded, but only through the second backend, and the pair reports that.
    EXPECT_TRUE(backend.FellBack());
    EXPECT_NE(capture.joined().find("playing silently through the null backend"), std::string::npos);
    // A format problem is the caller's, not the device's: no fallback.
    EXPECT_EQ(backend.OpenWaveOut("", platform::wave::MakePcmFormat(8000, 12, 1), nullptr, &out), AudioResult::BadFormat);
}

// The person hears of silent playback once, and only when the automatic choice had to fall
// back; a silent or missing device chosen on purpose raises nothing.
TEST(AudioSetting, SilentPlaybackNoticeComesOnceAndOnlyFromTheFallback) {
    // Builds a fresh setting at each call. It uses EXPECT rather than ASSERT because gtest's
    // ASSERT macros can only be used in functions returning void.
    auto missingAlsa = [] {
        AudioSetting s;
        EXPECT_TRUE(ParseAudioSetting("alsa:no-such-device-here", &s, nullptr));
        return s;
    };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<AudioBackend>()> make;
        AudioResult opened;
        int notices;
    };
    // Over three opens, only the fallback pair should notify, and only once. An explicit null
    // backend opens with no notice. An explicit missing ALSA device fails each time with BadDevice
    // and also gives no notice.
    const Case cases[] = {
        {"fallback to null",
         [&] { return std::make_unique<FallbackAudioBackend>(MakeAudioBackend(missingAlsa()), std::make_unique<NullAudioBackend>()); },
         AudioResult::Ok, 1},
        {"null chosen", [] { return MakeAudioBackend({AudioSetting::Kind::Null, ""}); }, AudioResult::Ok, 0},
        {"missing device chosen", [&] { return MakeAudioBackend(missingAlsa()); }, AudioResult::BadDevice, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int notices = 0;
        std::string why;
        // The hook counts calls and keeps the last text for the check on its wording.
        SetSilentPlaybackNotice([&](const std::string& text) {
            ++notices;
            why = text;
        });
        platform::diag::Capture capture;
        auto backend = c.make();
        // Three opens on one backend show that the notice is given once per backend, not once per
        // open.
        for (int i = 0; i < 3; ++i) {
            std::unique_ptr<WaveOut> out;
            EXPECT_EQ(backend->OpenWaveOut("", platform::wave::MakePcmFormat(8000, 16, 1), nullptr, &out), c.opened);
        }
        // Cleared before the checks, so the hook, which captures this iteration's locals by
        // reference, does not outlive them.
        SetSilentPlaybackNotice(nullptr);
        EXPECT_EQ(notices, c.notices);
        if (c.notices) {
            EXPECT_NE(why.find("playing silently"), std::string::npos) << why;
        }
    }
}
