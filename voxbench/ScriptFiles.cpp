// Voice scripts in and out, script tests and copies, and the operations that empty the
// editor (with the save-changes question).
#include <cstring>
#include <new>
#include <string>

#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"
#include "scriptfile/ScriptFile.h"
#include "scriptfile/ScriptKeys.h"
#include "voxbench/EditorStrings.h"
#include "voxbench/MonoFold.h"
#include "voxbench/WaveEditor.h"
#include "voxbench/window/WaitCursor.h"
#include "voxbench/WaveStore.h"

using platform::win::IDCANCEL;
using platform::win::IDYES;
using platform::win::MB_ICONQUESTION;
using platform::win::MB_OKCANCEL;
using platform::win::MB_YESNOCANCEL;

namespace {
// The longest voice a script may bring: twice what the editor makes itself, so that its own
// scripts (padded by the codec and the lip-sync fit) always load.
constexpr int64_t kLoadLimitMs = 2 * CWaveEditor::kVoiceLimitMs;
}  // namespace

int CWaveEditor::LoadTPS(const char* path) {
    fileError_.clear();
    if (asyncRecording_) return 0;
    try {
        if (!script_) script_ = std::make_unique<CScriptFile>();
    } catch (const std::bad_alloc&) {
        Message(10);
        fileError_ = "out of memory";
        return 12;
    }
    const int type = script_->ProbeType(path);
    if (type == scriptfile::kScriptPs2 || type == scriptfile::kScriptCannotOpen) {
        if (type == scriptfile::kScriptCannotOpen) {
            fileError_ = script_->Why();
            Message(24);
            return 1;
        }
        // Say why, and where a text becomes a voice.
        fileError_ = "a ps2 text script, which holds no voice to edit";
        MessageText(voxbench::LoadResString(24) +
                    "\n\nThis is a text script: it holds a text to be spoken and no voice, so there is nothing "
                    "here to edit. To make a voice from a text, use \"Type a text\".");
        return 1;
    }
    if (type == scriptfile::kScriptPs && Message(21, MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL)
        return fileError_ = "the speech script was not opened (cancelled)", 11;
    const int read = script_->Read(path);
    if (read != scriptfile::kScriptOk) fileError_ = script_->Why();
    switch (read) {
        case scriptfile::kScriptOk: break;
        case scriptfile::kScriptBadVersion: Message(23); return 8;
        case scriptfile::kScriptBadFamily: Message(22); return 7;
        default: Message(24); return 1;
    }
    // A voice far longer than the editor holds is refused before anything is decoded or
    // the content is touched.
    {
        WAVEFORMATEX probe{};
        script_->GetWaveFormat(&probe);
        const int64_t need = script_->DecodeVoice(nullptr, 0);
        if (probe.nAvgBytesPerSec && need > 0 && need * 1000 / probe.nAvgBytesPerSec > kLoadLimitMs) {
            fileError_ = "the voice lasts " + std::to_string(need * 1000 / probe.nAvgBytesPerSec) + " ms, at most " +
                           std::to_string(kLoadLimitMs) + " ms are taken";
            // The script itself is sound: the box says what stands in the way, not that the
            // format is invalid.
            MessageText("The voice of this script lasts " + std::to_string(need / probe.nAvgBytesPerSec) +
                        " seconds; the editor opens voices of up to " + std::to_string(kLoadLimitMs / 1000) + " seconds.");
            return 7;
        }
    }
    NewFile(0);
    try {
        const int textLength = script_->m_header.textLength;
        text_.assign(size_t(textLength) + 1, 0);
        if (textLength > 0 && script_->Text()) std::memcpy(text_.data(), script_->Text(), size_t(textLength));
        textLength_ = textLength;
        nodes_.assign(size_t(script_->NodeListSize()), TPSNODE{});
        nodeCount_ = script_->GetNodes(nodes_.data(), int(nodes_.size()));
        const int keys = script_->m_keyCount;
        if (keys > 0 && !EnsureKeyCapacity(keys + 1)) throw std::bad_alloc();
        for (int i = 0; i < keys; ++i) keys_[size_t(i)] = ScriptKeyToVisualKey(script_->Keys()[i]);
        keyCount_ = keys;
    } catch (const std::bad_alloc&) {
        NewFile(0);
        fileError_ = "out of memory for its keys and text";
        return 12;
    }
    CleanWave();
    try {
        format_ = WAVEFORMATEX{};
        format_.cbSize = 18;
        const int size = script_->DecodeVoice(nullptr, 0);
        samples_.assign(size_t(size > 0 ? size : 0), 0);
        script_->GetWaveFormat(&format_);
        format_.cbSize = 18;
        haveFormat_ = true;
        const int decoded = size > 0 ? script_->DecodeVoice(reinterpret_cast<char*>(samples_.data()), size) : 0;
        samples_.resize(size_t(decoded > 0 ? decoded : 0));
        // The editor works on 16-bit samples: a voice of 8 bits (unsigned, centred at 128)
        // becomes (value - 128) x 256.
        if (voxbench::NeedsMonoFold(format_) && voxbench::IsUsablePcm(format_)) {
            std::vector<uint8_t> folded(voxbench::MonoFoldBytes(format_, samples_.size()));
            voxbench::FoldToMono16(format_, samples_.data(), samples_.size(), reinterpret_cast<int16_t*>(folded.data()));
            samples_.swap(folded);
            format_ = voxbench::MonoFoldFormat(format_);
            format_.cbSize = 18;
        }
        sampleBytes_ = uint32_t(samples_.size());
    } catch (const std::bad_alloc&) {
        Message(10);
        NewFile(0);
        undoStore_.reset();
        fileError_ = "out of memory for its voice";
        return 12;
    }
    ResetView();
    RefreshKeyTrack();
    EnsureContentEndKeys();
    changed_ = 0;
    undoStore_.reset();
    return 0;
}

int CWaveEditor::SaveTPS(const char* path, int quality, int keepPcm) {
    fileError_.clear();
    try {
        if (!script_) script_ = std::make_unique<CScriptFile>();
    } catch (const std::bad_alloc&) {
        Message(25);
        fileError_ = "out of memory";
        return 1;
    }
    voxbench::window::WaitCursor wait(HasWindow());
    int encoded = 0;
    if (HasWave()) {
        script_->SetText(textLength_ > 0 ? text_.data() : nullptr, unsigned(std::max(textLength_, 0)));
        script_->SetNodes(nodes_.data(), nodeCount_);
        script_->SetKeyCount(keyCount_);
        for (int i = 0; i < keyCount_; ++i) script_->Keys()[i] = VisualKeyToScriptKey(keys_[size_t(i)], FlagNarrowing::LowByte);
        saveQuality_ = quality;
        keepPcm_ = keepPcm;
        // With an editor window the encoding runs under the progress dialog; without one on
        // the calling thread.
        if (HasWindow()) {
            progressMode_ = kEncode;
            RunWorker();
            encoded = encoded_;
        } else {
            encoded = script_->EncodeVoice(&format_, reinterpret_cast<const char*>(samples_.data()), sampleBytes_,
                                           quality, keepPcm);
        }
    } else {
        WAVEFORMATEX empty = platform::wave::MakePcmFormat(22050, 16, 1);
        empty.cbSize = 18;
        script_->SetText(nullptr, 0);
        script_->SetNodes(nullptr, 0);
        script_->SetKeyCount(0);
        encoded = script_->EncodeVoice(&empty, nullptr, 0, quality, 0);
    }
    if (!encoded || !path || script_->Write(path, 1) != scriptfile::kScriptOk) {
        fileError_ = !encoded ? "the voice could not be encoded at quality " + std::to_string(quality)
                       : !path  ? std::string("no file name")
                                : script_->Why();
        Message(25);
        return 1;
    }
    // Saved is saved, with or without the uncompressed block: nothing is left to ask about.
    changed_ = 0;
    return 0;
}

int CWaveEditor::ExportTPS(const char* source, const char* destination) {
    if (!script_) script_ = std::make_unique<CScriptFile>();
    return CScriptFile::Export(source, destination);
}

int CWaveEditor::CheckTPS(const char* path) {
    CScriptFile probe;
    switch (probe.ProbeType(path)) {
        case scriptfile::kScriptPs2: return 3;
        case scriptfile::kScriptPx: return 4;
        case scriptfile::kScriptPs: return 5;
        default: return 2;
    }
}

int CWaveEditor::CheckOriginTps(const char* path) {
    if (!script_) script_ = std::make_unique<CScriptFile>();
    return CScriptFile::CheckOrigin(path);
}

int CWaveEditor::AskSaveChanges() {
    if (changed_ && HasWindow()) {
        const int answer = Message(11, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) return 0;
        if (answer == IDYES && RequireSave() == 0) return 0;
    }
    changed_ = 0;
    return 1;
}

int CWaveEditor::NewFile(int ask) {
    if (asyncRecording_) return 0;
    if (ask && !AskSaveChanges()) return 0;
    if (playing_) Stop();
    // Everything of the document goes, also the keys, text and nodes of a content whose
    // samples went before (a failed import), and the views learn it at once.
    if (waveFile_) {
        std::fclose(waveFile_);
        waveFile_ = nullptr;
    }
    selection_ = Selection{};
    totalTime_ = 0;
    sampleBytes_ = 0;
    viewStart_ = viewWidth_ = 0;
    keyCount_ = 0;
    std::vector<uint8_t>().swap(samples_);
    haveFormat_ = false;
    format_ = WAVEFORMATEX{};
    std::vector<VisualKey>().swap(keys_);
    keyCapacity_ = 0;
    keyTable_ = false;
    nodes_.clear();
    nodeCount_ = 0;
    text_.clear();
    textLength_ = 0;
    leadIn_ = 0;
    changed_ = 0;
    if (HasWindow()) {
        HidePlayCursors();
        ApplyDataToViews(true);
    }
    return 1;
}

int CWaveEditor::Switching(int ask) {
    if (ask && !AskSaveChanges()) return 0;
    return NewFile(0);
}
