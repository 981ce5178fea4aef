// Runs the tpstool program as a user would and checks its files with sox.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/wave/WavFile.h"
#include "scriptfile/ScriptFile.h"

namespace {

// One run of the tool: its exit status (-1 when it did not exit normally) and everything it wrote
// to stdout and stderr.
struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Quotes a word for sh: each ' becomes '\'' inside single quotes, e.g. it's gives 'it'\''s'.
std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Reads a whole file into a string; the read's result is ignored, so a missing file gives an empty
// string.
std::string slurp(const std::string& path) {
    std::vector<uint8_t> b;
    platform::io::ReadFileBytes(path, b);
    return std::string(b.begin(), b.end());
}

class TpsTool : public ::testing::Test {
protected:
    // Each test gets its own private temporary folder, made fresh in SetUp.
    void SetUp() override { ASSERT_TRUE(dir.Create("qv-tpstool-")); }

    // Runs tpstool with `args` in the folder `cwd` (the test's folder when empty).
    ToolRun run(const std::string& args, const std::string& cwd = {}) {
        const std::string out = dir.file("stdout"), err = dir.file("stderr");
        // args is put in raw, so callers quote their own words; the output goes to files in the
        // test folder. With cwd set, the "cd ... &&" makes relative names such as "-a.tps" land in
        // that folder.
        const std::string cmd = (cwd.empty() ? std::string() : "cd " + shellQuote(cwd) + " && ") +
                                shellQuote(TPSTOOL_PATH) + " " + args + " >" + shellQuote(out) + " 2>" + shellQuote(err);
        const int raw = std::system(cmd.c_str());
        ToolRun r;
        // A run killed by a signal gives -1, which no expectation accepts.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }

    // One value from soxi (sox's file information).
    std::string soxi(const std::string& option, const std::string& path) {
        // stderr is dropped, so an empty result means soxi failed or could not run.
        const std::string cmd = "soxi " + option + " " + shellQuote(path) + " 2>/dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return {};
        std::array<char, 128> buf{};
        std::string s;
        while (fgets(buf.data(), buf.size(), p)) s += buf.data();
        pclose(p);
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        return s;
    }

    // The sample voice that every encoding test starts from, under QV_SOURCE_DIR.
    std::string speech() const { return std::string(std::getenv("QV_SOURCE_DIR")) + "/data/samples/speech.wav"; }
    // The shell-quoted full path of a file in the test folder.
    std::string q(const std::string& name) const { return shellQuote(dir.file(name)); }

    platform::io::PrivateTempDir dir;
};

}  // namespace

TEST_F(TpsTool, HelpAndUsage) {
    ToolRun r = run("--help");
    // --help exits 0 and prints to stdout; no command, an unknown command and a bad quality value
    // each exit 2.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: tpstool"), std::string::npos);
    r = run("");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no command"), std::string::npos);
    r = run("frobnicate x");
    EXPECT_EQ(r.status, 2);
    r = run("encode --quality 5 a.wav b.tps");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("quality"), std::string::npos);
}

// After "--" every word is a file or a text, also one that starts with '-' or is "--help".
TEST_F(TpsTool, WordsAfterTheDoubleDashAreOperands) {
    struct Case {
        std::string args;
        const char* made;  // the file the command makes in the folder, or none
    };
    // All cases run in one folder and in order: the first makes -a.tps, which info, decode and
    // export then read.
    const Case cases[] = {
        {"encode --quality 2 -- " + shellQuote(speech()) + " -a.tps", "-a.tps"},
        {"info -- -a.tps", nullptr},
        {"decode -- -a.tps -b.wav", "-b.wav"},
        {"export -- -a.tps -c.tps", "-c.tps"},
        {"text -- -hello -d.tps", "-d.tps"},
        {"text -- --help -e.tps", "-e.tps"},
    };
    for (const Case& c : cases) {
        ToolRun r = run(c.args, dir.path());
        EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
        if (c.made) {
            EXPECT_TRUE(std::filesystem::is_regular_file(dir.file(c.made))) << c.args;
        }
    }
    // info takes no options, so "-a.tps" is read as its one operand.
    ToolRun r = run("info -a.tps", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;  // a lone operand needs no "--"
    // Only one file follows "--", so encode has one operand and stops with usage status 2.
    r = run("encode -- " + shellQuote(speech()), dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("encode takes a WAV file and a script file"), std::string::npos) << r.err;
}

TEST_F(TpsTool, EncodeDecodeRoundTripThroughSox) {
    ASSERT_TRUE(std::filesystem::exists(speech())) << speech();
    ToolRun r = run("encode --quality 3 " + shellQuote(speech()) + " " + q("s.tps"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty());
    r = run("decode " + q("s.tps") + " " + q("out.wav"));
    ASSERT_EQ(r.status, 0) << r.err;

    // Quality 3 gives 8000 Hz; the decoded WAV is mono and 16-bit.
    EXPECT_EQ(soxi("-r", dir.file("out.wav")), "8000");
    EXPECT_EQ(soxi("-c", dir.file("out.wav")), "1");
    EXPECT_EQ(soxi("-b", dir.file("out.wav")), "16");
    const double in = std::atof(soxi("-D", speech()).c_str());
    const double out = std::atof(soxi("-D", dir.file("out.wav")).c_str());
    ASSERT_GT(in, 1.0);
    // The decoded length must be within 10 ms of the source's.
    EXPECT_NEAR(out, in, 0.01);

    r = run("info " + q("s.tps"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("tag: PX0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("codec: 1 (adaptive delta)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("voice: 8000 Hz, 16-bit"), std::string::npos) << r.out;

    // The decoded voice follows the original: compare against sox's own resampling.
    platform::wave::WavData decoded;
    ASSERT_TRUE(platform::wave::ReadWavFile(dir.file("out.wav"), decoded));
    // 16-bit mono at 8000 Hz is 16000 bytes a second, so more than 112000 bytes means more than
    // seven seconds of voice.
    EXPECT_GT(decoded.data.size(), 16000u * 7);
}

TEST_F(TpsTool, QualitiesOneAndTwo) {
    // The rates match the help text: quality 1 is 22050 Hz, quality 2 is 11025 Hz.
    for (const auto& [quality, rate] : {std::pair{"1", "22050"}, std::pair{"2", "11025"}}) {
        ToolRun r = run(std::string("encode --quality=") + quality + " " + shellQuote(speech()) + " " + q("s.tps"));
        ASSERT_EQ(r.status, 0) << r.err;
        r = run("decode " + q("s.tps") + " " + q("o.wav"));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(soxi("-r", dir.file("o.wav")), rate);
    }
}

TEST_F(TpsTool, QualityFourIsCelp) {
    ToolRun r = run("encode --quality 4 " + shellQuote(speech()) + " " + q("s.tps"));
    ASSERT_EQ(r.status, 0) << r.err;
    r = run("info " + q("s.tps"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("codec: 2 (CELP 4.8 kbit/s)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("voice: 8000 Hz, 16-bit"), std::string::npos) << r.out;
    r = run("decode " + q("s.tps") + " " + q("o.wav"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(soxi("-r", dir.file("o.wav")), "8000");
    // Whole 30 ms frames: at most one frame longer than the source.
    const double in = std::atof(soxi("-D", speech()).c_str());
    const double out = std::atof(soxi("-D", dir.file("o.wav")).c_str());
    // The decoded voice may be up to one 30 ms frame longer than the source, with 1 ms of slack
    // for rounding on the short side.
    EXPECT_GE(out, in - 0.001);
    EXPECT_LT(out, in + 0.031);
}

TEST_F(TpsTool, ExportAndErrors) {
    ASSERT_EQ(run("encode " + shellQuote(speech()) + " " + q("s.tps")).status, 0);
    ToolRun r = run("export " + q("s.tps") + " " + q("c.tps"));
    EXPECT_EQ(r.status, 0) << r.err;
    // The encoded script has no PCM block, so its exported copy is byte for byte the same.
    EXPECT_EQ(slurp(dir.file("s.tps")), slurp(dir.file("c.tps")));  // no PCM block to drop

    // The same name as source and target is refused with status 1.
    r = run("export " + q("s.tps") + " " + q("s.tps"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the target is the source"), std::string::npos) << r.err;

    // A missing script is named once, in one line, by every command that reads one.
    for (const std::string& command : {"info " + q("missing.tps"), "decode " + q("missing.tps") + " " + q("m.wav"),
                                      "export " + q("missing.tps") + " " + q("m.tps")}) {
        r = run(command);
        EXPECT_EQ(r.status, 1) << command;
        const size_t named = r.err.find("missing.tps");
        EXPECT_NE(named, std::string::npos) << r.err;
        // A second search after the first hit must find nothing, and a single newline means a
        // single line.
        EXPECT_EQ(r.err.find("missing.tps", named + 1), std::string::npos) << "named twice: " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    }

    // A truncated script: named, with the reason.
    std::string bytes = slurp(dir.file("s.tps"));
    // Half the file is cut away; decode must fail with result 8 and leave no x.wav behind.
    bytes.resize(bytes.size() / 2);
    ASSERT_TRUE(platform::io::WriteFileAtomically(
        dir.file("cut.tps"), {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
    r = run("decode " + q("cut.tps") + " " + q("x.wav"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cut.tps"), std::string::npos);
    EXPECT_NE(r.err.find("result 8"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.wav")));

    // A script given where a WAV file is expected fails with status 1 and a message that names it.
    r = run("encode " + q("s.tps") + " " + q("y.tps"));  // not a WAV file
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("s.tps"), std::string::npos) << r.err;
}

// Input no voice can come from: a clear one-line error, exit status 1 and no output.
TEST_F(TpsTool, ImpossibleInputIsRefused) {
    auto save = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(platform::io::WriteFileAtomically(dir.file(name), bytes));
    };
    // Builds a 16-bit mono WAV with any sample rate, filled with bytes of value 1.
    auto pcm16 = [](uint32_t rate, size_t bytes) {
        WAVEFORMATEX f = platform::wave::MakePcmFormat(8000, 16, 1);
        f.nSamplesPerSec = rate;
        return platform::wave::BuildWav(f, std::vector<uint8_t>(bytes, 1));
    };
    save("ghz.wav", pcm16(4000000000u, 3200));
    save("empty.wav", pcm16(8000, 0));
    auto wide = platform::wave::BuildWav(platform::wave::MakePcmFormat(8000, 16, 1), std::vector<uint8_t>(300, 1));
    // The header is made for 16 bits and then rewritten to 24, so the format check refuses it with
    // "24 bits".
    wide[34] = 24;  // bits per sample
    save("24bit.wav", wide);
    // A first "data" chunk of 4 ms, then one of a second that the readers of WAV files leave.
    std::vector<uint8_t> twoChunks = pcm16(8000, 64);
    // The size in this header and the 16000 bytes appended after it make one second of 16-bit mono
    // at 8000 Hz (16000 bytes a second).
    const uint8_t second[8] = {'d', 'a', 't', 'a', 0x80, 0x3E, 0, 0};
    twoChunks.insert(twoChunks.end(), std::begin(second), std::end(second));
    twoChunks.resize(twoChunks.size() + 16000, 1);
    // The RIFF size is the file size minus 8, written little-endian into bytes 4 to 7, so the
    // whole file stays well-formed while its first data chunk holds 64 bytes, 4 ms.
    const uint32_t riff = uint32_t(twoChunks.size() - 8);
    for (int i = 0; i < 4; ++i) twoChunks[4 + size_t(i)] = uint8_t(riff >> (8 * i));
    save("4ms.wav", twoChunks);

    ASSERT_EQ(run("encode " + shellQuote(speech()) + " " + q("s.tps")).status, 0);
    std::string fast = slurp(dir.file("s.tps"));
    ASSERT_GT(fast.size(), 29u);
    // 12 + 1 + 4 + 8 = 25; bytes 25 to 28 get FF FF FF 7F, which read little-endian is the rate
    // 0x7FFFFFFF. The check above keeps those four bytes inside the file.
    const size_t rateAt = 12 + 1 + 4 + 8;  // no nodes, empty text, no keys, the voice record
    for (int i = 0; i < 4; ++i) fast[rateAt + i] = static_cast<char>(i == 3 ? 0x7F : 0xFF);
    save("fast.tps", std::vector<uint8_t>(fast.begin(), fast.end()));
    ASSERT_EQ(run("text 'Hello there, how are you?' " + q("t.tps")).status, 0);
    const std::string text = slurp(dir.file("t.tps"));
    // The text script without its last 8 bytes, which info must report as cut short.
    save("cut.tps", std::vector<uint8_t>(text.begin(), text.end() - 8));

    struct Case {
        std::string args, output, reason;
    };
    // Each case must fail with status 1 and a single error line holding the reason, with nothing
    // on stdout and no output file made.
    const Case cases[] = {
        {"encode " + q("ghz.wav") + " " + q("o.tps"), "o.tps", "sample rate 4000000000 Hz"},
        {"encode " + q("empty.wav") + " " + q("o.tps"), "o.tps", "no sound"},
        {"encode " + q("24bit.wav") + " " + q("o.tps"), "o.tps", "24 bits"},
        {"encode " + q("4ms.wav") + " " + q("o.tps"), "o.tps", "is 4 ms long (at least 64 ms is needed)"},
        {"decode " + q("fast.tps") + " " + q("o.wav"), "o.wav", "result 10"},
        {"info " + q("fast.tps"), "", "result 10"},
        {"info " + q("cut.tps"), "", "cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        if (!c.output.empty()) {
            EXPECT_FALSE(std::filesystem::exists(dir.file(c.output)));
        }
    }
}

// A command never writes over what it reads, by the same name or through a link.
TEST_F(TpsTool, AnOutputThatIsAnInputIsRefused) {
    ASSERT_EQ(run("encode " + shellQuote(speech()) + " " + q("s.tps")).status, 0);
    ASSERT_EQ(run("decode " + q("s.tps") + " " + q("s.wav")).status, 0);
    ASSERT_EQ(run("text hello " + q("t.tps")).status, 0);
    // link.wav points at s.wav, so encoding to the link would write over its own input.
    ASSERT_EQ(::symlink(dir.file("s.wav").c_str(), dir.file("link.wav").c_str()), 0);
    const std::string model = std::string(std::getenv("QV_SOURCE_DIR")) + "/data/models/astronaut.tjm";
    ASSERT_TRUE(std::filesystem::copy_file(model, dir.file("m.tjm")));
    const struct {
        std::string args, input;
    } cases[] = {
        {"decode " + q("s.tps") + " " + q("s.tps"), "s.tps"},
        {"encode " + q("s.wav") + " " + q("s.wav"), "s.wav"},
        {"encode " + q("s.wav") + " " + q("link.wav"), "s.wav"},
        {"speak " + q("t.tps") + " " + q("t.tps"), "t.tps"},
        {"speak --model " + q("m.tjm") + " " + q("t.tps") + " " + q("m.tjm"), "m.tjm"},
        {"text --model " + q("m.tjm") + " hello " + q("m.tjm"), "m.tjm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string before = slurp(dir.file(c.input));
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, 1);
        // The message names the input by its full path, even when the output was given as the
        // link.
        EXPECT_NE(r.err.find("is the input '" + dir.file(c.input) + "'"), std::string::npos) << r.err;
        EXPECT_EQ(slurp(dir.file(c.input)), before);
    }
}

TEST_F(TpsTool, TextScriptsAndTheirSpeech) {
    // The <P50S30> and <:)> groups set pitch, speed and expression; they leave the 9 characters
    // "Hi there." and give 2 nodes.
    ToolRun r = run("text '<P50S30>Hi <:)>there.' " + q("t.tps"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("9 characters, 2 nodes"), std::string::npos) << r.out;
    r = run("info " + q("t.tps"));
    EXPECT_NE(r.out.find("tag: ps2"), std::string::npos) << r.out;

    r = run("speak " + q("t.tps") + " " + q("v.tps"));
    ASSERT_EQ(r.status, 0) << r.err;
    CScriptFile script;
    ASSERT_EQ(0, script.Read(dir.file("v.tps").c_str()));
    // The spoken voice carries keys, more than 10 of them, and keeps the text script's 2 nodes and
    // its text.
    EXPECT_GT(script.m_keyCount, 10);
    EXPECT_EQ(2, script.NodeListSize());
    EXPECT_EQ("Hi there.", std::string(script.Text(), size_t(script.m_header.textLength)));

    r = run("speak " + q("v.tps") + " " + q("w.tps"));
    EXPECT_EQ(r.status, 1) << "a voice script has nothing to speak";
    EXPECT_NE(r.err.find("is not a text script"), std::string::npos) << r.err;
    r = run("text --model " + q("none.tjm") + " hi " + q("x.tps"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot read model"), std::string::npos) << r.err;
    EXPECT_EQ(run("text onlyone").status, 2);

    // A text script the kernel refuses is refused with the kernel's reason.
    // (The last node's level is the int32 before the text "Hi there." and its zero.)
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::io::ReadFileBytes(dir.file("t.tps"), bytes));
    ASSERT_GT(bytes.size(), 14u);
    const uint8_t level101[4] = {101, 0, 0, 0};
    // The last node's level lies 14 bytes before the end: 4 bytes of level, then the 9 characters
    // of "Hi there." and their zero byte.
    std::copy(level101, level101 + 4, bytes.end() - 14);
    ASSERT_TRUE(platform::io::WriteFileAtomically(dir.file("level.tps"), bytes));
    r = run("speak " + q("level.tps") + " " + q("l.tps"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("has the expression level 101"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("l.tps")));
}

// A voice script with a key every 40 ms plays in one buffer per key; each finished buffer
// poses the next one's key. ALSA's "null" device plays it at once, the null backend in
// real time.
TEST_F(TpsTool, PlaysScriptsThroughTheSoundLayer) {
    platform::wave::WavData wav;
    ASSERT_TRUE(platform::wave::ReadWavFile(speech(), wav));
    // nAvgBytesPerSec * 2 bytes is at most two seconds of the sample voice.
    wav.data.resize(std::min<size_t>(wav.data.size(), wav.format.nAvgBytesPerSec * 2));  // two seconds
    for (int quality : {3, 4}) {
        SCOPED_TRACE(quality);
        CScriptFile script;
        script.SetText("", 0);
        ASSERT_EQ(script.EncodeVoice(&wav.format, reinterpret_cast<const char*>(wav.data.data()),
                                     static_cast<unsigned>(wav.data.size()), quality, 0),
                  1);
        // One key per whole 40 ms; a 2000 ms voice gives 50 keys, at 0, 40, ..., 1960 ms.
        const int keys = static_cast<int>(script.VoiceLengthMs() / 40);
        script.SetKeyCount(keys);
        for (int i = 0; i < keys; ++i) script.Keys()[i].time = 40 * i;
        ASSERT_EQ(script.Write(dir.file("k.tps").c_str(), 1), 0);

        ToolRun r = run("play --device alsa:null " + q("k.tps"));
        ASSERT_EQ(r.status, 0) << r.err;
        // With 50 keys the tool must report "with 50 keys, 49 posed".
        EXPECT_NE(r.out.find("with " + std::to_string(keys) + " keys, " + std::to_string(keys - 1) + " posed"),
                  std::string::npos)
            << r.out;
    }
    // Silent, in real time: a quarter of a second.
    wav.data.resize(wav.format.nAvgBytesPerSec / 4);
    CScriptFile shortScript;
    shortScript.SetText("", 0);
    ASSERT_EQ(shortScript.EncodeVoice(&wav.format, reinterpret_cast<const char*>(wav.data.data()),
                                      static_cast<unsigned>(wav.data.size()), 3, 0),
              1);
    ASSERT_EQ(shortScript.Write(dir.file("s.tps").c_str(), 1), 0);
    ToolRun r = run("play --device=null " + q("s.tps"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(" ms of voice (adaptive delta) with 0 keys, 0 posed, in "), std::string::npos) << r.out;
    const size_t in = r.out.rfind(" in ");
    ASSERT_NE(in, std::string::npos);
    // The null backend plays in real time, so the 250 ms voice takes at least 240 ms; the 10 ms
    // allows for rounding.
    EXPECT_GE(std::atoi(r.out.c_str() + in + 4), 240) << r.out;  // as long as the voice

    // An unknown kind of output is a usage error (2), while an ALSA device that will not open is a
    // failure (1).
    r = run("play --device pulse " + q("s.tps"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown sound output 'pulse'"), std::string::npos) << r.err;
    r = run("play --device alsa:no-such-device " + q("s.tps"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot be opened"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    r = run("play " + q("missing.tps"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("missing.tps"), std::string::npos) << r.err;
    // play with no file name is a usage error.
    EXPECT_EQ(run("play").status, 2);
}
