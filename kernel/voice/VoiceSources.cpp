#include "kernel/voice/VoiceSources.h"

#include <cstring>
#include <new>
#include <utility>

#include "platform/wave/WavFile.h"
#include "scriptfile/ScriptKeys.h"

namespace kernel {

namespace {

constexpr uint64_t kMaxWaveBytes = uint64_t(1) << 30;

void Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
}

// Folds interleaved 8/16-bit PCM of any channel count to 16-bit mono: each output
// sample is the channel sum divided by the channel count, truncated toward zero.
// `room` bytes of capacity are left past the samples.
std::vector<uint8_t> FoldToMono16(const WAVEFORMATEX& f, const uint8_t* data, size_t bytes, size_t room = 0) {
    const unsigned channels = f.nChannels, width = f.wBitsPerSample / 8;
    const size_t frames = bytes / (channels * width);
    std::vector<uint8_t> out;
    out.reserve(frames * 2 + room);
    out.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        int32_t sum = 0;
        const uint8_t* p = data + i * channels * width;
        for (unsigned c = 0; c < channels; ++c) {
            if (width == 1) sum += (int32_t(p[c]) - 128) * 256;
            else sum += int16_t(uint16_t(p[2 * c] | p[2 * c + 1] << 8));
        }
        const int16_t s = static_cast<int16_t>(sum / int32_t(channels));
        out[2 * i] = static_cast<uint8_t>(uint16_t(s));
        out[2 * i + 1] = static_cast<uint8_t>(uint16_t(s) >> 8);
    }
    return out;
}

// The capacity a wave voice keeps past its samples: the silence the keys' fit adds before
// and after the voice (a lead-in, the last keys past its end) grows it in place, without a
// second copy of the voice.
constexpr double kFitRoomSeconds = 1.0;

void SetMono16(JobVoice& voice, uint32_t rate, std::vector<uint8_t> pcm) {
    voice.format = platform::wave::MakePcmFormat(rate, 16, 1);
    voice.format.cbSize = 18;
    voice.pcm = std::move(pcm);
    voice.RecomputeDuration();
}

}  // namespace

bool LoadWaveVoice(const std::string& path, JobVoice& voice, KeyTable& keys, std::string* error) {
    voice.Free();
    keys.Clear();
    try {
        // Only the samples are read, into a buffer with room for the fit's silence.
        std::string why;
        platform::wave::WavData wav;
        if (!platform::wave::ReadWavFile(path, wav, &why, kMaxWaveBytes, kFitRoomSeconds))
            return Fail(error, why), false;
        // The reader has checked the format (PCM, bits, channels, rate, alignment) and
        // that whole sample frames are present.
        const WAVEFORMATEX& f = wav.format;
        const size_t whole = wav.data.size();
        if (f.nChannels == 1 && f.wBitsPerSample == 16) {
            SetMono16(voice, f.nSamplesPerSec, std::move(wav.data));  // already 16-bit mono: kept as it is
        } else {
            const size_t room = size_t(kFitRoomSeconds * f.nSamplesPerSec) * 2;
            SetMono16(voice, f.nSamplesPerSec, FoldToMono16(f, wav.data.data(), whole, room));
        }
        return true;
    } catch (const std::bad_alloc&) {
        voice.Free();
        return Fail(error, "out of memory"), false;
    }
}

bool LoadScriptVoice(CScriptFile& script, const std::string& path, JobVoice& voice, KeyTable& keys,
                     std::string* error) {
    if (script.Read(path.c_str()) != scriptfile::kScriptOk) return false;
    voice.Free();
    if (WAVEFORMATEX f; script.m_param.dataSize > 0 && script.GetWaveFormat(&f) && f.nAvgBytesPerSec > 0) {
        const int64_t ms = int64_t(script.DecodeVoice(nullptr, 0)) * 1000 / f.nAvgBytesPerSec;
        if (ms > kLongestScriptVoiceMs) {
            if (error)
                *error = "the voice lasts " + std::to_string(ms) + " ms, at most " +
                         std::to_string(kLongestScriptVoiceMs) + " ms are taken";
            return false;
        }
    }
    try {
        const int32_t textLength = script.m_header.textLength;
        voice.text.assign(script.Text() ? script.Text() : "", script.Text() ? size_t(textLength) : 0);
        voice.nodes.resize(size_t(script.NodeListSize()));
        script.GetNodes(voice.nodes.data(), script.NodeListSize());

        keys.Clear();
        if (!keys.EnsureKeys(size_t(script.m_keyCount))) throw std::bad_alloc();
        for (int32_t i = 0; i < script.m_keyCount; ++i) keys.Keys().push_back(ScriptKeyToVisualKey(script.m_keys[size_t(i)]));

        if (script.m_param.dataSize > 0) {
            WAVEFORMATEX f;
            if (!script.GetWaveFormat(&f)) throw std::bad_alloc();
            const int needed = script.DecodeVoice(nullptr, 0);
            if (needed <= 0) throw std::bad_alloc();
            std::vector<uint8_t> pcm(size_t(needed) + 256);
            const int got = script.DecodeVoice(reinterpret_cast<char*>(pcm.data()), needed);
            if (got <= 0 || f.nChannels < 1 || (f.wBitsPerSample != 8 && f.wBitsPerSample != 16)) throw std::bad_alloc();
            const size_t frame = size_t(f.nChannels) * (f.wBitsPerSample / 8);
            SetMono16(voice, f.nSamplesPerSec, FoldToMono16(f, pcm.data(), size_t(got) / frame * frame));
        }
        return true;
    } catch (const std::bad_alloc&) {
        // A voice that cannot be decoded (or no memory): the load fails with no voice.
        voice.Free();
        return false;
    }
}

bool SaveScriptVoice(CScriptFile& script, const std::string& path, int quality, const JobVoice& voice,
                     const KeyTable& keys) {
    if (!voice.HasPcm()) return false;
    if (!script.SetText(voice.text.data(), static_cast<unsigned>(voice.text.size()))) return false;
    script.SetNodes(voice.nodes.data(), static_cast<int>(voice.nodes.size()));
    script.SetKeyCount(static_cast<int>(keys.Count()));
    if (script.m_keyCount != static_cast<int32_t>(keys.Count())) return false;
    for (size_t i = 0; i < keys.Count(); ++i) script.m_keys[i] = VisualKeyToScriptKey(keys[i], FlagNarrowing::KeepTruth);
    if (!script.EncodeVoice(&voice.format, reinterpret_cast<const char*>(voice.pcm.data()),
                            static_cast<unsigned>(voice.pcm.size()), quality, 0))
        return false;
    return script.Write(path.c_str(), 1) == scriptfile::kScriptOk;
}

}  // namespace kernel
