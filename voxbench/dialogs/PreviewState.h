#pragma once
// What the quality preview shares between its dialog and its worker, one per process.
#include <atomic>
#include <thread>

#include "platform/win/WinTypes.h"

namespace platform::audio {
class AudioBackend;
}

namespace voxbench {

struct PreviewState {
    std::atomic<int> seconds{0};
    int quality = 0;
    std::atomic<platform::win::HWND> dialog{nullptr};
    platform::win::HWND text = nullptr;
    std::thread worker;
    std::atomic<bool> stop{false};
};

PreviewState& ThePreviewState();
// The sound layer the preview plays through (null: the process's, QV_AUDIO).
void SetPreviewAudio(platform::audio::AudioBackend* backend);
platform::audio::AudioBackend& PreviewAudio();

}  // namespace voxbench
