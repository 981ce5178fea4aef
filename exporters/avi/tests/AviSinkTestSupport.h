#pragma once
#include <functional>
#include <string>
#include <vector>

#include "common/MediaInfo.h"
#include "common/ProgressInterface.h"
#include "platform/io/TempDir.h"
#include "platform/media/BmpImage.h"
#include "platform/media/tests/MediaTestSupport.h"

namespace avitest {

// Numbered BMP frames and a WAV in a private folder, with the MEDIAINFO that names them.
struct Material {
    platform::io::PrivateTempDir dir;
    std::string frameTemplate, wav;
    std::vector<platform::media::Dib24> frames;
    std::vector<uint8_t> sound;  // the WAV's data
    MEDIAINFO info;
    std::string file(const std::string& name) const { return dir.file(name); }
    std::string frameFile(int i) const;
};
// `count` frames of width x height at fps, and `soundMs` of 8 kHz 16-bit mono sound.
void MakeMaterial(Material& m, int count, int width, int height, int fps, int soundMs);

// Records every call in order: "P<percent>", "S<code>", "D", "F<result>", "E<code>".
struct Recorder : CProgressInterface {
    std::vector<std::string> events;
    std::function<int(int)> answer;  // OnProgress's answer; 1 when unset
    int OnProgress(int percent) override;
    int OnStatus(int code) override;
    int OnFramesDone() override;
    void OnFinish(int result) override;
    void OnError(int code) override;
    std::vector<int> progress() const;
    std::vector<std::string> without(char kind) const;  // the events but those of one kind
    bool has(const std::string& event) const;
};

bool Exists(const std::string& path);
using mediatest::HaveTool;
using mediatest::Pattern;
using mediatest::Quote;
using mediatest::Run;
using mediatest::TopDownRows;
std::string Probe(const std::string& file, const std::string& select, const std::string& entries,
                  bool countFrames = false);

}  // namespace avitest
