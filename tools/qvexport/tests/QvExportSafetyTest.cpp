// What qvexport never does to a user's files, whatever the verb: write a movie over one of
// its inputs (also through a link), delete the sources before the movie is in place, leave
// work files behind when interrupted, or let two exports write one output at once.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/media/BmpImage.h"
#include "platform/media/tests/MediaTestSupport.h"
#include "platform/wave/WavFile.h"
#include "tools/qvexport/tests/OpenHold.h"

namespace {

constexpr int kCount = 4;

std::string slurp(const std::string& path) {
    std::vector<uint8_t> b;
    platform::io::ReadFileBytes(path, b);
    return std::string(b.begin(), b.end());
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The names in a folder and in its folder "tmp" (the exports' temporary folder), with
// their sizes.
std::set<std::string> listing(const std::string& folder, const std::string& prefix = {}) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n == "." || n == "..") continue;
            struct stat st {};
            ::lstat((folder + "/" + n).c_str(), &st);
            names.insert(prefix + n + " " + std::to_string(S_ISREG(st.st_mode) ? st.st_size : -1));
            if (prefix.empty() && n == "tmp") names.merge(listing(folder + "/tmp", "tmp/"));
        }
        ::closedir(d);
    }
    return names;
}

// True when a name in the folder or one level below starts with `prefix`.
bool holdsName(const std::string& folder, const std::string& prefix, int depth = 2) {
    bool found = false;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n == "." || n == "..") continue;
            if (n.rfind(prefix, 0) == 0) found = true;
            else if (depth > 1 && e->d_type == DT_DIR && holdsName(folder + "/" + n, prefix, depth - 1)) found = true;
        }
        ::closedir(d);
    }
    return found;
}

// Frames f0000.bmp .. and a voice in a private folder, and the device file for `device`.
struct Sources {
    platform::io::PrivateTempDir dir;
    std::vector<uint8_t> frameBytes = platform::media::EncodeBmp24(mediatest::Pattern(16, 12, 1));
    Sources() {
        EXPECT_TRUE(dir.Create("qv-qvexport-safe-"));
        for (int i = 0; i < kCount; ++i) EXPECT_TRUE(platform::io::WriteFileAtomically(frame(i), frameBytes));
        std::vector<uint8_t> pcm(8000 * 2 * kCount / 10, 0x10);
        EXPECT_TRUE(platform::wave::WriteWavFile(wav(), platform::wave::MakePcmFormat(8000, 16, 1), pcm));
        const std::string ini = "[D]\nImageWidth=16\nImageHeight=12\n";
        EXPECT_TRUE(platform::io::WriteFileAtomically(dir.file("dev.ini"),
                                                      {reinterpret_cast<const uint8_t*>(ini.data()), ini.size()}));
        EXPECT_EQ(::mkdir(dir.file("home").c_str(), 0700), 0);
        EXPECT_EQ(::mkdir(dir.file("tmp").c_str(), 0700), 0);
    }
    std::string frame(int i) const { return dir.file("f000" + std::to_string(i) + ".bmp"); }
    std::string wav() const { return dir.file("voice.wav"); }
    // The command line; `output` as given (a bare name runs in the folder).
    std::string command(const std::string& verb, const std::string& output, const std::string& extra = {}) const {
        std::string args = verb;
        if (verb == "device") args += " --ini " + mediatest::Quote(dir.file("dev.ini")) + " --section D";
        return "cd " + mediatest::Quote(dir.path()) + " && exec env QV_REGISTRY_DIR=" + mediatest::Quote(dir.file("home")) +
               " XDG_DATA_HOME=" + mediatest::Quote(dir.file("home")) + " XDG_RUNTIME_DIR= XDG_STATE_HOME=" +
               mediatest::Quote(dir.file("home")) + " TMPDIR=" + mediatest::Quote(dir.file("tmp")) + " " +
               mediatest::Quote(QVEXPORT_PATH) + " " + args + " " + extra +
               " --frames " + mediatest::Quote(dir.file("f")) + " --wav " + mediatest::Quote(wav()) +
               " --fps 10 --count " + std::to_string(kCount) + " " + mediatest::Quote(output) + " 2>" +
               mediatest::Quote(dir.file("home/stderr.txt"));
    }
    int run(const std::string& verb, const std::string& output, const std::string& extra, std::string* err) const {
        const int raw = std::system(command(verb, output, extra).c_str());
        *err = slurp(dir.file("home/stderr.txt"));
        ::unlink(dir.file("home/stderr.txt").c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    // Starts an export held at its open of frame 2 until feed(); -1 (with the reason in `why`)
    // when it cannot be held.
    pid_t startHeld(const std::string& verb, const std::string& output, const std::string& extra, std::string* why) {
        return hold.Start(command(verb, output, extra), frame(2), why);
    }
    void feed() { hold.Release(); }
    // Waits until an export's private folder shows (in the folder, or in the temporary
    // folder for a device export).
    bool waitForWorkFolder() const {
        for (int i = 0; i < 3000; ++i) {
            if (holdsName(dir.path(), "_AVI_WORK_", 3)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    qvexporttest::OpenHold hold;
};

int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

const char* const kVerbs[] = {"avi", "wmv", "mov", "rm", "device"};

std::string extOf(const std::string& verb) { return verb == "device" ? "mov" : verb; }

}  // namespace

TEST(QvExportSafety, AnOutputThatIsAnInputIsRefusedAlsoThroughALink) {
    for (const char* verb : kVerbs) {
        Sources s;
        ASSERT_EQ(::symlink(s.wav().c_str(), s.dir.file("wav-link").c_str()), 0);
        ASSERT_EQ(::symlink(s.frame(1).c_str(), s.dir.file("frame-link").c_str()), 0);
        const std::string targets[] = {s.wav(), s.frame(3), s.dir.file("wav-link"), s.dir.file("frame-link")};
        for (const auto& target : targets) {
            SCOPED_TRACE(std::string(verb) + " over " + target);
            const std::string wavBefore = slurp(s.wav());
            std::string err;
            EXPECT_EQ(s.run(verb, target, "", &err), 1);
            EXPECT_NE(err.find("the output '" + target + "' is "), std::string::npos) << err;
            EXPECT_EQ(slurp(s.wav()), wavBefore);
            for (int i = 0; i < kCount; ++i) EXPECT_EQ(slurp(s.frame(i)), std::string(s.frameBytes.begin(), s.frameBytes.end()));
        }
    }
}

// The sources go only once the movie is in place: a failing encode keeps them, and the
// choice holds for a bare output name as for a path. Without the option they always stay.
TEST(QvExportSafety, SourcesAreDeletedOnlyAfterTheMovieIsInPlace) {
    struct Case {
        const char* verb;
        const char* output;
        const char* extra;
        int status;
        bool sourcesGone;
    };
    const Case cases[] = {
        {"wmv", "out.wmv", "--profile 7 --delete-sources", 1, false},  // fails after the AVI pass
        {"rm", "out.rm", "--audience 12 --delete-sources", 1, false},
        {"avi", "out.avi", "--delete-sources", 0, true},
        {"wmv", "out.wmv", "--delete-sources", 0, true},
        {"rm", "out.rm", "--delete-sources", 0, true},
        {"avi", "./out.avi", "--delete-sources", 0, true},
        {"wmv", "out.wmv", "", 0, false},
        {"mov", "out.mov", "", 0, false},
        {"rm", "out.rm", "", 0, false},
        {"rmsink", "out.rm", "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.verb) + " " + c.extra + " " + c.output);
        Sources s;
        std::string err;
        EXPECT_EQ(s.run(c.verb, c.output, c.extra, &err), c.status) << err;
        EXPECT_EQ(exists(s.dir.file(std::string(c.output).substr(std::string(c.output).find_last_of('/') + 1))),
                  c.status == 0);
        for (int i = 0; i < kCount; ++i) EXPECT_EQ(exists(s.frame(i)), !c.sourcesGone) << i;
        EXPECT_EQ(exists(s.wav()), !c.sourcesGone);
    }
}

// Ctrl-C in the middle of an export: the folder holds what it held before, the old output
// included; a kill -9 leaves the private folder, which the next export sweeps.
TEST(QvExportSafety, AnInterruptedExportLeavesTheFolderAsItWas) {
    for (const char* verb : kVerbs) {
        SCOPED_TRACE(verb);
        Sources s;
        const std::string output = s.dir.file("out." + extOf(verb));
        ASSERT_TRUE(platform::io::WriteFileAtomically(output, {reinterpret_cast<const uint8_t*>("old"), 3}));
        const auto before = listing(s.dir.path());
        const bool deletes = verb != std::string("mov") && verb != std::string("device");
        std::string why;
        const pid_t pid = s.startHeld(verb, output, deletes ? "--delete-sources" : "", &why);
        if (pid < 0 && s.hold.Refused()) GTEST_SKIP() << why;
        ASSERT_GT(pid, 0) << why;
        ASSERT_TRUE(s.waitForWorkFolder());
        ::kill(pid, SIGINT);
        s.feed();
        EXPECT_EQ(waitFor(pid), 128 + SIGINT);
        EXPECT_EQ(listing(s.dir.path()), before);
        EXPECT_EQ(slurp(output), "old");

        // Killed outright: its folder stays until the next export into the folder.
        const pid_t killed = s.startHeld(verb, output, "", &why);
        ASSERT_GT(killed, 0) << why;
        ::kill(killed, SIGKILL);
        waitFor(killed);
        s.feed();
        EXPECT_NE(listing(s.dir.path()), before);
        std::string err;
        EXPECT_EQ(s.run(verb, output, "", &err), 0) << err;
        auto after = listing(s.dir.path());
        auto expected = before;
        for (auto* names : {&after, &expected})
            for (auto it = names->begin(); it != names->end();) it = it->rfind("out.", 0) == 0 ? names->erase(it) : std::next(it);
        EXPECT_EQ(after, expected);
        EXPECT_NE(slurp(output), "old");
    }
}

// While one export makes a movie, a second one into the same output (also named through a
// link) is refused with the reason; the first goes on alone and its lock goes with it.
TEST(QvExportSafety, TwoExportsIntoOneOutputNeverMix) {
    for (const char* verb : kVerbs) {
        SCOPED_TRACE(verb);
        Sources s;
        const std::string output = s.dir.file("out." + extOf(verb));
        std::string why;
        const pid_t first = s.startHeld(verb, output, "", &why);
        if (first < 0 && s.hold.Refused()) GTEST_SKIP() << why;
        ASSERT_GT(first, 0) << why;
        ASSERT_TRUE(s.waitForWorkFolder());
        // Through a link to the same folder the output is still the same.
        ASSERT_EQ(::symlink(s.dir.path().c_str(), s.dir.file("again").c_str()), 0);
        std::string err;
        EXPECT_EQ(s.run(verb, s.dir.file("again/out." + extOf(verb)), "", &err), 1);
        EXPECT_NE(err.find("another export is writing"), std::string::npos) << err;
        EXPECT_FALSE(exists(output));
        s.feed();
        EXPECT_EQ(waitFor(first), 0);
        EXPECT_TRUE(exists(output));
        EXPECT_FALSE(holdsName(s.dir.file("home"), "export-output-", 4)) << "the export's lock went with it";
    }
}

// An export's lock goes with it: one lock file named after every output ever exported would
// pile up without end.
TEST(QvExportSafety, ExportsLeaveNoLockFilesBehind) {
    for (const char* verb : kVerbs) {
        SCOPED_TRACE(verb);
        Sources s;
        std::string err;
        EXPECT_EQ(s.run(verb, s.dir.file("out." + extOf(verb)), "", &err), 0) << err;
        EXPECT_FALSE(holdsName(s.dir.file("home"), "export-output-", 4));
    }
}

// An uncompressed AVI needs the room of its frames and sound once: on a card (a small tmpfs
// in a user and mount namespace of the export's own) with half as much again it is made; on
// one with half as much it is refused before anything is written, with the room it needs.
TEST(QvExportSafety, TheRoomAskedForIsTheRoomTheMovieTakes) {
    if (std::system("unshare -rm true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespace for a small card";
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-qvexport-room-"));
    constexpr int kFrames = 40;
    for (int i = 0; i < kFrames; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%04d.bmp", i);
        ASSERT_TRUE(platform::io::WriteFileAtomically(dir.file(name),
                                                      platform::media::EncodeBmp24(mediatest::Pattern(64, 48, i))));
    }
    ASSERT_TRUE(platform::wave::WriteWavFile(dir.file("voice.wav"), platform::wave::MakePcmFormat(8000, 16, 1),
                                             std::vector<uint8_t>(8000 * 2 * kFrames / 10, 0x10)));
    const int64_t movie = int64_t(kFrames) * (64 * 3 * 48 + 40) + 8000 * 2 * kFrames / 10;
    const struct {
        const char* name;
        int64_t cardKiB;
        int status;
        const char* said;
    } cases[] = {
        {"half as much again", movie * 3 / 2 / 1024, 0, ""},
        {"half", movie / 2 / 1024, 1, "not enough free space for"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string card = dir.file(std::string("card-") + std::to_string(c.status));
        ASSERT_EQ(::mkdir(card.c_str(), 0700), 0);
        const std::string out = card + "/out.avi", err = dir.file("err");
        const std::string command = mediatest::Quote(QVEXPORT_PATH) + " avi --frames " + mediatest::Quote(dir.file("f")) +
                                    " --wav " + mediatest::Quote(dir.file("voice.wav")) + " --fps 10 --count " +
                                    std::to_string(kFrames) + " " + mediatest::Quote(out) + " 2>" + mediatest::Quote(err);
        const std::string inside = "mount -t tmpfs -o size=" + std::to_string(c.cardKiB) + "k card " +
                                   mediatest::Quote(card) + " && " + command + "; echo $? > " +
                                   mediatest::Quote(dir.file("status")) + "; ls -A " + mediatest::Quote(card) + " > " +
                                   mediatest::Quote(dir.file("left"));
        ASSERT_EQ(std::system(("unshare -rm sh -c " + mediatest::Quote(inside)).c_str()), 0);
        EXPECT_EQ(slurp(dir.file("status")), std::to_string(c.status) + "\n") << slurp(err);
        EXPECT_NE(slurp(err).find(c.said), std::string::npos) << slurp(err);
        EXPECT_EQ(slurp(dir.file("left")), c.status == 0 ? "out.avi\n" : "") << "nothing else is left on the card";
    }
}

// Movies get the mode a new file of the user gets.
TEST(QvExportSafety, NewMoviesFollowTheUmask) {
    const mode_t old = ::umask(027);
    for (const char* verb : kVerbs) {
        Sources s;
        const std::string output = s.dir.file("out." + extOf(verb));
        std::string err;
        EXPECT_EQ(s.run(verb, output, "", &err), 0) << err;
        struct stat st {};
        ASSERT_EQ(::stat(output.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u) << verb;
    }
    ::umask(old);
}
