// Runs qvexport as a user would: its refusals say what is wrong and where, in one line,
// and lose no source.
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

std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string slurp(const std::string& path) {
    std::vector<uint8_t> b;
    platform::io::ReadFileBytes(path, b);
    return std::string(b.begin(), b.end());
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Four 6x4 frames f0000.bmp .. and a short WAV in a private folder.
struct Sources {
    platform::io::PrivateTempDir dir;
    Sources() {
        EXPECT_TRUE(dir.Create("qv-qvexport-"));
        for (int i = 0; i < 4; ++i) setFrame(i, platform::media::MakeDib24(6, 4));
        std::vector<uint8_t> sound(8000 * 2 / 10, 0x10);
        EXPECT_TRUE(platform::wave::WriteWavFile(wav(), platform::wave::MakePcmFormat(8000, 16, 1), sound));
    }
    std::string frame(int i) const { return dir.file("f000" + std::to_string(i) + ".bmp"); }
    std::string wav() const { return dir.file("voice.wav"); }
    void setFrame(int i, const platform::media::Dib24& dib, int bitCount = 24) const {
        std::vector<uint8_t> bytes = platform::media::EncodeBmp24(dib);
        bytes[28] = static_cast<uint8_t>(bitCount);
        EXPECT_TRUE(platform::io::WriteFileAtomically(frame(i), bytes));
    }
};

struct ToolRun {
    int status = -1;
    std::string err;
};

ToolRun qvexport(const Sources& s, const std::string& output, const std::string& extra = {}) {
    const std::string err = s.dir.file("stderr");
    const std::string cmd = shellQuote(QVEXPORT_PATH) + " avi --frames " + shellQuote(s.dir.file("f")) + " --wav " +
                            shellQuote(s.wav()) + " --fps 10 --count 4 " + extra + " " + shellQuote(output) +
                            " 2>" + shellQuote(err);
    const int raw = std::system(cmd.c_str());
    ToolRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = slurp(err);
    ::unlink(err.c_str());
    return r;
}

}  // namespace

TEST(QvExport, RefusalsSayWhatAndWhereAndKeepTheSources) {
    struct Case {
        const char* name;
        // Spoils the sources; answers the output and the text expected on stderr.
        void (*prepare)(Sources&, std::string& output, std::string& text);
    };
    const Case cases[] = {
        {"8-bit frame", [](Sources& s, std::string&, std::string& text) {
             s.setFrame(1, platform::media::MakeDib24(6, 4), 8);
             text = "frame 1 '" + s.frame(1) + "': 8 bits per pixel (only 24- and 32-bit frames are read)";
         }},
        {"frame size mismatch", [](Sources& s, std::string&, std::string& text) {
             s.setFrame(2, platform::media::MakeDib24(5, 4));
             text = "frame 2 '" + s.frame(2) + "': 5x4 pixels where frame 0 has 6x4";
         }},
        {"output is the WAV", [](Sources& s, std::string& output, std::string& text) {
             output = s.wav();
             text = "the output '" + s.wav() + "' is the WAV input '" + s.wav() + "'";
         }},
        {"output is a frame", [](Sources& s, std::string& output, std::string& text) {
             output = s.frame(3);
             text = "the output '" + s.frame(3) + "' is frame 3 '" + s.frame(3) + "'";
         }},
        {"output cannot be replaced", [](Sources& s, std::string& output, std::string& text) {
             output = s.dir.file("folder.avi");
             ::mkdir(output.c_str(), 0700);
             text = output + ": a folder of that name is in the way of the movie";
         }},
    };
    for (const auto& c : cases) {
        Sources s;
        std::string output = s.dir.file("out.avi"), text;
        c.prepare(s, output, text);
        std::vector<std::string> before;
        for (int i = 0; i < 4; ++i) before.push_back(slurp(s.frame(i)));
        before.push_back(slurp(s.wav()));
        ToolRun r = qvexport(s, output, "--delete-sources");
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, "qvexport: " + text + "\n") << c.name;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(slurp(i < 4 ? s.frame(i) : s.wav()), before[size_t(i)]) << c.name << " " << i;
    }
}

TEST(QvExport, DeletesSourcesOnceTheMovieIsInPlace) {
    Sources s;
    const std::string output = s.dir.file("out.avi");
    ToolRun r = qvexport(s, output, "--delete-sources");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(exists(output));
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(exists(s.frame(i))) << i;
    EXPECT_FALSE(exists(s.wav()));
}
