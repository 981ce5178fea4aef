// The RealMedia bridge: library folders installed and registered, version comparisons,
// source checks and the error codes of a refused input.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "exporters/avi/tests/AviSinkTestSupport.h"
#include "exporters/rmbridge/RmBridge.h"
#include "platform/io/FileIO.h"
#include "platform/wave/WavFile.h"
#include "platform/win/registry/Registry.h"
#include "platform/tests/ScopedEnv.h"

using namespace avitest;
using namespace platform::win;

namespace {

// Records every callback and always answers 1; progress is stored as a percentage, so current 3 of
// total 10 becomes 30.
struct Bridge : CRmBridge {
    std::vector<int> errors;
    std::vector<int> progress;
    int OnProgress(int current, int total) override {
        progress.push_back(current * 100 / total);
        return 1;
    }
    int OnError(int code) override {
        errors.push_back(code);
        return 1;
    }
};

// A private registry, common-files folder and shipped library folders.
struct Libraries {
    // Holds the test's files; QV_REGISTRY_DIR points the registry at this folder.
    platform::io::PrivateTempDir dir;
    testenv::Env env;
    std::map<std::string, std::string> versions;  // file name -> version text
    Libraries() {
        EXPECT_TRUE(dir.Create("qv-rmlib-"));
        env.Set("QV_REGISTRY_DIR", dir.path());
        // Four shipped category folders, plus "common" standing in for the common-files folder.
        for (const char* f : {"shipped", "shipped/Codecs", "shipped/Common", "shipped/Encoder", "shipped/Plugins", "common"})
            ::mkdir(dir.file(f).c_str(), 0700);
        write("shipped/Codecs/rv20.so", "codec");
        write("shipped/Common/pncrt.so", "common");
        // The Encoder marker file; the first test deletes it to get error 1.
        write("shipped/Encoder/ENLV3260.DLL", "marker");
        write("shipped/Plugins/rmff.so", "plugin");
        HKEY k = nullptr;
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        const std::string common = dir.file("common");
        // The size includes the terminating NUL of the path.
        RegSetValueEx(k, "CommonFilesDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(common.c_str()),
                      static_cast<DWORD>(common.size() + 1));
        RegCloseKey(k);
        // Answers by file name, with "shipped:" or "installed:" chosen by whether the path has a
        // "/shipped/" folder, so ".../common/Real/Codecs/rv20.so" looks up "installed:rv20.so";
        // unknown files get an empty text, which counts as having no version.
        CRmBridge::SetVersionReader([this](const std::string& file) {
            const std::string name = file.substr(file.find_last_of('/') + 1);
            const std::string where = file.find("/shipped/") != std::string::npos ? "shipped:" : "installed:";
            auto it = versions.find(where + name);
            return it == versions.end() ? std::string() : it->second;
        });
    }
    ~Libraries() {
        // Puts the default reader back so that no later test calls into a destroyed Libraries.
        CRmBridge::SetVersionReader(nullptr);
    }
    void write(const std::string& name, const std::string& text) const {
        ASSERT_TRUE(platform::io::WriteFileAtomically(dir.file(name), {reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
    }
    std::string read(const std::string& path) const {
        std::vector<uint8_t> b;
        // A missing file reads as an empty string.
        platform::io::ReadFileBytes(path, b);
        return std::string(b.begin(), b.end());
    }
    // The bridge returns 1 when the folders are ready and 0 on failure.
    int setPaths(Bridge& b) const {
        return b.SetDllCategoryPaths(dir.file("shipped/Codecs").c_str(), dir.file("shipped/Common").c_str(),
                                     dir.file("shipped/Encoder").c_str(), dir.file("shipped/Plugins").c_str());
    }
};

}  // namespace

TEST(RmBridge, InstallsRegistersAndPassesTheLibraryFolders) {
    Libraries lib;
    Bridge first;
    ASSERT_EQ(lib.setPaths(first), 1) << first.ErrorText();
    EXPECT_TRUE(first.errors.empty());
    const std::string common = lib.dir.file("common");
    // The shipped Encoder folder is installed as Real/Tools, and the access path names it
    // DT_EncSdk.
    EXPECT_EQ(lib.read(common + "/Real/Codecs/rv20.so"), "codec");
    EXPECT_EQ(lib.read(common + "/Real/Tools/ENLV3260.DLL"), "marker");
    EXPECT_EQ(CRmBridge::DllAccessPath(),
              (std::vector<std::string>{"DT_Plugins=" + common + "/Real/Plugins", "DT_Codecs=" + common + "/Real/Codecs",
                                        "DT_EncSdk=" + common + "/Real/Tools", "DT_Common=" + common + "/Real/Common"}));
    // Complete keys: nothing is copied again (an installed file changed since stays).
    lib.write("common/Real/Codecs/rv20.so", "changed");
    Bridge second;
    ASSERT_EQ(lib.setPaths(second), 1);
    EXPECT_EQ(lib.read(common + "/Real/Codecs/rv20.so"), "changed");
    // The second bridge still hands the engine all four entries.
    EXPECT_EQ(CRmBridge::DllAccessPath().size(), 4u);
    // A missing marker file: error 1.
    ::unlink(lib.dir.file("shipped/Encoder/ENLV3260.DLL").c_str());
    Bridge third;
    EXPECT_EQ(lib.setPaths(third), 0);
    // Returns 0 and reports error 1 once.
    EXPECT_EQ(third.errors, std::vector<int>{1});
}

TEST(RmBridge, VersionComparisonDecidesWhatIsReplaced) {
    struct Case {
        const char* installed;
        const char* shipped;
        int answer;
        bool replaced;  // when one category is incomplete and the install runs
    };
    // The comma case shows that commas split version parts too, so 6,1 beats 6.0 whatever the
    // later parts are.
    const Case cases[] = {
        {"6.0.0.1", "6.0.0.1", 0, false},
        {"6.0.0.1", "6.0.0.2", 1, true},
        {"7.0.0.0", "6.9.9.9", -1, false},  // a higher first part stays though its later parts are lower
        {"6,1,0,0", "6.0.9.9", -1, false},
        {"", "6.0.0.0", 1, true},           // no version: replaced
        {"6.0", "6.0.0.5", 0, false},       // as many parts as the installed version has
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " vs " + c.shipped);
        Libraries lib;
        Bridge first;
        ASSERT_EQ(lib.setPaths(first), 1);
        const std::string installed = lib.dir.file("common/Real/Codecs/rv20.so");
        // Stands in an older installed codec whose content shows whether the install overwrote it.
        lib.write("common/Real/Codecs/rv20.so", "old");
        lib.versions["installed:rv20.so"] = c.installed;
        lib.versions["shipped:rv20.so"] = c.shipped;
        // Calls CheckVersion directly on the installed and shipped codec.
        EXPECT_EQ(first.CheckVersion(installed.c_str(), lib.dir.file("shipped/Codecs/rv20.so").c_str()), c.answer);
        // An incomplete category makes the install run over all four.
        lib.write("shipped/Plugins/new.so", "new");
        Bridge second;
        ASSERT_EQ(lib.setPaths(second), 1);
        // Replaced files are back to the shipped "codec" text; kept ones still read "old".
        EXPECT_EQ(lib.read(installed), c.replaced ? "codec" : "old");
        // The new plugin is copied in every case.
        EXPECT_EQ(lib.read(lib.dir.file("common/Real/Plugins/new.so")), "new");
    }
}

TEST(RmBridge, SourceChecks) {
    Libraries lib;
    Material m;
    MakeMaterial(m, 3, 16, 16, 10, 300);
    struct Case {
        uint32_t rate;
        int error;  // 0: accepted
    };
    // Rates just outside 8000 to 48000 Hz must be refused with error 6; the two edges must be
    // accepted.
    const Case cases[] = {{7999, 6}, {8000, 0}, {48000, 0}, {48001, 6}};
    for (const Case& c : cases) {
        const std::string wav = m.file("r" + std::to_string(c.rate) + ".wav");
        // Fifth of a second of 16-bit mono, e.g. 8000 Hz gives 3200 bytes; the writer may fail for
        // out-of-range rates, which the following branch handles.
        ASSERT_TRUE(platform::wave::WriteWavFile(wav, platform::wave::MakePcmFormat(c.rate, 16, 1),
                                                 std::vector<uint8_t>(c.rate / 5 * 2, 0)) ||
                    c.rate > 48000 || c.rate < 8000);
        if (c.rate > 48000 || c.rate < 8000) {
            // The WAV writer refuses such rates; write the header by hand.
            auto bytes = platform::wave::BuildWav(platform::wave::MakePcmFormat(8000, 16, 1), std::vector<uint8_t>(400, 0));
            // Bytes 24 to 27 of a canonical WAV header hold the sample rate, little-endian, so
            // this writes 7999 or 48001 over 8000.
            for (int i = 0; i < 4; ++i) bytes[24 + i] = static_cast<uint8_t>(c.rate >> (8 * i));
            ASSERT_TRUE(platform::io::WriteFileAtomically(wav, bytes));
        }
        Bridge b;
        // A refused WAV returns 0 and reports one error code.
        EXPECT_EQ(b.WaveSource(wav.c_str()), c.error ? 0 : 1) << c.rate;
        EXPECT_EQ(b.errors, c.error ? std::vector<int>{c.error} : std::vector<int>{}) << c.rate;
        if (!c.error) {
            // A second WAV on a bridge that already has one is refused with error 3.
            EXPECT_EQ(b.WaveSource(wav.c_str()), 0);
            EXPECT_EQ(b.errors, std::vector<int>{3});
        }
    }
}

// The encode ends with the error, the old output as it was; its spool goes, and so does the
// spool an encoder that was killed left behind.
TEST(RmBridge, AFrameOfAnotherSizeEndsTheEncodeWithError11) {
    Libraries lib;
    Material m;
    MakeMaterial(m, 4, 16, 16, 10, 400);
    // Frame 2 is replaced with a 20x16 picture, unlike the others.
    ASSERT_TRUE(platform::io::WriteFileAtomically(m.frameFile(2), platform::media::EncodeBmp24(Pattern(20, 16, 2))));
    platform::io::PrivateTempDir temp;
    ASSERT_TRUE(temp.Create("qv-rmtemp-"));
    // TMPDIR points at a private folder so the test can count spool folders there.
    lib.env.Set("TMPDIR", temp.path());
    // The child makes an owned spool folder, keeps it on exit and ends, so the parent sees a spool
    // whose owner is dead.
    const pid_t killed = ::fork();  // its spool: an owned folder whose owner is gone
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        platform::io::PrivateTempDir spool;
        const bool made = spool.CreateOwned("qv-rmbe-", temp.path()) &&
                          platform::io::WriteFileAtomically(spool.file("spool.avi"), std::vector<uint8_t>(4096, 1));
        spool.Keep();
        ::_exit(made ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto spools = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(temp.path()))
            n += e.path().filename().string().rfind("qv-rmbe-", 0) == 0;
        return n;
    };
    ASSERT_EQ(spools(), 1);
    const std::string old = m.file("out.rm");
    ASSERT_TRUE(platform::io::WriteFileAtomically(old, std::vector<uint8_t>{'o', 'l', 'd'}));
    Bridge b;
    int audiences[32] = {};
    // Flag array handed to Init; only audience 1 is chosen.
    audiences[0] = 1;
    ASSERT_EQ(b.Init(0, 0, audiences), 0);
    // The template with ".BMP" names the same frames as without.
    ASSERT_EQ(b.BmpSource((m.frameTemplate + ".BMP").c_str(), 10, 4), 1);
    ASSERT_EQ(b.WaveSource(m.wav.c_str()), 1);
    ASSERT_EQ(b.OutputFilename(old.c_str()), 1);
    EXPECT_EQ(b.Output(), old);
    // Encode returns 0 with error 11 alone, the error text names the 20x16 frame, the old output
    // keeps its "old" bytes, and no spool folder is left, neither the killed child's nor this
    // encode's.
    EXPECT_EQ(b.Encode(), 0);
    EXPECT_EQ(b.errors, std::vector<int>{11});
    EXPECT_NE(b.ErrorText().find("20x16"), std::string::npos) << b.ErrorText();
    std::vector<uint8_t> now;
    ASSERT_TRUE(platform::io::ReadFileBytes(old, now));
    EXPECT_EQ(now, (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(spools(), 0);
}

TEST(RmBridge, EncodeReportsZeroToSixtyThenTheEngineToAHundred) {
    // The checks below need ffprobe to read the output.
    if (!HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe not installed";
    Libraries lib;
    Material m;
    MakeMaterial(m, 10, 30, 22, 10, 1000);
    Bridge b;
    int audiences[32] = {};
    // Audience 3 is Dual ISDN, whose table entry gives the ac3 sound probed below.
    audiences[3] = 1;
    ASSERT_EQ(b.Init(0, 0, audiences), 0);
    ASSERT_EQ(b.BmpSource(m.frameTemplate.c_str(), 10, 10), 1);
    ASSERT_EQ(b.WaveSource(m.wav.c_str()), 1);
    // The output is given as .avi, yet the file probed below is clip.rm.
    ASSERT_EQ(b.OutputFilename(m.file("clip.avi").c_str()), 1);
    ASSERT_EQ(b.Encode(), 1) << b.ErrorText();
    EXPECT_TRUE(b.errors.empty());
    // Progress must never go down, must start at 0, end at 100 and pass through 60.
    EXPECT_TRUE(std::is_sorted(b.progress.begin(), b.progress.end()));
    EXPECT_EQ(b.progress.front(), 0);
    EXPECT_EQ(b.progress.back(), 100);
    EXPECT_NE(std::find(b.progress.begin(), b.progress.end(), 60), b.progress.end());
    const std::string out = m.file("clip.rm");
    // Expects rv20, so the FFmpeg build must have the rv20 encoder.
    EXPECT_EQ(mediatest::Probe(out, "v:0", "codec_name"), "rv20");
    EXPECT_EQ(mediatest::Probe(out, "v:0", "width"), "32");
    EXPECT_EQ(mediatest::Probe(out, "a:0", "codec_name"), "ac3");
}
