// qvexport device refuses a device profile it cannot follow: the message names the profile
// key and its value, and no movie or thumbnail is written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/media/BmpImage.h"
#include "platform/wave/WavFile.h"

namespace {

std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string Slurp(const std::string& path) {
    std::vector<uint8_t> b;
    platform::io::ReadFileBytes(path, b);
    return std::string(b.begin(), b.end());
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

TEST(QvExportDevice, RefusedSettingsNameTheKey) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-qvexport-device-"));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(platform::io::WriteFileAtomically(dir.file("f000" + std::to_string(i) + ".bmp"),
                                                      platform::media::EncodeBmp24(platform::media::MakeDib24(16, 12))));
    std::vector<uint8_t> sound(8000 * 2 / 2, 0x10);
    ASSERT_TRUE(platform::wave::WriteWavFile(dir.file("voice.wav"), platform::wave::MakePcmFormat(8000, 16, 1), sound));
    struct Case {
        const char* setting;  // one line of the section
        std::string said;
    } cases[] = {
        {"ImageWidth=0", "setting ImageWidth = 0 is out of range (1 to 4096)"},
        {"ImageHeight=5000", "setting ImageHeight = 5000 is out of range (1 to 4096)"},
        {"ImageFrameRate=500", "setting ImageFrameRate = 500 is out of range (1 to 120)"},
        {"SoundSampleRate=4000", "setting SoundSampleRate = 4000 is out of range (8000 to 48000)"},
        {"SoundChannels=9", "setting SoundChannels = 9 is out of range (1 to 8)"},
        {"ThumbExt=/../../x.jpg", "[Phone] ThumbExt '/../../x.jpg' is not a file extension"},
        {"ThumbExt=.jpg/x", "[Phone] ThumbExt '.jpg/x' is not a file extension"},
        {"ThumbExt=jpg", "[Phone] ThumbExt 'jpg' is not a file extension"},
    };
    for (const Case& c : cases) {
        const std::string ini = dir.file("device.ini"), out = dir.file("out.mov"), err = dir.file("err");
        const std::string text = std::string("[Phone]\n") + c.setting + "\n";
        ASSERT_TRUE(platform::io::WriteFileAtomically(ini, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
        const std::string cmd = ShellQuote(QVEXPORT_PATH) + " device --ini " + ShellQuote(ini) +
                                " --section Phone --thumbnail --frames " + ShellQuote(dir.file("f")) + " --wav " +
                                ShellQuote(dir.file("voice.wav")) + " --fps 10 --count 4 " + ShellQuote(out) + " 2>" +
                                ShellQuote(err);
        const int raw = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1) << c.setting;
        const std::string message = Slurp(err);
        EXPECT_NE(message.find(c.said), std::string::npos) << c.setting << ": " << message;
        EXPECT_FALSE(Exists(out)) << c.setting;
        EXPECT_FALSE(Exists(dir.file("out.jpg"))) << c.setting;
    }
}

}  // namespace
