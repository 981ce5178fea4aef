// Runs qvdispatch as a host program would, each command in a fresh process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"
#include "tools/qvdispatch/DialogAnswers.h"

namespace {

namespace fs = std::filesystem;
namespace win = platform::win;

// Wraps s in single quotes for /bin/sh and turns each embedded single quote into '\'' (close,
// escaped quote, reopen), so any path reaches the program as one word: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// status stays -1 when popen fails or the child did not exit normally, so it never equals the 0 or
// 1 the tests expect; err is filled by Qv only, because Shell folds standard error into out.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// A data root with the install folder (and the ExprRes bundle when asked).
class QvDispatch : public ::testing::Test {
protected:
    // Each test gets a fresh private data root holding an empty install folder; ASSERT_TRUE ends
    // the test at once if the root cannot be made.
    void SetUp() override {
        ASSERT_TRUE(root_.Create("qvdispatch-root-"));
        fs::create_directories(root_.path() + "/share/talkinghead");
    }
    // Copies resources.txt from the source tree named by QV_SOURCE_DIR into
    // share/talkinghead/exprres; the ExportMedia test calls it midway to move on from its first
    // error code.
    void InstallExprRes() {
        fs::create_directories(root_.path() + "/share/talkinghead/exprres");
        fs::copy_file(std::string(std::getenv("QV_SOURCE_DIR")) + "/data/ExprRes/resources.txt",
                      root_.path() + "/share/talkinghead/exprres/resources.txt");
    }
    // Runs one qvdispatch process through /bin/sh with env assignments in front. args go in
    // unquoted, so callers quote paths themselves and the shell splits the steps into words.
    // QV_REGISTRY_DIR comes first, so an assignment of the same name in env, later on the line, is
    // the one the program sees.
    Outcome Qv(const std::string& args, const std::string& env = "") {
        std::string errFile = root_.file("stderr.txt");
        // A registry of the test's own (the caller's `env` may name another).
        std::string cmd = "QV_REGISTRY_DIR=" + Quote(root_.file("registry")) + " " + env + " " + Quote(QVDISPATCH_PATH) +
                          " --data-root " + Quote(root_.path()) + " " + args + " 2>" + Quote(errFile);
        Outcome r;
        // popen with "r" runs the command under /bin/sh -c and hands back its standard output;
        // standard error goes to errFile through the 2> redirection.
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return r;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
        // pclose waits for the child to end, so errFile is complete when it is read below.
        int status = ::pclose(p);
        // A child ended by a signal yields -1 rather than its raw wait status.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::vector<uint8_t> bytes;
        // r.err is compared byte for byte by the tests, so the whole stderr file is read after the
        // exit.
        platform::io::ReadFileBytes(errFile, bytes);
        r.err.assign(bytes.begin(), bytes.end());
        return r;
    }
    // Owns the data root; file(name) gives a path inside it, used for stderr.txt, the registry and
    // the outputs.
    platform::io::PrivateTempDir root_;
};

// The class ID string passed to create; the tests use the ProgID QVPACK.QvPackCtrl.1 alongside it.
const char* kQvPackId = "{93672F50-731D-4092-B590-E22241B9FDA8}";

// Registration is kept in the test's own registry folder, so every later Qv call in this test sees
// it while other tests start unregistered.
TEST_F(QvDispatch, RegistersAndCreatesByIdAndProgId) {
    Outcome reg = Qv(std::string("register ") + Quote(QVPACK_PATH));
    ASSERT_EQ(reg.status, 0) << reg.err;
    Outcome r = Qv(std::string("create ") + kQvPackId + " get SizeW get FontName call GetLastErrorCode");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "256\nMS Shell Dlg\n0\n");
    EXPECT_EQ(r.err, "");
    // A fresh process by ProgID; a put lasts for the life of the control only.
    r = Qv("create QVPACK.QvPackCtrl.1 put SizeW=320 get SizeW call PackTjm x.tjm call ExportDevice get FPScale");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "320\n0\n1\n0\n");
    // A new process reads 256 again, so the 320 put above did not outlive its process.
    r = Qv(std::string("create ") + kQvPackId + " get SizeW");
    EXPECT_EQ(r.out, "256\n");

    // After unregister, create by ID exits 1 with nothing on stdout, and create by ProgID fails
    // with the class-string code.
    ASSERT_EQ(Qv(std::string("unregister ") + Quote(QVPACK_PATH)).status, 0);
    r = Qv(std::string("create ") + kQvPackId + " get SizeW");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("is not registered"), std::string::npos) << r.err;
    EXPECT_EQ(Qv("create QVPACK.QvPackCtrl.1 get SizeW").err,
              "qvdispatch: create QVPACK.QvPackCtrl.1: 0x800401F3 (invalid class string)\n");
}

// A failing step ends the run with status 1 and one stderr line naming the step; values printed by
// earlier steps stay on stdout, as the 7 from get Count in the first case shows.
TEST_F(QvDispatch, AFailingStepSaysWhichAndStops) {
    ASSERT_EQ(Qv(std::string("register ") + Quote(TEST_CONTROL_GOOD)).status, 0);
    struct Case {
        std::string steps, out, err;
    };
    // Count starts at 7 in each process, so call Bump 3 gives 10; names match in any case, so put
    // label and call describe reach Label and Describe.
    const Case cases[] = {
        {"get Count get Nope get Label", "7\n", "qvdispatch: get Nope: 0x80020006 (unknown name)\n"},
        {"put Count=many get Count", "", "qvdispatch: put Count=many: 0x80020005 (type mismatch) (argument 1)\n"},
        {"call Bump", "", "qvdispatch: call Bump: 0x8002000E (wrong number of arguments)\n"},
        {"call Bump 1 2", "", "qvdispatch: call Bump: 0x8002000E (wrong number of arguments)\n"},
        {"call Bump 40000", "", "qvdispatch: call Bump: 0x8002000A (overflow) (argument 1)\n"},
        {"put Bump=1", "", "qvdispatch: put Bump=1: 0x80020003 (member not found)\n"},
        {"put BorderStyle=2", "", "qvdispatch: put BorderStyle=2: 0x800A017C (invalid property value)\n"},
        {"put Count", "", "qvdispatch: put Count: expected NAME=VALUE\n"},
        {"fetch Count", "", "qvdispatch: unknown step \"fetch\" (get, put, call or wait)\n"},
        {"call Bump 3 call Describe put label=bye call describe", "10\nhello:10\nbye:10\n", ""},
    };
    // SCOPED_TRACE tags each failure with its steps; a case expects status 0 exactly when it gives
    // no error text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        Outcome r = Qv("create QvTest.Counter.1 " + c.steps);
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

// In these cases call BumpLater prints nothing and each wait prints a line: in the first case the
// waits print 9, 10 and 15 as Count goes 7+2, +1, +5, and get Count then prints 15; wait 1 names
// the event by number.
TEST_F(QvDispatch, WaitServesMessagesUntilTheEventComes) {
    ASSERT_EQ(Qv(std::string("register ") + Quote(TEST_CONTROL_GOOD)).status, 0);
    struct Case {
        std::string steps, out, err;
    };
    // In the second case each call Bump 1 prints its result (8, then 9) and raises Bumped at once;
    // the next wait takes that queued event and prints the same number, and the third wait finds
    // none and fails after 50 ms.
    const Case cases[] = {
        // Fired from the window's queue while waiting, by name (any case) or number.
        {"call BumpLater 2 wait Bumped 5000 call BumpLater 1 wait bumped call BumpLater 5 wait 1 get Count",
         "9\n10\n15\n15\n", ""},
        // Fired during a call before the wait: kept, and taken once.
        {"call Bump 1 wait Bumped 100 call Bump 1 wait Bumped 100 wait Bumped 50", "8\n8\n9\n9\n",
         "qvdispatch: wait Bumped: the event did not come within 50 ms\n"},
        {"wait Nope", "", "qvdispatch: wait Nope: 0x80020006 (unknown name)\n"},
        {"wait Bumped soon", "", "qvdispatch: wait Bumped: \"soon\" is no time in ms\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        Outcome r = Qv("create QvTest.Counter.1 " + c.steps);
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

// Each case checks only a nonzero status and that stderr contains its text, so codes and usage
// lines may carry other words around them.
TEST_F(QvDispatch, RegistrationFailuresGiveTheirCodes) {
    struct Case {
        std::string args, env, err;
    };
    // A plain file, so a registry folder under it (blocker/reg) cannot be created; that case
    // passes its own QV_REGISTRY_DIR, which overrides the one Qv sets.
    std::string blocker = root_.file("a-file");
    std::ofstream(blocker) << "x";
    // The option cases fail while the arguments are read, before X is ever created.
    const Case cases[] = {
        {std::string("register ") + Quote(TEST_CONTROL_BAD), "", "0x80040201"},
        {std::string("register ") + Quote(QVPACK_PATH), "QV_REGISTRY_DIR=" + Quote(blocker + "/reg"), "0x80040200"},
        {"register " + Quote(root_.file("missing.so")), "", "missing.so"},
        {"register", "", "usage:"},
        {"--box maybe create X", "", "qvdispatch: --box maybe: expected ok, cancel, retry, yes, no or default\n"},
        {"--save out.avi:320,240 create X", "", "qvdispatch: --save out.avi:320,240: the frame size and rate must be"},
        {"--option 1:2,0 create X", "", "qvdispatch: --option 1:2,0: expected N or N:PAGE,OPEN"},
        {"--frobnicate 1 create X", "", "qvdispatch: unknown option --frobnicate\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome r = Qv(c.args, c.env);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

// ExportMedia prints 0 each time and GetLastErrorCode tells why: 19 without the ExprRes bundle, 1
// with it but no save answer, and 20 with a save path but a model file that does not exist.
TEST_F(QvDispatch, ExportMediaReportsMissingResourcesAndModel) {
    ASSERT_EQ(Qv(std::string("register ") + Quote(QVPACK_PATH)).status, 0);
    Outcome r = Qv(std::string("create ") + kQvPackId + " call ExportMedia 4 call GetLastErrorCode");
    EXPECT_EQ(r.out, "0\n19\n");
    InstallExprRes();
    // Without an answer the save dialog is cancelled: code 1.
    r = Qv(std::string("create ") + kQvPackId + " call ExportMedia 4 call GetLastErrorCode");
    EXPECT_EQ(r.out, "0\n1\n");
    r = Qv("--save " + Quote(root_.file("talk.avi")) + " create " + kQvPackId + " put TjmName=" +
           Quote(root_.file("none.tjm")) + " call ExportMedia 4 call GetLastErrorCode");
    EXPECT_EQ(r.out, "0\n20\n");
    // The status is 0 even though ExportMedia returned 0: a call that answers FALSE is not a
    // failed step.
    EXPECT_EQ(r.status, 0) << r.err;
}

// Runs a shell command; its standard output and error together.
Outcome Shell(const std::string& cmd) {
    // Standard error is joined to standard output by 2>&1, so out holds both in the order written;
    // status follows the same rule as in Qv.
    Outcome r;
    FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
    const int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// command -v exits 0 only when the name resolves to a command; its output is thrown away.
bool HasProgram(const char* name) { return Shell(std::string("command -v ") + name + " >/dev/null").status == 0; }

// The whole road a host takes: the installed data, the bundled model and script, a fresh
// temporary folder that the export leaves as it found it.
class QvDispatchEndToEnd : public QvDispatch {
protected:
    // The install folder becomes a symlink to the staged data, so exports use the bundled files;
    // TMPDIR points into the root so TearDown can see what an export leaves behind.
    void SetUp() override {
        QvDispatch::SetUp();
        // GTEST_SKIP in SetUp skips the test body while TearDown still runs, which is why TearDown
        // checks IsSkipped.
        if (!HasProgram("ffprobe") || !HasProgram("ffmpeg") || !HasProgram("sox"))
            GTEST_SKIP() << "needs ffprobe, ffmpeg and sox";
        fs::remove_all(root_.path() + "/share/talkinghead");
        fs::create_directory_symlink(QV_STAGED_DATA_DIR, root_.path() + "/share/talkinghead");
        tmp_ = root_.path() + "/tmp";
        out_ = root_.path() + "/out";
        fs::create_directories(tmp_);
        fs::create_directories(out_);
        // No runtime folder: the locks go to the state folder under the data root.
        env_ = "XDG_RUNTIME_DIR= TMPDIR=" + Quote(tmp_);
        ASSERT_EQ(Qv(std::string("register ") + Quote(QVPACK_PATH), env_).status, 0);
    }
    void TearDown() override {
        // The streamed path is evaluated only when the expectation fails, so directory_iterator is
        // dereferenced only when tmp_ holds at least one entry.
        if (!IsSkipped() && fs::exists(tmp_)) {
            EXPECT_TRUE(fs::is_empty(tmp_)) << fs::directory_iterator(tmp_)->path();
        }
    }
    // save is the --save answer, PATH or PATH:WIDTH,HEIGHT,FPS, and type is the ExportMedia
    // argument; stdout holds only ExportMedia's result, since the put steps print nothing.
    Outcome ExportAs(const std::string& save, int type) {
        const std::string source = std::getenv("QV_SOURCE_DIR");
        return Qv("--save " + Quote(save) + " create " + kQvPackId + " put TjmName=" +
                      Quote(source + "/data/models/astronaut.tjm") + " put TpsName=" +
                      Quote(source + "/data/samples/greeting.tps") + " call ExportMedia " + std::to_string(type),
                  env_);
    }
    std::string tmp_, out_, env_;
};

TEST_F(QvDispatchEndToEnd, ExportsAMovieOfTheAskedSize) {
    // Type 4 with 160,120,5 asks for an AVI of 160 by 120 at 5 frames per second.
    Outcome r = ExportAs(out_ + "/talk.avi:160,120,5", 4);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\n") << r.err;
    const std::string avi = Quote(out_ + "/talk.avi");
    // -of csv=p=0 prints one line per stream, such as video,160,120, plus an audio line for the
    // sound.
    Outcome probe = Shell("ffprobe -v error -show_entries stream=codec_type,width,height -of csv=p=0 " + avi);
    EXPECT_EQ(probe.status, 0) << probe.out;
    EXPECT_NE(probe.out.find("video,160,120"), std::string::npos) << probe.out;
    EXPECT_NE(probe.out.find("audio"), std::string::npos) << probe.out;
    // Decoding the whole file to the null muxer with -v error prints nothing when every packet
    // decodes.
    Outcome decode = Shell("ffmpeg -v error -i " + avi + " -f null -");
    EXPECT_EQ(decode.status, 0);
    EXPECT_EQ(decode.out, "");
}

TEST_F(QvDispatchEndToEnd, ExportsTheSound) {
    Outcome r = ExportAs(out_ + "/talk.wav", 1);
    EXPECT_EQ(r.out, "1\n") << r.err;
    // sox --i exits 0 only when it can read the file's header.
    Outcome info = Shell("sox --i " + Quote(out_ + "/talk.wav"));
    EXPECT_EQ(info.status, 0) << info.out;
}

TEST_F(QvDispatchEndToEnd, ExportsNumberedFrames) {
    // Type 2 writes numbered BMP frames named from the save path's stem: shot.bmp gives
    // shot0000.bmp, shot0001.bmp and so on.
    Outcome r = ExportAs(out_ + "/shot.bmp:64,48,5", 2);
    EXPECT_EQ(r.out, "1\n") << r.err;
    int frames = 0;
    for (const auto& e : fs::directory_iterator(out_))
        if (e.path().filename().string().rfind("shot", 0) == 0 && e.path().extension() == ".bmp") ++frames;
    EXPECT_GT(frames, 1);
    EXPECT_TRUE(fs::exists(out_ + "/shot0000.bmp"));
}

// Needs QV_SOURCE_DIR in the environment, like InstallExprRes.
std::string Source(const std::string& relative) { return std::string(std::getenv("QV_SOURCE_DIR")) + "/" + relative; }

// The install folder a movie export needs (profiles, players, pages and a device list),
// a stand-in xdg-open that notes the pages it opens, and a device card holding three
// movies already.
class QvDispatchMovies : public QvDispatch {
protected:
    void SetUp() override {
        QvDispatch::SetUp();
        ASSERT_EQ(Qv(std::string("register ") + Quote(QVPACK_PATH)).status, 0);
        InstallExprRes();
        const fs::path install = root_.path() + "/share/talkinghead";
        for (const char* part : {"Profile", "Realbin", "HelixBin"})
            fs::copy(Source(std::string("data/") + part), install / part, fs::copy_options::recursive);
        fs::copy(Source("data/General.bin"), install / "general.bin");
        fs::copy(Source("data/pages/wmv.html"), install / "wmv.html");
        fs::copy(Source("data/pages/rm.html"), install / "rm.html");
        fs::create_directories(install / "device");
        // The device list holds one device, Cam, that exports into DCIM/100QVMOV with the prefix
        // IMGA, numbered upward, with a 64 by 48 thumbnail.
        std::ofstream(install / "device/qvdevice.ini")
            << "[Main]\nDeviceCount=1\n[Device_1]\nName=Cam\nDataLocate=DCIM\nCheckLocate=1\nCheckLocate1=DCIM\n"
               "ExportFolder=100QVMOV\nAutoIncrease=1\nFilePrefix=IMGA\nThumbnail=1\nImageWidth=64\nImageHeight=48\n";
        const fs::path bin = root_.path() + "/bin";
        fs::create_directories(bin);
        opened_ = root_.file("opened.txt");
        // A script named xdg-open that appends its first argument to opened.txt; owner_all makes
        // it executable, and env_ puts its folder first on PATH.
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$1\" >> " << Quote(opened_) << "\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        card_ = root_.path() + "/card";
        fs::create_directories(card_ / "DCIM/100QVMOV");
        // IMGA0000 to IMGA0002 exist as .mov and .jpg, so the next free name is IMGA0003, which
        // ExportsOntoADeviceCard checks.
        for (int n = 0; n < 3; ++n)
            for (const char* extension : {".mov", ".jpg"})
                std::ofstream(card_ / ("DCIM/100QVMOV/IMGA000" + std::to_string(n) + extension)) << "old";
        // $PATH stays inside double quotes so the shell expands it when each command runs;
        // QV_REMOVABLE_DRIVES offers the card folder as a drive.
        env_ = "PATH=" + Quote(bin.string()) + ":\"$PATH\" QV_REMOVABLE_DRIVES=" + Quote(card_.string());
        model_ = " put TjmName=" + Quote(Source("data/models/astronaut.tjm")) +
                 " put TpsName=" + Quote(Source("data/samples/greeting.tps"));
    }
    std::string opened_, env_, model_;
    fs::path card_;
};

// WMV and RealMedia through the control as a host program drives it: the movie decodes,
// the page is written (and opened by the stand-in xdg-open), and the call answers TRUE
// with code 0 whether the page was opened or not.
struct MoviePageCase {
    // answers is the --option answer N:PAGE,OPEN; type is the ExportMedia argument (5 for WMV, 6
    // for RealMedia in the cases below); pageOpened tells whether xdg-open ran; codecs, when not
    // null, is ffprobe's codec_name output.
    const char* answers;
    short type;
    const char* movie;
    const char* out;
    bool page, pageOpened;
    const char* codecs;
};

// gtest prints a parameter through PrintTo; only the movie name is shown.
void PrintTo(const MoviePageCase& c, std::ostream* os) { *os << c.movie; }

class QvDispatchMoviePages : public QvDispatchMovies, public ::testing::WithParamInterface<MoviePageCase> {};

TEST_P(QvDispatchMoviePages, ExportsTheMovieWithItsPage) {
    const MoviePageCase& c = GetParam();
    const std::string movie = root_.file(c.movie);
    // The page shares the movie's stem: talk.wmv gives talk.html in the same folder.
    const std::string page = movie.substr(0, movie.rfind('.')) + ".html";
    // ":48,40,5" answers the save dialog with a 48 by 40 movie at 5 frames per second.
    Outcome r = Qv(std::string(c.answers) + " --save " + Quote(movie + ":48,40,5") + " create " + kQvPackId + model_ +
                       " call ExportMedia " + std::to_string(c.type) + " call GetLastErrorCode",
                   env_);
    EXPECT_EQ(r.out, c.out) << r.err;
    EXPECT_EQ(Shell("ffmpeg -nostdin -v error -i " + Quote(movie) + " -f null -").out, "");
    if (c.codecs) {
        EXPECT_EQ(Shell("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 " + Quote(movie)).out, c.codecs);
    }
    EXPECT_EQ(fs::exists(page), c.page);
    // opened.txt exists only if xdg-open ran, because the script creates it on its first append.
    EXPECT_EQ(fs::exists(opened_), c.pageOpened);
    // Runs only when a page was expected and chromium is installed at /usr/bin; --dump-dom prints
    // the loaded DOM, and logging goes to stderr, which Shell merges, so page console messages
    // would show as CONSOLE lines.
    if (c.page && fs::exists("/usr/bin/chromium")) {
        // Loaded with its console on the log: nothing may come from the page's console.
        const Outcome load = Shell("timeout 60 chromium --headless --no-sandbox --disable-gpu --enable-logging=stderr "
                                   "--user-data-dir=" + Quote(root_.file("chromium")) + " --dump-dom " +
                                   Quote("file://" + page));
        EXPECT_EQ(load.status, 0) << load.out;
        EXPECT_NE(load.out.find("<video"), std::string::npos) << load.out;
        EXPECT_EQ(load.out.find("CONSOLE"), std::string::npos) << load.out;
    }
}

// With PAGE 0 no page is written and none opened; with PAGE 1 and OPEN 0 the page exists but
// xdg-open never runs; the call prints 1 and code 0 in every case.
INSTANTIATE_TEST_SUITE_P(
    Answers, QvDispatchMoviePages,
    ::testing::Values(MoviePageCase{"--option 1:1,1", 5, "talk.wmv", "1\n0\n", true, true, "wmv2\nwmav2\n"},
                      MoviePageCase{"--option 2:1,0", 6, "talk.rm", "1\n0\n", true, false, nullptr},
                      MoviePageCase{"--option 0:1,1", 6, "open.rm", "1\n0\n", true, true, nullptr},
                      MoviePageCase{"--option 0:0,1", 5, "quiet.wmv", "1\n0\n", false, false, "wmv2\nwmav2\n"}),
    [](const ::testing::TestParamInfo<MoviePageCase>& info) {
        // Test names allow only letters, digits and underscores, so talk.wmv becomes talk_wmv.
        std::string name = info.param.movie;
        name[name.rfind('.')] = '_';
        return name;
    });

// The device movie: the dialog's entry 0, the proposed name, the movie and its thumbnail.
TEST_F(QvDispatchMovies, ExportsOntoADeviceCard) {
    // --device 0 answers the device dialog with entry 0; type 9 is the device export.
    Outcome r =
        Qv("--device 0 create " + std::string(kQvPackId) + model_ + " call ExportMedia 9 call GetLastErrorCode", env_);
    EXPECT_EQ(r.out, "1\n0\n") << r.err;
    EXPECT_EQ(Shell("ffmpeg -nostdin -v error -i " + Quote((card_ / "DCIM/100QVMOV/IMGA0003.mov").string()) +
                    " -f null -").out,
              "");
    EXPECT_TRUE(fs::exists(card_ / "DCIM/100QVMOV/IMGA0003.jpg"));
    // Without --device the dialog is cancelled.
    r = Qv("create " + std::string(kQvPackId) + model_ + " call ExportMedia 9 call GetLastErrorCode", env_);
    // Without --device the call prints 0 and code 1, and stderr says no --device answer was given.
    EXPECT_EQ(r.out, "0\n1\n");
    EXPECT_NE(r.err.find("no --device"), std::string::npos) << r.err;
}

// Default follows the DEFBUTTON flag, and DEFBUTTON3 on the two-button MB_YESNO gives the last,
// IDNO; an answer the box lacks gives a button it has (Cancel on MB_OK gives IDOK, Ok on
// MB_RETRYCANCEL gives IDRETRY); an explicit Yes wins over DEFBUTTON2.
TEST(DialogAnswers, BoxButtons) {
    using qvdispatch::BoxAnswer;
    struct Case {
        BoxAnswer answer;
        win::UINT type;
        int button;
    };
    const Case cases[] = {
        {BoxAnswer::Default, win::MB_OK, win::IDOK},
        {BoxAnswer::Cancel, win::MB_OK, win::IDOK},
        {BoxAnswer::Cancel, win::MB_OKCANCEL, win::IDCANCEL},
        {BoxAnswer::Default, win::MB_OKCANCEL | win::MB_DEFBUTTON2, win::IDCANCEL},
        {BoxAnswer::Retry, win::MB_RETRYCANCEL, win::IDRETRY},
        {BoxAnswer::Ok, win::MB_RETRYCANCEL, win::IDRETRY},
        {BoxAnswer::No, win::MB_YESNOCANCEL, win::IDNO},
        {BoxAnswer::Yes, win::MB_YESNO | win::MB_DEFBUTTON2, win::IDYES},
        {BoxAnswer::Default, win::MB_YESNO | win::MB_DEFBUTTON3, win::IDNO},
    };
    // c.type is streamed so that a failure names the box style.
    for (const Case& c : cases) EXPECT_EQ(qvdispatch::BoxButton(c.answer, c.type), c.button) << c.type;
}

TEST(DialogAnswers, ReadsSaveAndOptionAnswers) {
    std::string error;
    qvdispatch::SaveAnswer s;
    // The tail 320,240,25 gives width, height and frames per second, and the path keeps everything
    // before it.
    ASSERT_TRUE(qvdispatch::ParseSaveAnswer("out/talk.avi:320,240,25", &s, &error));
    EXPECT_EQ(s.path, "out/talk.avi");
    EXPECT_EQ(s.width, 320);
    EXPECT_EQ(s.framesPerSecond, 25);
    // A tail that is not size numbers stays in the path, so C:/odd:name.wav keeps both colons, and
    // width -1 marks that no size was given.
    ASSERT_TRUE(qvdispatch::ParseSaveAnswer("C:/odd:name.wav", &s, &error));
    EXPECT_EQ(s.path, "C:/odd:name.wav");
    EXPECT_EQ(s.width, -1);
    // Refused: an empty answer, an empty path, and tails of two or four numbers or with a
    // non-number among three.
    for (const char* bad : {"", ":1,2,3", "a.avi:1,2", "a.avi:1,x,3", "a.avi:1,2,3,4"})
        EXPECT_FALSE(qvdispatch::ParseSaveAnswer(bad, &s, &error)) << bad;
    qvdispatch::OptionAnswer o;
    // N:PAGE,OPEN: 2:1,0 gives index 2, makePage 1 and openPage 0; a bare N such as 4 leaves
    // makePage -1.
    ASSERT_TRUE(qvdispatch::ParseOptionAnswer("2:1,0", &o, &error));
    EXPECT_EQ(o.index, 2);
    EXPECT_EQ(o.makePage, 1);
    EXPECT_EQ(o.openPage, 0);
    ASSERT_TRUE(qvdispatch::ParseOptionAnswer("4", &o, &error));
    EXPECT_EQ(o.makePage, -1);
    // Refused: empty, not a number, a pair with one number, 1:1,2, and text after the pair.
    for (const char* bad : {"", "x", "1:1", "1:1,2", "1:1,0:3"})
        EXPECT_FALSE(qvdispatch::ParseOptionAnswer(bad, &o, &error)) << bad;
    qvdispatch::DeviceAnswer d;
    ASSERT_TRUE(qvdispatch::ParseDeviceAnswer("3", &d, &error));
    EXPECT_EQ(d.index, 3);
    // 3 is taken, while -1 and 100 are refused, as are empty and non-numeric text.
    for (const char* bad : {"", "-1", "x", "100"}) EXPECT_FALSE(qvdispatch::ParseDeviceAnswer(bad, &d, &error)) << bad;
}

// A host packs the bundled greeting as a self-running package and mails it: the package
// plays headless with the silent sound output and ends with 0, the mail drop holds a mail
// that Python's email package reads with the package attached, and the temporary folder
// is left empty.
TEST_F(QvDispatch, PacksAndMailsTheGreetingEndToEnd) {
    // Uses the staged data through a symlink, as QvDispatchEndToEnd does, but needs no ffmpeg or
    // sox, so nothing skips it.
    fs::remove_all(root_.path() + "/share/talkinghead");
    fs::create_directory_symlink(QV_STAGED_DATA_DIR, root_.path() + "/share/talkinghead");
    const std::string tmp = root_.path() + "/tmp", out = root_.path() + "/out", drop = root_.path() + "/drop";
    for (const auto& d : {tmp, out, drop}) fs::create_directories(d);
    const std::string source = std::getenv("QV_SOURCE_DIR");
    // QV_MAIL_DROP names the folder in which the one mail is looked for below.
    const std::string env = "XDG_RUNTIME_DIR= TMPDIR=" + Quote(tmp) + " QV_MAIL_DROP=" + Quote(drop);
    ASSERT_EQ(Qv(std::string("register ") + Quote(QVPACK_PATH), env).status, 0);
    const std::string greeting = std::string("create ") + kQvPackId + " put TjmName=" +
                                 Quote(source + "/data/models/astronaut.tjm") + " put TpsName=" +
                                 Quote(source + "/data/samples/greeting.tps");

    // PackExe writes the package to talk.exe and prints 1.
    Outcome r = Qv(greeting + " call PackExe " + Quote(out + "/talk.exe"), env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\n") << r.err;
    // The package plays while the mail is made: the two share nothing but the temporary folder.
    std::future<Outcome> play = std::async(std::launch::async, [&] {
        // env -u DISPLAY removes the display from the package's environment, and QV_AUDIO and
        // QV_PRESENTER pick the outputs it plays through.
        return Shell("cd " + Quote(out) + " && env -u DISPLAY QV_AUDIO=null QV_PRESENTER=headless TMPDIR=" +
                     Quote(tmp) + " ./talk.exe");
    });

    r = Qv(greeting + " put Subject=Hello call SendMail 3", env);
    // get() waits for the package to end before the mail and the temporary folder are checked.
    const Outcome played = play.get();
    EXPECT_EQ(played.status, 0) << played.out;
    EXPECT_EQ(r.out, "1\n") << r.err;
    std::vector<std::string> mails;
    for (const auto& e : fs::directory_iterator(drop)) mails.push_back(e.path());
    // One SendMail call must leave exactly one file in the drop.
    ASSERT_EQ(mails.size(), 1u);
    Outcome parsed = Shell(Quote(QV_MAIL_PYTHON) + " " + Quote(QV_MAIL_PARSER) + " " + Quote(mails[0]));
    EXPECT_EQ(parsed.status, 0) << parsed.out;
    EXPECT_NE(parsed.out.find("subject Hello\n"), std::string::npos) << parsed.out;
    // The attachment is listed as greeting.exe, the stem of the TPS file, with the byte size of
    // talk.exe.
    EXPECT_NE(parsed.out.find(" greeting.exe " + std::to_string(fs::file_size(out + "/talk.exe"))),
              std::string::npos)
        << parsed.out;
    EXPECT_EQ(parsed.out.find("defect"), std::string::npos) << parsed.out;

    // Checked after both the package and qvdispatch have ended.
    EXPECT_TRUE(fs::is_empty(tmp)) << fs::directory_iterator(tmp)->path();
}

}  // namespace
