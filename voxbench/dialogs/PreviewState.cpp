/*
 * Keeps one preview state for the whole process in a function-local static. It also lets a sound
 * layer be set for the preview; when none is set, PreviewAudio falls back to the system's audio
 * layer.
 */
#include "voxbench/dialogs/PreviewState.h"

#include "platform/audio/AudioSystem.h"

namespace voxbench {

namespace {
std::atomic<platform::audio::AudioBackend*> g_audio{nullptr};
}

PreviewState& ThePreviewState() {
    static PreviewState state;
    return state;
}

void SetPreviewAudio(platform::audio::AudioBackend* backend) { g_audio = backend; }

platform::audio::AudioBackend& PreviewAudio() {
    if (platform::audio::AudioBackend* a = g_audio.load()) return *a;
    return platform::audio::SystemAudio();
}

}  // namespace voxbench
