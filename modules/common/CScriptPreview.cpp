/*
 * Loads a voice script into memory and plays its voice through a wave player that reports back
 * through the CPlayerBase call-backs. Each load or start first stops any running preview, so at
 * most one player exists.
 */
#include "modules/common/CScriptPreview.h"

#include "kernel/player/WavePlayer.h"

namespace modules {

CScriptPreview::CScriptPreview(platform::audio::AudioBackend* backend) : backend_(backend) {}

CScriptPreview::~CScriptPreview() { StopPreview(); }

int CScriptPreview::LoadTPS(const char* path) {
    StopPreview();
    if (!path || !*path) return 0;
    CScriptFile script;
    if (script.Read(path) != 0) return 0;
    script_ = std::move(script);
    loaded_ = true;
    return 1;
}

bool CScriptPreview::HasVoice() const {
    const int codec = script_.m_voice.codec;
    // A voice needs codec 1 or 2, at least one key and voice data, so a text script fails here.
    return loaded_ && (codec == 1 || codec == 2) && script_.m_keyCount > 0 && !script_.m_voiceData.empty();
}

int CScriptPreview::StartPreview(platform::win::HWND) {
    StopPreview();
    if (!HasVoice()) return 0;
    player_ = std::make_unique<kernel::CWavePlayer>(static_cast<kernel::CPlayerBase*>(this), backend_);
    // The count is copied into a member so that the pointer handed to Open stays valid for the
    // player's life.
    keyCount_ = script_.m_keyCount;
    if (!player_->Open(&script_.m_param, script_.m_voiceData.data(), &keyCount_, script_.Keys(),
                       script_.m_voice.codec) ||
        !player_->Start()) {
        player_.reset();
        return 0;
    }
    playing_ = true;
    return 1;
}

void CScriptPreview::StopPreview() {
    if (player_) player_->Close(0);
    player_.reset();
    playing_ = false;
}

int CScriptPreview::AudioStart() {
    // The player's call-backs set playing_ when sound starts and clear it when the text data is
    // done, so IsPlaying follows the player.
    playing_ = true;
    return 0;
}

int CScriptPreview::TextDataDone() {
    playing_ = false;
    return 0;
}

}  // namespace modules
