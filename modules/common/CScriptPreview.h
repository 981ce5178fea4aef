#pragma once
// The script preview of the choose-script pages (a stand-in of our own for the outside
// preview library): it loads a voice script and plays its voice through the render
// kernel's wave player and the sound layer. Text scripts have no voice to preview.
#include <atomic>
#include <memory>
#include <string>

#include "kernel/player/PlayerBase.h"
#include "platform/win/WinTypes.h"
#include "scriptfile/ScriptFile.h"

namespace kernel {
class CWavePlayer;
}
namespace platform::audio {
class AudioBackend;
}

namespace modules {

class CScriptPreview final : private kernel::CPlayerBase {
public:
    // backend null plays through the sound layer's system output (QV_AUDIO).
    explicit CScriptPreview(platform::audio::AudioBackend* backend = nullptr);
    ~CScriptPreview() override;
    CScriptPreview(const CScriptPreview&) = delete;
    CScriptPreview& operator=(const CScriptPreview&) = delete;

    // Loads a script (stopping a preview that plays); 1 done, 0 when it cannot be read.
    int LoadTPS(const char* path);
    // Plays the loaded script's voice from its start; 1 started, 0 when nothing with a
    // voice is loaded or the sound output cannot be opened. The window is the page's main
    // window (kept for the interface's sake).
    int StartPreview(platform::win::HWND window);
    void StopPreview();
    bool IsPlaying() const { return playing_.load(); }
    bool HasVoice() const;

private:
    int AudioStart() override;
    int TextDataDone() override;

    platform::audio::AudioBackend* backend_;
    CScriptFile script_;
    bool loaded_ = false;
    int keyCount_ = 0;
    std::unique_ptr<kernel::CWavePlayer> player_;
    std::atomic<bool> playing_{false};
};

}  // namespace modules
