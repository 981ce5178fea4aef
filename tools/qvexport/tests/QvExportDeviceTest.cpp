// qvexport device refuses a device profile it cannot follow: the message names the profile
// key and its value, and no movie or thumbnail is written. A card that fills up during the
// copy is named with the file and the system's reason.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The card is a small tmpfs mounted in a user and mount namespace of the export's own. Its
// free space covers the movie and the thumbnail byte for byte, but not the whole pages each
// file takes, so the check before the copy passes and the thumbnail's copy meets a full card.
TEST(QvExportDevice, AFullCardIsNamedWithTheFileAndTheReason) {
    if (std::system("unshare -rm true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespace for a small card";
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-qvexport-card-"));
    for (int i = 0; i < 4; ++i) {
        platform::media::Dib24 frame = platform::media::MakeDib24(64, 48);
        for (size_t k = 0; k < frame.bits.size(); ++k) frame.bits[k] = uint8_t(k * 7 + i * 13);
        ASSERT_TRUE(platform::io::WriteFileAtomically(dir.file("f000" + std::to_string(i) + ".bmp"),
                                                      platform::media::EncodeBmp24(frame)));
    }
    std::vector<uint8_t> sound(8000 * 2, 0);
    for (size_t k = 0; k < sound.size(); ++k) sound[k] = uint8_t(k * 31);
    ASSERT_TRUE(platform::wave::WriteWavFile(dir.file("voice.wav"), platform::wave::MakePcmFormat(8000, 16, 1), sound));
    const std::string ini = dir.file("device.ini"), err = dir.file("err");
    auto command = [&](const std::string& out) {
        return ShellQuote(QVEXPORT_PATH) + " device --ini " + ShellQuote(ini) + " --section Phone --thumbnail --frames " +
               ShellQuote(dir.file("f")) + " --wav " + ShellQuote(dir.file("voice.wav")) + " --fps 10 --count 4 " +
               ShellQuote(out) + " 2>" + ShellQuote(err);
    };
    auto pages = [](int64_t bytes) { return (bytes + 4095) / 4096; };
    // A thumbnail quality whose two files leave the rounding the test needs.
    int64_t movie = 0, thumb = 0;
    bool found = false;
    for (int quality = 90; quality >= 40 && !found; quality -= 10) {
        const std::string text = "[Phone]\nThumbQuality=" + std::to_string(quality) + "\n";
        ASSERT_TRUE(platform::io::WriteFileAtomically(ini, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
        ::unlink(dir.file("probe.mov").c_str());
        ::unlink(dir.file("probe.jpg").c_str());
        ASSERT_EQ(std::system(command(dir.file("probe.mov")).c_str()), 0) << Slurp(err);
        struct stat a {}, b {};
        ASSERT_EQ(::stat(dir.file("probe.mov").c_str(), &a), 0);
        ASSERT_EQ(::stat(dir.file("probe.jpg").c_str(), &b), 0);
        movie = a.st_size, thumb = b.st_size;
        found = pages(movie) + pages(thumb) > pages(movie + thumb);
    }
    if (!found) GTEST_SKIP() << "no thumbnail quality gave files that round up past the card";
    const std::string card = dir.file("card");
    ASSERT_EQ(::mkdir(card.c_str(), 0700), 0);
    const std::string out = card + "/out.mov";
    const std::string inside = "mount -t tmpfs -o size=" + std::to_string(pages(movie + thumb) * 4) + "k card " +
                               ShellQuote(card) + " && " + command(out) + "; echo $? > " + ShellQuote(dir.file("status")) +
                               "; ls -A " + ShellQuote(card) + " > " + ShellQuote(dir.file("left"));
    ASSERT_EQ(std::system(("unshare -rm sh -c " + ShellQuote(inside)).c_str()), 0);
    EXPECT_EQ(Slurp(dir.file("status")), "1\n");
    const std::string message = Slurp(err);
    EXPECT_NE(message.find("cannot write '" + card + "/out.jpg': No space left on device"), std::string::npos)
        << message;
    // The movie went whole; the thumbnail left no temporary file on the card.
    EXPECT_EQ(Slurp(dir.file("left")), "out.mov\n");
}

}  // namespace
