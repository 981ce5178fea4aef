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

// Wraps the text in single quotes and turns each ' into '\'' (close, escaped quote, reopen), so
// a'b becomes 'a'\''b'.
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

// lstat looks at a link itself, so a link counts as present even when its target is gone.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Four 6x4 frames f0000.bmp .. and a short WAV in a private folder.
struct Sources {
    platform::io::PrivateTempDir dir;
    // The sound is 8000*2/10 = 1600 bytes, which is 800 16-bit samples, or 0.1 s at 8000 Hz; that
    // is above the 64 ms minimum that AVoiceTooShortIsRefused expects.
    Sources() {
        EXPECT_TRUE(dir.Create("qv-qvexport-"));
        for (int i = 0; i < 4; ++i) setFrame(i, platform::media::MakeDib24(6, 4));
        std::vector<uint8_t> sound(8000 * 2 / 10, 0x10);
        EXPECT_TRUE(platform::wave::WriteWavFile(wav(), platform::wave::MakePcmFormat(8000, 16, 1), sound));
    }
    std::string frame(int i) const { return dir.file("f000" + std::to_string(i) + ".bmp"); }
    std::string wav() const { return dir.file("voice.wav"); }
    // Byte 28 of a BMP is the bit-count field of its info header (the 14-byte file header plus
    // offset 14). Only that field is overwritten, so an 8 there claims 8 bits while the pixel
    // bytes stay 24-bit. The default of 24 leaves the bytes as encoded.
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

// Always the avi verb with four frames at 10 fps; `extra` goes before the output word. The stderr
// file is removed after reading so that the next run starts empty.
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

// Every case runs with --delete-sources, so a refusal must also keep every source byte for byte.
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
             // The folder named like the movie stands where the output would go.
             output = s.dir.file("folder.avi");
             ::mkdir(output.c_str(), 0700);
             text = output + ": a folder of that name is in the way of the movie";
         }},
    };
    for (const auto& c : cases) {
        Sources s;
        std::string output = s.dir.file("out.avi"), text;
        // The sources are read after prepare(), so a spoiled frame must also come through
        // unchanged.
        c.prepare(s, output, text);
        std::vector<std::string> before;
        for (int i = 0; i < 4; ++i) before.push_back(slurp(s.frame(i)));
        before.push_back(slurp(s.wav()));
        ToolRun r = qvexport(s, output, "--delete-sources");
        EXPECT_EQ(r.status, 1) << c.name;
        // The whole of stderr must equal the text: one line, with one trailing newline.
        EXPECT_EQ(r.err, "qvexport: " + text + "\n") << c.name;
        // Indexes 0 to 3 are the frames and index 4 is the WAV, matching the order of `before`.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(slurp(i < 4 ? s.frame(i) : s.wav()), before[size_t(i)]) << c.name << " " << i;
    }
}

TEST(QvExport, DeletesSourcesOnceTheMovieIsInPlace) {
    Sources s;
    const std::string output = s.dir.file("out.avi");
    ToolRun r = qvexport(s, output, "--delete-sources");
    EXPECT_EQ(r.status, 0) << r.err;
    // A successful export prints nothing on stderr.
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(exists(output));
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(exists(s.frame(i))) << i;
    EXPECT_FALSE(exists(s.wav()));
}

// "--" ends the options: the word after it is the output even when it starts with '-'.
TEST(QvExport, AnOutputAfterTheDoubleDashMayStartWithADash) {
    struct Case {
        const char* words;
        int status;
        const char* text;  // stderr
        bool made;         // -out.avi
    };
    // Without "--", the word is taken as an unknown option (status 2). After "--", even "--fps" is
    // a word, so it becomes a second output and is refused.
    const Case cases[] = {
        {"-- -out.avi", 0, "", true},
        {"-out.avi", 2, "qvexport: unknown option -out.avi\n", false},
        {"-- -out.avi --fps", 2, "qvexport: more than one output: --fps\n", false},
    };
    for (const Case& c : cases) {
        Sources s;
        const std::string err = s.dir.file("stderr");
        // The command runs in the folder, so the relative names f, voice.wav and -out.avi resolve
        // there.
        const std::string cmd = "cd " + shellQuote(s.dir.path()) + " && " + shellQuote(QVEXPORT_PATH) +
                                " avi --frames f --wav voice.wav --fps 10 --count 4 " + c.words + " 2>" + shellQuote(err);
        const int raw = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status) << c.words;
        EXPECT_EQ(slurp(err), c.text) << c.words;
        EXPECT_EQ(exists(s.dir.file("-out.avi")), c.made) << c.words;
    }
}

// The RealMedia engines write NAME.rm: an output of another name is refused before anything
// is made, never silently renamed.
TEST(QvExport, RealMediaOutputsMustEndInDotRm) {
    struct Case {
        const char* verb;
        const char* output;
    };
    // The suffix check is case-sensitive ("movie.RM" is refused) and also covers a name with no
    // extension and a bare ".rm".
    const Case cases[] = {{"rm", "movie.mp4"}, {"rmsink", "movie.mp4"}, {"rmsink", "movie.RM"}, {"rmsink", "movie"},
                          {"rm", "sub/.rm"}};
    for (const Case& c : cases) {
        Sources s;
        const std::string err = s.dir.file("stderr"), output = s.dir.file(c.output);
        const std::string cmd = shellQuote(QVEXPORT_PATH) + " " + c.verb + " --frames " + shellQuote(s.dir.file("f")) +
                                " --wav " + shellQuote(s.wav()) + " --fps 10 --count 4 " + shellQuote(output) + " 2>" +
                                shellQuote(err);
        const int raw = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2) << c.verb << " " << c.output;
        EXPECT_EQ(slurp(err), "qvexport: the RealMedia movie is written as NAME.rm: the output '" + output +
                                  "' does not end in .rm\n");
        // The stem is the output up to its last '.', so ".../movie.mp4" gives ".../movie", and the
        // test checks that no ".../movie.rm" was made in its place.
        std::string stem = output.substr(0, output.rfind('.'));
        EXPECT_FALSE(exists(output)) << c.output;
        EXPECT_FALSE(exists(stem + ".rm")) << c.output;
    }
}

// A voice shorter than the shortest the lip-sync takes is refused for every kind of movie
// before anything is made (the encoders gave a 3,600 s RealMedia sound track for it).
TEST(QvExport, AVoiceTooShortIsRefused) {
    // The output is out.rm for every verb, so the RealMedia verbs pass their name check and the
    // voice is what gets refused.
    for (const char* verb : {"avi", "wmv", "mov", "rm", "rmsink"}) {
        Sources s;
        // One 16-bit sample is 1/8000 s = 0.125 ms, which the message shows as 0 ms.
        const std::vector<uint8_t> one = {0x10, 0x00};
        ASSERT_TRUE(platform::wave::WriteWavFile(s.wav(), platform::wave::MakePcmFormat(8000, 16, 1), one));
        const std::string err = s.dir.file("stderr"), output = s.dir.file("out.rm");
        const std::string cmd = shellQuote(QVEXPORT_PATH) + " " + verb + " --frames " + shellQuote(s.dir.file("f")) +
                                " --wav " + shellQuote(s.wav()) + " --fps 10 --count 4 " + shellQuote(output) + " 2>" +
                                shellQuote(err);
        const int raw = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2) << verb;
        EXPECT_EQ(slurp(err), "qvexport: the voice '" + s.wav() +
                                  "' lasts 0 ms (1 sample at 8000 Hz): a movie's voice lasts at least 64 ms\n")
            << verb;
        EXPECT_FALSE(exists(output)) << verb;
    }
}

// Files limited to 1 KiB (the signal that would end the process ignored) stand for a full
// disk: the refusal names the output and the system's reason, never the export's own work
// files, and leaves nothing behind.
TEST(QvExport, AFullDiskIsToldOfTheOutput) {
    Sources s;
    const std::string err = s.dir.file("stderr"), output = s.dir.file("out.wmv");
    // The subshell ignores SIGXFSZ, so a write past the limit fails with EFBIG ("File too large")
    // instead of killing the process. ulimit -f 1 caps the files it writes, and exec makes
    // qvexport itself the limited process.
    const std::string cmd = "(trap '' XFSZ; ulimit -f 1; exec " + shellQuote(QVEXPORT_PATH) + " wmv --frames " +
                            shellQuote(s.dir.file("f")) + " --wav " + shellQuote(s.wav()) + " --fps 10 --count 4 " +
                            shellQuote(output) + ") 2>" + shellQuote(err);
    const int raw = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    const std::string text = slurp(err);
    EXPECT_NE(text.find(output), std::string::npos) << text;
    EXPECT_NE(text.find("File too large"), std::string::npos) << text;
    // The message must name the output and must not contain either of these names.
    EXPECT_EQ(text.find("_AVI_FORWMV"), std::string::npos) << text;
    EXPECT_EQ(text.find("movie.wmv"), std::string::npos) << text;
    EXPECT_FALSE(exists(output));
}
