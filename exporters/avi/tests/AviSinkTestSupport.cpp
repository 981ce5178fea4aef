/*
 * Builds the material the exporter tests feed in, and records what the exporters report back.
 * MakeMaterial writes numbered BMP frames drawn by Pattern and a sawtooth WAV into one private
 * folder, then fills a MEDIAINFO that points at them. That MEDIAINFO holds c_str() pointers into
 * the Material's own strings, so the Material must outlive every use of it. Recorder turns each
 * progress callback into a short tagged string, which progress, without and has then query. Exists
 * and Probe check the files an export produces.
 */
#include "AviSinkTestSupport.h"

#include <array>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>

#include "common/DigitHelper.h"
#include "platform/io/FileIO.h"
#include "platform/wave/WavFile.h"

namespace avitest {

std::string Material::frameFile(int i) const { return FrameFileName(frameTemplate, i); }

void MakeMaterial(Material& m, int count, int width, int height, int fps, int soundMs) {
    // The folder is created only once, so a second call on the same Material reuses it and
    // overwrites the frames by name.
    if (m.dir.path().empty()) m.dir.Create("qvavisink");
    m.frameTemplate = m.dir.file("qvb5a3f-");
    m.frames.clear();
    for (int i = 0; i < count; ++i) {
        m.frames.push_back(Pattern(width, height, i));
        platform::io::WriteFileAtomically(m.frameFile(i), platform::media::EncodeBmp24(m.frames.back()));
    }
    // Sample count at 8 kHz, computed in size_t so a long duration cannot overflow int: 1000 ms
    // gives 8000 samples, which is 16000 bytes.
    size_t samples = size_t(8000) * size_t(soundMs) / 1000;
    m.sound.resize(samples * 2);
    for (size_t i = 0; i < samples; ++i) {
        // A sawtooth from -10000 to 9999 in steps of 37: i = 1 gives 37 - 10000 = -9963.
        int16_t v = static_cast<int16_t>((i * 37) % 20000 - 10000);
        // Each sample is stored little-endian, low byte first, as 16-bit PCM data in a WAV is.
        m.sound[2 * i] = static_cast<uint8_t>(v);
        m.sound[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
    }
    m.wav = m.dir.file("voice.wav");
    platform::wave::WriteWavFile(m.wav, platform::wave::MakePcmFormat(8000, 16, 1), m.sound);
    // The info is zeroed first, so any field not set below stays 0.
    m.info = {};
    // These pointers stay valid only while m lives and these strings are not reassigned.
    m.info.lpszFrameName = m.frameTemplate.c_str();
    m.info.lpszWaveName = m.wav.c_str();
    m.info.nFrameRate = fps;
    m.info.nWidth = width;
    m.info.nHeight = height;
    m.info.nFrameCount = count;
    m.info.nOption = 0;
}

int Recorder::OnProgress(int percent) {
    events.push_back("P" + std::to_string(percent));
    // The test's hook decides the answer; without a hook, every call answers 1.
    return answer ? answer(percent) : 1;
}
int Recorder::OnStatus(int code) {
    events.push_back("S" + std::to_string(code));
    return 1;
}
int Recorder::OnFramesDone() {
    events.push_back("D");
    return 1;
}
void Recorder::OnFinish(int result) { events.push_back("F" + std::to_string(result)); }
void Recorder::OnError(int code) { events.push_back("E" + std::to_string(code)); }

// The percents in call order, parsed from the "P" events.
std::vector<int> Recorder::progress() const {
    std::vector<int> out;
    for (const auto& e : events)
        if (e[0] == 'P') out.push_back(std::stoi(e.substr(1)));
    return out;
}

std::vector<std::string> Recorder::without(char kind) const {
    std::vector<std::string> out;
    for (const auto& e : events)
        if (e[0] != kind) out.push_back(e);
    return out;
}

bool Recorder::has(const std::string& event) const {
    for (const auto& e : events)
        if (e == event) return true;
    return false;
}

// True for any entry that exists, folders included.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// stderr is merged into the returned text, so an ffprobe error shows up in what the test compares
// instead of being lost.
std::string Probe(const std::string& file, const std::string& select, const std::string& entries, bool countFrames) {
    std::string out;
    Run("ffprobe -v error " + std::string(countFrames ? "-count_frames " : "") +
            (select.empty() ? "" : "-select_streams " + select + " ") + "-show_entries " + entries +
            " -of default=nw=1 " + Quote(file) + " 2>&1",
        &out);
    return out;
}

}  // namespace avitest
