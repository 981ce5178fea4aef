// qvrender: renders a face model speaking a script or a recorded voice to numbered BMP
// frames and a WAV file, the way the export control drives the kernel: the wave first,
// then the frames started from its OnFinish, with progress on the console.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "common/ProgressInterface.h"
#include "kernel/QVRenderKernel.h"
#include "platform/io/DataRootOption.h"
#include "platform/fs/VolumeSpace.h"
#include "platform/io/Paths.h"

namespace {

volatile std::sig_atomic_t g_interrupted = 0;
void OnInterrupt(int) { g_interrupted = 1; }

int Usage() {
    std::fprintf(stderr,
                 "usage: qvrender --model M.tjm --source S.tps|S.wav|S.vox --out DIR [--fps N] [--size W,H]\n"
                 "                [--seed N] [--gif] [--amr]\n"
                 "writes DIR/f0000.bmp ... and DIR/voice.wav (and DIR/anim.gif, DIR/voice.amr at 4.75 kbit/s)\n");
    return 2;
}

const char* StageName(int code) {
    switch (code) {
        case 1: return "spoken wave";
        case 2: return "speaking";
        case 3: return "frames";
        case 4: return "wave";
        case 6: return "gif";
        case 7: return "amr";
        default: return "working";
    }
}

// What the kernel's error codes mean.
const char* ErrorText(int code) {
    switch (code) {
        case 3: return "out of memory";
        case 4: return "a frame cannot be written";
        case 5: return "the wave file cannot be created";
        case 7: return "the wave data cannot be written";
        case 8: return "no frame can be made from the source";
        default: return "the job failed";
    }
}

// The output folder belongs to one job at a time: frames of two renderings never mix.
// The lock is the folder's own (an flock on it), so it leaves nothing behind and goes
// with the process.
class FolderLock {
public:
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    // False when another process holds the folder; a folder that cannot be opened is not
    // held (the writes report it).
    bool Take(const std::string& folder) {
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return true;
        int rc;
        do rc = ::flock(fd_, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        return rc == 0 || errno != EWOULDBLOCK;
    }

private:
    int fd_ = -1;
};

class ConsoleProgress final : public CProgressInterface {
public:
    ConsoleProgress(CQVRenderKernel& kernel, std::string frames) : kernel_(kernel), frames_(std::move(frames)) {}

    int OnProgress(int percent) override {
        if (tty_) {
            const int bar = percent * 40 / 100;
            std::fprintf(stderr, "\r%-8s [%.*s%*s] %3d%%", stage_, bar, "########################################",
                         40 - bar, "", percent);
        } else if (percent / 10 != lastTenth_) {
            lastTenth_ = percent / 10;
            std::fprintf(stderr, "%s %d%%\n", stage_, percent);
        }
        return g_interrupted ? 0 : 1;
    }
    int OnStatus(int code) override {
        stage_ = StageName(code);
        lastTenth_ = -1;
        if (tty_) std::fputc('\n', stderr);
        std::fprintf(stderr, "%s\n", stage_);
        return 1;
    }
    void OnError(int code) override {
        // The job's own reason names the file and what went wrong (a full disk); the code's
        // meaning is all that is left without one.
        const std::string why = kernel_.GetJobError();
        if (!why.empty()) std::fprintf(stderr, "\nqvrender: %s: %s\n", stage_, why.c_str());
        else std::fprintf(stderr, "\nqvrender: %s: %s (kernel error %d)\n", stage_, ErrorText(code), code);
        failed_ = true;
        told_ = true;
    }
    void OnFinish(int result) override {
        // The wave is done: the frames follow from here, on the kernel's worker thread.
        if (result == 0 && !wave_done_) {
            wave_done_ = true;
            if (RoomForFrames() && kernel_.RenderBmp(frames_.c_str(), 1)) return;
            result = 1;
        }
        std::lock_guard lock(mutex_);
        finished_ = true, result_ = result;
        done_.notify_all();
    }
    int Wait() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return finished_; });
        if (tty_) std::fputc('\n', stderr);
        return result_ == 0 && wave_done_ && !failed_ ? 0 : 1;
    }

    void SetFrameSize(int width, int height) { width_ = width, height_ = height; }
    // Whether a failure's reason has been printed.
    bool Told() const { return told_; }
    void SetTold() { told_ = true; }

private:
    // The frames must fit on their volume: a job that cannot is refused before the first
    // frame (the kernel refuses it too, but only this tells the user why).
    bool RoomForFrames() {
        const int64_t count = int64_t(kernel_.GetVisualCount()) + 4;  // with the closing frames
        const int64_t bytes = count * (54 + (int64_t(width_) * 3 + 3) / 4 * 4 * height_);
        const platform::fs::VolumeInfo volume = platform::fs::QueryVolume(frames_);
        if (!volume.ok || bytes <= volume.freeBytes) return true;
        std::fprintf(stderr, "%sqvrender: %s: %lld frames need %lld MiB, %lld MiB free on %s\n", tty_ ? "\n" : "",
                     frames_.c_str(), static_cast<long long>(count), static_cast<long long>(bytes >> 20),
                     static_cast<long long>(volume.freeBytes >> 20), volume.mountPoint.c_str());
        told_ = true;
        return false;
    }

    CQVRenderKernel& kernel_;
    int width_ = 0, height_ = 0;
    std::string frames_;
    const char* stage_ = "";
    bool tty_ = isatty(2) != 0;
    int lastTenth_ = -1;
    std::atomic<bool> failed_{false}, wave_done_{false}, told_{false};
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    int result_ = 1;
};

bool ParseSize(const char* text, int& w, int& h) {
    char sep = 0, rest = 0;
    return std::sscanf(text, "%d%c%d%c", &w, &sep, &h, &rest) == 3 && (sep == ',' || sep == 'x') && w > 0 &&
           h > 0 && w <= 4096 && h <= 4096;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "qvrender: %s\n", e.c_str()), 2;
    std::string model, source, out;
    int fps = 25, width = 320, height = 240;
    long long seed = -1;
    bool gif = false, amr = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--model" && v) model = v, ++i;
        else if (a == "--source" && v) source = v, ++i;
        else if (a == "--out" && v) out = v, ++i;
        else if (a == "--fps" && v) fps = std::atoi(v), ++i;
        else if (a == "--size" && v) {
            if (!ParseSize(v, width, height)) return Usage();
            ++i;
        } else if (a == "--seed" && v) seed = std::atoll(v), ++i;
        else if (a == "--gif") gif = true;
        else if (a == "--amr") amr = true;
        else return Usage();
    }
    if (model.empty() || source.empty() || out.empty() || fps < 1 || fps > 100) return Usage();

    // The output folder is made (with its parents) when missing.
    std::error_code madeError;
    std::filesystem::create_directories(out, madeError);
    if (!std::filesystem::is_directory(out))
        return std::fprintf(stderr, "qvrender: cannot make the output folder %s: %s\n", out.c_str(),
                            madeError ? madeError.message().c_str() : "a file of that name is in the way"),
               1;

    FolderLock lock;
    if (!lock.Take(out))
        return std::fprintf(stderr, "qvrender: %s: another qvrender job is writing into this folder\n", out.c_str()), 1;
    std::signal(SIGINT, OnInterrupt);
    const std::string frames = out + "/f.bmp", wave = out + "/voice.wav";
    CQVRenderKernel kernel;
    ConsoleProgress progress(kernel, frames);
    if (!kernel.Init(nullptr, nullptr)) return std::fprintf(stderr, "qvrender: kernel not started\n"), 1;
    kernel.SetProgressInterface(&progress);
    if (seed >= 0) kernel.SetRandomSeed(unsigned(seed));
    std::vector<char> modelPath(model.begin(), model.end());
    modelPath.push_back(0);
    if (!kernel.LoadTjm(modelPath.data())) {
        const std::string why = kernel.GetModelError();
        std::fprintf(stderr, "qvrender: cannot load model %s\n", why.empty() ? model.c_str() : why.c_str());
        return 1;
    }
    if (!kernel.LoadSource(source.c_str())) {
        const std::string why = kernel.GetSourceError();
        std::fprintf(stderr, "qvrender: cannot load source %s\n",
                     platform::io::AboutFile(source, why.empty() ? "unreadable" : why).c_str());
        return 1;
    }
    if (!kernel.SetAnimation(fps, width, height, 256, 1))
        return std::fprintf(stderr, "qvrender: cannot set %d fps at %dx%d\n", fps, width, height), 1;
    progress.SetFrameSize(width, height);
    if (kernel.GetVisualCount() <= 0)
        return std::fprintf(stderr, "qvrender: %s: the source gives no mouth keys, so there is nothing to animate\n",
                            source.c_str()),
               1;
    if (!kernel.ExportWave(wave.c_str(), 0, 1)) return std::fprintf(stderr, "qvrender: cannot start the wave\n"), 1;
    int status = progress.Wait();
    // The job's own reason when it has one, else the output that failed.
    const auto failed = [&](const std::string& what) {
        const std::string why = kernel.GetJobError();
        std::fprintf(stderr, "qvrender: %s\n", why.empty() ? ("cannot write " + what).c_str() : why.c_str());
        progress.SetTold();
        return 1;
    };
    if (!status && !g_interrupted && gif && !kernel.RenderGif((out + "/anim.gif").c_str(), 0)) status = failed(out + "/anim.gif");
    if (!status && !g_interrupted && amr && !kernel.SaveAmr((out + "/voice.amr").c_str(), 0)) status = failed(out + "/voice.amr");
    kernel.SetProgressInterface(nullptr);
    if (g_interrupted) return std::fprintf(stderr, "qvrender: cancelled\n"), 130;
    if (status && !progress.Told()) std::fprintf(stderr, "qvrender: failed\n");
    if (status) return 1;
    std::printf("qvrender: wrote %s/f0000.bmp... and %s%s\n", out.c_str(), wave.c_str(), gif ? " and anim.gif" : "");
    if (amr) std::printf("qvrender: wrote %s/voice.amr\n", out.c_str());
    return 0;
}
