#pragma once
// Files of the tests of renderings: a voice script (a tone for a voice and the given mouth
// keys), the sample files of the source tree, the bytes of a written frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/wave/WavFile.h"
#include "scriptfile/ScriptFile.h"

namespace kernel::testing {

// A file of the source tree; `fallback` is the tree from the test's folder when the run
// does not name it.
inline std::string SourceFile(const std::string& relative, const char* fallback) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root ? root : fallback) + "/" + relative;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(platform::io::ReadFileBytes(path, bytes)) << path;
    return bytes;
}

struct Key {
    int time, height, width;
};

// A "px0" script with a codec-1 voice (a 22050 Hz tone of `ms`) and the given mouth keys.
inline std::string WriteScript(const std::string& path, const std::vector<Key>& keys, int ms) {
    CScriptFile s;
    const int rate = 22050, samples = rate * ms / 1000;
    std::vector<int16_t> pcm(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) pcm[size_t(i)] = int16_t(8000 * std::sin(i * 0.05));
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(rate, 16, 1);
    EXPECT_EQ(s.EncodeVoice(&f, reinterpret_cast<const char*>(pcm.data()), unsigned(pcm.size() * 2), 3, 0), 1);
    s.SetKeyCount(int(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i) {
        TPSKEY& k = s.Keys()[i];
        k.time = keys[i].time, k.mouthHeight = uint8_t(keys[i].height), k.mouthWidth = uint8_t(keys[i].width);
        k.mouthPresent = 1;
    }
    EXPECT_EQ(s.Write(path.c_str(), 1), 0);
    return path;
}

}  // namespace kernel::testing
