/*
 * Tests of the kernel front end and of its instance counter. KernelFixture installs a job-services
 * factory that builds fakes, so Init, loads, renders and SetAnimation run without real work. The
 * fake work's shared state is kept in g_work for tests that hold a step. Other tests use the
 * built-in services, swap in a factory of their own and restore the previous one, or fork
 * processes that take numbers from a shared-memory counter whose name carries the process id. The
 * counter tests check wrapping at 65536, removal with the last user, and that an object not
 * privately owned is left alone.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "kernel/QVRenderKernel.h"
#include "kernel/job/InstanceCounter.h"
#include "kernel/job/tests/JobFakes.h"
#include "kernel/model/TjmWriter.h"
#include "kernel/voice/LipSyncKeys.h"
#include "lipsync/network/EnergyNetwork.h"
#include "kernel/model/tests/TjmTestModels.h"
#include "platform/diag/Diagnostics.h"
#include "platform/io/FileIO.h"
#include "platform/wave/WavFile.h"

using namespace kernel;
using namespace kernel::testing;

namespace {

// Each FakeServices call replaces this, so it points at the shared state of the work made for the
// most recent Init; a test that needs an earlier job's state copies it first.
std::shared_ptr<FakeWork::Shared> g_work;

// Factory used by the fixture: fake work, face and lip-sync, with the three-byte fake scene.
JobServices FakeServices() {
    JobServices s;
    auto w = std::make_unique<FakeWork>();
    g_work = w->s;
    s.work = std::move(w);
    s.face = std::make_unique<FakeFace>();
    s.lipSync = std::make_unique<FakeLipSync>();
    s.sceneData = kFakeScene;
    return s;
}

// Installs the fake factory for each test and puts back whatever factory was set before, so tests
// outside the fixture see the original one.
struct KernelFixture : ::testing::Test {
    JobServicesFactory previous = nullptr;
    void SetUp() override { previous = SetJobServicesFactory(&FakeServices); }
    void TearDown() override { SetJobServicesFactory(previous); }
};

}  // namespace

// Without Init the kernel has no job and each call answers 0, including SetProgressInterface,
// which answers 1 once a job exists.
TEST(KernelWithoutJob, EveryOperationAnswersZero) {
    CQVRenderKernel k;
    // LoadTjm is handed a writable char buffer, here and in the later LoadTjm calls.
    char path[] = "/none.tjm";
    EXPECT_EQ(0, k.LoadTjm(path));
    EXPECT_EQ(0, k.LoadTps("/none.tps"));
    EXPECT_EQ(0, k.LoadWav("/none.wav"));
    EXPECT_EQ(0, k.LoadSource("/none.wav"));
    EXPECT_EQ(0, k.SetAnimation(25, 64, 64, 256, 0));
    EXPECT_EQ(0, k.RenderBmp("/x", 1));
    EXPECT_EQ(0, k.RenderGif("/x.gif", 0));
    EXPECT_EQ(0, k.GetVisualCount());
    EXPECT_EQ(0, k.OptimizeGif("/x.gif"));
    EXPECT_EQ(0, k.SaveTps("/x.tps"));
    EXPECT_EQ(0, k.SaveAmr("/x.amr", 1));
    EXPECT_EQ(0, k.ExportWave("/x.wav", 0, 1));
    EXPECT_EQ(0, k.SetProgressInterface(nullptr));
}

// No fixture: Init uses the built-in services with their own scene data.
TEST(KernelInit, TheBuiltInServicesBringTheDefaultScene) {
    CQVRenderKernel k;
    EXPECT_EQ(1, k.Init(nullptr, nullptr));
    EXPECT_EQ(1, k.SetProgressInterface(nullptr));
}

// The fake services with an empty scene span, so that loading the scene fails.
static JobServices ServicesWithoutScene() {
    JobServices s = FakeServices();
    s.sceneData = {};
    return s;
}

// Init answers 0 and logs the message, yet the job it made stays usable for settings.
TEST(KernelInit, WithoutTheBuiltInSceneInitFailsButKeepsTheJob) {
    const JobServicesFactory previous = SetJobServicesFactory(&ServicesWithoutScene);
    platform::diag::Capture capture;
    CQVRenderKernel k;
    EXPECT_EQ(0, k.Init(nullptr, nullptr));
    SetJobServicesFactory(previous);
    EXPECT_NE(std::string::npos, capture.joined().find("Unable to load scn resource !\n"));
    EXPECT_EQ(1, k.SetProgressInterface(nullptr)) << "the job exists";
    EXPECT_EQ(1, k.SetAnimation(25, 32, 32, 256, 0));
}

TEST_F(KernelFixture, InitMakesThePrivateFolderAndAnswersOne) {
    CQVRenderKernel k;
    platform::diag::Capture capture;
    ASSERT_EQ(1, k.Init(nullptr, nullptr));
    // The captured diagnostics name the private folder, whose name ends in the kernel's instance
    // id.
    EXPECT_NE(std::string::npos, capture.joined().find("/QVR-" + std::to_string(k.InstanceId())));
    EXPECT_EQ(1, k.SetAnimation(25, 256, 256, 256, 0)) << "the first SetAnimation always re-creates the context";
    EXPECT_EQ(1, k.SetAnimation(30, 256, 256, 256, 0));
    // A width of zero cannot become a context, so SetAnimation answers 0.
    EXPECT_EQ(0, k.SetAnimation(30, 0, 10, 256, 1)) << "no context of that size";
}

TEST_F(KernelFixture, PrivateFolderIsMode0700AndRemovedWithTheKernel) {
    std::string folder;
    {
        CQVRenderKernel k;
        platform::diag::Capture capture;
        ASSERT_EQ(1, k.Init(nullptr, nullptr));
        // The folder path is cut from the diagnostic text that ends in " created..\n"; once the
        // kernel leaves the inner scope, stat on that path must fail.
        for (const std::string& t : capture.texts()) {
            const size_t end = t.find(" created..\n");
            if (end != std::string::npos) folder = t.substr(0, end);
        }
        struct stat st {};
        ASSERT_EQ(0, ::stat(folder.c_str(), &st)) << folder;
        // Only the permission bits are compared; the file-type bits are masked off.
        EXPECT_EQ(0700u, st.st_mode & 0777);
    }
    struct stat st {};
    EXPECT_NE(0, ::stat(folder.c_str(), &st));
}

TEST_F(KernelFixture, LoadSourceChoosesByExtension) {
    CQVRenderKernel k;
    ASSERT_EQ(1, k.Init(nullptr, nullptr));
    // A path with no suffix, an unknown suffix, ".tps" followed by another suffix, or a bare
    // trailing dot is refused.
    for (const char* p : {"/tmp/noext", "/tmp/a.mp3", "/tmp/a.tps.bak", "/tmp/a."}) EXPECT_EQ(0, k.LoadSource(p)) << p;
    // A wave path in capitals reaches the wave loader (and the lip-sync keys).
    const std::string wav = ::testing::TempDir() + "/LOUD.WAV";
    // 48000 bytes of 16-bit mono at 8000 Hz make three seconds of silence; the fake lip-sync puts
    // one key each second.
    std::vector<uint8_t> pcm(2 * 8000 * 3, 0);
    ASSERT_TRUE(platform::wave::WriteWavFile(wav, platform::wave::MakePcmFormat(8000, 16, 1), pcm));
    EXPECT_EQ(1, k.LoadSource(wav.c_str()));
    ASSERT_EQ(1, k.SetAnimation(25, 64, 64, 256, 0));
    // Three seconds at 25 frames a second give 75 frames.
    EXPECT_EQ(75, k.GetVisualCount()) << "keys at 0, 1000, 2000, 3000 ms";
    // A capitalised script suffix reaches the script loader, which fails on the missing file.
    EXPECT_EQ(0, k.LoadSource((::testing::TempDir() + "/none.TPS").c_str()));
}

// The first job is held inside its work step so that the second Init finds it running; it must end
// with OnFinish(1), and the new job starts with no visuals.
TEST_F(KernelFixture, ASecondInitCancelsAndFreesTheOldJob) {
    CQVRenderKernel k;
    ASSERT_EQ(1, k.Init(nullptr, nullptr));
    Recorder r;
    k.SetProgressInterface(&r);
    // Copied before the second Init replaces g_work.
    auto work = g_work;
    work->hold = true;
    ASSERT_EQ(1, k.RenderBmp("/out/f", 1));
    ASSERT_TRUE(work->WaitHolding());
    ASSERT_EQ(1, k.Init(nullptr, nullptr));
    EXPECT_EQ((std::vector<int>{1}), r.Finishes());
    EXPECT_EQ(0, k.GetVisualCount());
}

TEST_F(KernelFixture, CodecTwoScriptLoadsThroughTheKernel) {
    // A CELP (codec 2) voice script of half a second of a tone, with keys at 0 and 480 ms.
    CScriptFile s;
    // 8000 bytes hold 4000 samples, half a second at 8000 Hz.
    std::vector<uint8_t> pcm(8000, 0);
    for (size_t i = 0; i < pcm.size() / 2; ++i) {
        const auto v = uint16_t(int16_t(6000 * std::sin(double(i) * 0.3)));
        // Each sample is stored little-endian, low byte first.
        pcm[2 * i] = uint8_t(v), pcm[2 * i + 1] = uint8_t(v >> 8);
    }
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(8000, 16, 1);
    ASSERT_EQ(1, s.EncodeVoice(&f, reinterpret_cast<const char*>(pcm.data()), unsigned(pcm.size()), 4, 0));
    ASSERT_EQ(2, s.m_voice.codec);
    // Two keys: the first at its default time, the second set to 480 ms.
    s.SetKeyCount(2);
    s.m_keys[1].time = 480;
    const std::string path = ::testing::TempDir() + "/celp-voice.tps";
    // The script writer answers 0 on success, unlike the kernel calls.
    ASSERT_EQ(0, s.Write(path.c_str(), 1));

    CQVRenderKernel k;
    ASSERT_EQ(1, k.Init(nullptr, nullptr));
    ASSERT_EQ(1, k.LoadTps(path.c_str()));
    ASSERT_EQ(1, k.SetAnimation(25, 64, 64, 256, 0));
    // The last key at 480 ms, at 25 frames a second, gives 12 frames.
    EXPECT_EQ(12, k.GetVisualCount());
    // The decoded voice is written back (as a codec-1 script) from what was loaded.
    EXPECT_EQ(1, k.SaveTps((::testing::TempDir() + "/celp-again.tps").c_str()));
}

TEST_F(KernelFixture, ModelLoadsThroughTheKernel) {
    CQVRenderKernel k;
    ASSERT_EQ(1, k.Init(nullptr, nullptr));
    const std::string dir = ::testing::TempDir();
    tjm::TjmModel m = tjm::testing::SampleModel();
    // The 11 bytes copy the name together with its terminating zero.
    std::memcpy(m.header.sceneName, "FEMALE.SCN", 11);
    ASSERT_TRUE(tjm::WriteTjmFile(dir + "/face.TJM", m));
    std::string asJpg = dir + "/face.jpg";
    // The ".jpg" path loads because the model is looked up under the same stem with ".TJM", where
    // it was written.
    EXPECT_EQ(1, k.LoadTjm(asJpg.data())) << "the same stem with .TJM";
    std::string missing = dir + "/nobody.tjm";
    EXPECT_EQ(0, k.LoadTjm(missing.data()));
    std::string http = "http://example.com/face.tjm";
    // A URL scheme other than a file path is refused.
    EXPECT_EQ(0, k.LoadTjm(http.data()));
}

// The object name carries the process id so that parallel runs do not share a counter; it is
// unlinked first in case an earlier run left it behind.
TEST(InstanceCounter, CountsAcrossProcessesAndWrapsAt65536) {
    const std::string name = "/qv-kernel-test." + std::to_string(::getpid());
    ::shm_unlink(name.c_str());
    EXPECT_EQ(1, NextInstanceId(name));
    EXPECT_EQ(2, NextInstanceId(name));
    const pid_t child = ::fork();
    // The child leaves through _exit so the test framework's teardown does not run in it; its exit
    // status carries whether it got 3.
    if (child == 0) _exit(NextInstanceId(name) == 3 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The parent continues from the child's number, so the count is shared across processes.
    EXPECT_EQ(4, NextInstanceId(name));
    // Move the counter to 65535 as 65531 more kernels would.
    const int fd = ::shm_open(name.c_str(), O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    // The counter is read as a 32-bit value at the start of the object.
    void* p = ::mmap(nullptr, 4, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    ASSERT_NE(MAP_FAILED, p);
    *static_cast<uint32_t*>(p) = 65535;
    ::munmap(p, 4);
    // Ids are kept to 16 bits, so the number after 65535 is (65535 + 1) & 0xffff = 0.
    EXPECT_EQ(0, NextInstanceId(name)) << "the 65536th";
    EXPECT_EQ(1, NextInstanceId(name));
    ::shm_unlink(name.c_str());
}

// A program of the user that takes kernel numbers and ends when told: as every program does
// (its static objects go), or by SIGTERM (as a desktop session ends it).
class CounterUser {
public:
    // A forked child answers each 'n' on the down pipe with a new id written to the up pipe, and
    // stops on any other byte or at end of file. If a pipe cannot be made, pid_ stays -1, Next
    // answers -1 and End answers false.
    explicit CounterUser(const std::string& name) {
        int down[2], up[2];
        if (::pipe(down) != 0 || ::pipe(up) != 0) return;
        // Flushing before fork keeps buffered output from being written by both processes.
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(down[1]), ::close(up[0]);
            for (char c; ::read(down[0], &c, 1) == 1 && c == 'n';) {
                const int id = NextInstanceId(name);
                if (::write(up[1], &id, sizeof id) != sizeof id) break;
            }
            // std::exit, unlike _exit, runs static destructors, which is the normal ending the
            // counter has to notice.
            std::exit(0);
        }
        ::close(down[0]), ::close(up[1]);
        to_ = down[1], from_ = up[0];
    }
    // Ends the child normally unless a test has already ended it.
    ~CounterUser() { End(0); }
    int Next() {
        int id = -1;
        // Each request costs one byte down and one int back; a failed write or a short read gives
        // -1.
        if (::write(to_, "n", 1) != 1 || ::read(from_, &id, sizeof id) != sizeof id) return -1;
        return id;
    }
    // Ends it (by `signal`, 0: normally); true when it ended so.
    bool End(int signal) {
        // Not started, or already ended.
        if (pid_ <= 0) return false;
        // (told in words: a user started later holds this pipe's ends too)
        if (signal)
            ::kill(pid_, signal);
        else if (::write(to_, "e", 1) != 1)
            return false;
        ::close(to_), ::close(from_);
        int status = 0;
        // Waits for the child so its status can be checked. An ending by signal counts only if
        // that same signal killed the child, and a normal ending only if it exited with 0.
        const bool waited = ::waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        if (signal) return waited && WIFSIGNALED(status) && WTERMSIG(status) == signal;
        return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
};

// Users start and end in the order of the table, and after each step the test checks whether the
// shared object still exists. The counter stays while any user holds it and goes when the last one
// ends, normally or by SIGTERM; a new user then counts from 1 again.
TEST(InstanceCounter, GoesWithTheLastProgramThatUsedIt) {
    const std::string name = "/qv-kernel-users." + std::to_string(::getpid());
    ::shm_unlink(name.c_str());
    // Opens read-only only to test whether the object exists, closing the descriptor at once.
    const auto exists = [&name] {
        const int fd = ::shm_open(name.c_str(), O_RDONLY, 0);
        if (fd >= 0) ::close(fd);
        return fd >= 0;
    };
    enum Action { kTakes, kEnds, kTerminated };
    struct Step {
        char who;
        Action action;
        int id;        // the number it takes
        bool remains;  // the counter is still there afterwards
    };
    const Step steps[] = {
        {'a', kTakes, 1, true},  {'b', kTakes, 2, true},  {'a', kTakes, 3, true},
        {'a', kEnds, 0, true},      // b still runs
        {'b', kEnds, 0, false},     // the last one
        {'c', kTakes, 1, true},     // counts afresh
        {'d', kTakes, 2, true},
        {'c', kTerminated, 0, true},
        {'d', kTerminated, 0, false},
    };
    std::map<char, std::unique_ptr<CounterUser>> users;
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        // operator[] makes an empty slot for a user seen for the first time; a take creates that
        // user's process on demand.
        auto& user = users[s.who];
        if (s.action == kTakes) {
            if (!user) user = std::make_unique<CounterUser>(name);
            EXPECT_EQ(s.id, user->Next());
        } else {
            ASSERT_TRUE(user && user->End(s.action == kTerminated ? SIGTERM : 0));
            // The slot is emptied so that a later step with the same letter would start a new
            // process.
            user.reset();
        }
        EXPECT_EQ(s.remains, exists());
    }
    ::shm_unlink(name.c_str());
}

// A counter of that name that is not the user's own and private (another user planted it,
// world-writable, or it was opened up) is neither used nor waited for, even while whoever
// made it holds it locked: the program counts on its own and the object stays as it was.
TEST(InstanceCounter, AnObjectNotTheUsersOwnIsNeitherUsedNorWaitedFor) {
    // Each case makes the object with a given mode and owner, holds an exclusive flock on it, and
    // lets a child count under that name.
    const struct {
        const char* what;
        mode_t mode;
        uid_t owner;   // who made it (-1: the test's user)
        uid_t victim;  // who counts on it (-1: the test's user)
    } cases[] = {
        {"the user's own, world-writable, locked", 0666, uid_t(-1), uid_t(-1)},
        {"the user's own, readable by others", 0644, uid_t(-1), uid_t(-1)},
        // (made so by root only)
        {"another user's, world-writable, locked, beside an ordinary user", 0666, 0, 65534},
        {"another user's, private, locked", 0600, 65534, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases that change an owner or switch users need root and are skipped otherwise.
        if ((c.owner != uid_t(-1) || c.victim != uid_t(-1)) && ::geteuid() != 0) continue;
        const std::string name = "/qv-kernel-planted." + std::to_string(::getpid());
        ::shm_unlink(name.c_str());
        // O_EXCL makes sure the test created this object itself.
        const int planted = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(planted, 0);
        ASSERT_EQ(0, ::fchmod(planted, c.mode));
        if (c.owner != uid_t(-1)) {
            ASSERT_EQ(0, ::fchown(planted, c.owner, c.owner));
        }
        // The lock is held through the child's run; a child that waited on it would be stopped by
        // the alarm.
        ASSERT_EQ(0, ::flock(planted, LOCK_EX));
        // In a child, which an alarm ends should it wait on the lock.
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(60);
            // Groups, then group, then user are dropped in that order, because after setuid to a
            // non-root user the others can no longer be changed; exit code 2 marks a failed
            // switch.
            if (c.victim != uid_t(-1) && (::setgroups(0, nullptr) != 0 || ::setgid(c.victim) != 0 || ::setuid(c.victim) != 0))
                _exit(2);
            const int a = NextInstanceId(name), b = NextInstanceId(name);
            // Two calls in a row must give consecutive 16-bit numbers, which shows the child
            // counted on its own.
            _exit(b == ((a + 1) & 0xffff) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                    : "ended with status " + std::to_string(WEXITSTATUS(status)));
        struct stat st {};
        ASSERT_EQ(0, ::fstat(planted, &st));
        // A size that is still zero shows the child neither sized nor wrote the object.
        EXPECT_EQ(0, st.st_size) << "the object was used";
        EXPECT_EQ(c.mode, st.st_mode & 0777);
        ::close(planted);
        ::shm_unlink(name.c_str());
    }
}

TEST(InstanceCounter, KernelsTakeConsecutiveIds) {
    CQVRenderKernel a, b;
    // Each constructed kernel takes the next number from the counter.
    EXPECT_EQ((a.InstanceId() + 1) & 0xffff, b.InstanceId());
}

// Real lip-sync over the energy engine, reading the given data folder, with the other services
// fake.
static JobServices ServicesWithDataFolder(const std::string& folder) {
    JobServices s = FakeServices();
    s.lipSync = MakeEngineLipSyncKeys(MakeMurmexEngine(), folder);
    return s;
}

TEST(KernelSourceErrors, ARefusedSourceSaysWhatIsMissingAndWhere) {
    const std::string dir = ::testing::TempDir() + "/source-errors-" + std::to_string(::getpid());
    // One folder per process id; mkdir fails if it already exists.
    ASSERT_EQ(0, ::mkdir(dir.c_str(), 0700));
    const std::string wav = dir + "/voice.wav";
    // One second of silence at 8000 Hz, 16-bit mono.
    std::vector<uint8_t> pcm(2 * 8000, 0);
    ASSERT_TRUE(platform::wave::WriteWavFile(wav, platform::wave::MakePcmFormat(8000, 16, 1), pcm));
    // A data folder with one file only: the first one the engine needs names the gap.
    const std::string partial = dir + "/OsculaData";
    ASSERT_EQ(0, ::mkdir(partial.c_str(), 0700));
    // The expected message names a different data file, so this single file does not satisfy the
    // engine's first read.
    ASSERT_TRUE(platform::io::WriteFileAtomically(partial + "/DtC6dal.dat", std::vector<uint8_t>{'x'}));
    struct Case {
        const char* what;
        std::string folder, source, says;
    };
    // A whole data folder, and a wave too short for an analysis.
    const std::string whole = dir + "/whole";
    ASSERT_TRUE(lipsync::WriteEnergyDataFolder(whole, 8, nullptr));
    const std::string shortWav = dir + "/short.wav";
    // 800 bytes are 400 samples, 50 ms at 8000 Hz, as the expected message states.
    ASSERT_TRUE(platform::wave::WriteWavFile(shortWav, platform::wave::MakePcmFormat(8000, 16, 1),
                                             std::vector<uint8_t>(2 * 400, 0)));
    // Each case gives the data folder, the source to load, and a piece of text the source error
    // must contain.
    const std::vector<Case> cases = {
        {"a wave too short", whole, shortWav, shortWav + ": Murmex library could not load the sound file. It is 50 ms long"},
        {"no data folder", dir + "/nowhere/OsculaData", wav,
         "lip-sync data folder not found: looked for " + dir + "/nowhere/OsculaData"},
        {"a data file missing", partial, wav, "lip-sync data folder " + partial + ": cannot read " + partial + "/DtC6dl.dat"},
        {"no such wave", partial, dir + "/none.wav", dir + "/none.wav"},
        {"unknown kind", partial, dir + "/voice.mp3", dir + "/voice.mp3: not a .tps, .vox or .wav file"},
        {"no such script", partial, dir + "/none.tps", dir + "/none.tps: cannot be opened"},
    };
    for (const Case& c : cases) {
        // A factory is a plain function pointer, so the lambda cannot capture; it reads the case's
        // folder through this static instead.
        static std::string folder;
        folder = c.folder;
        JobServicesFactory previous = SetJobServicesFactory([] { return ServicesWithDataFolder(folder); });
        {
            // The kernel lives in its own scope so that it is destroyed before the factory is
            // restored.
            CQVRenderKernel k;
            ASSERT_EQ(1, k.Init(nullptr, nullptr));
            // A fresh kernel reports an empty source error.
            EXPECT_STREQ("", k.GetSourceError());
            EXPECT_EQ(0, k.LoadSource(c.source.c_str())) << c.what;
            EXPECT_NE(std::string::npos, std::string(k.GetSourceError()).find(c.says)) << c.what << ": " << k.GetSourceError();
        }
        SetJobServicesFactory(previous);
    }
    std::remove((partial + "/DtC6dal.dat").c_str());
    std::remove(wav.c_str());
    std::remove(shortWav.c_str());
    std::filesystem::remove_all(whole);
    ::rmdir(partial.c_str());
    ::rmdir(dir.c_str());
}
