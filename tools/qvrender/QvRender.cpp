// qvrender: renders a face model speaking a script or a recorded voice to numbered BMP
// frames and a WAV file, the way the export control drives the kernel: the wave first,
// then the frames started from its OnFinish, with progress on the console.
//
// A render is made in a staging folder beside the output folder and takes the output
// folder's place only once whole: a render that fails, is refused or is cancelled leaves
// the earlier render as it was, and a new one never mixes with an old one. Since the whole
// folder is replaced, only an empty folder or one that holds nothing but an earlier
// render's files is taken as the output.
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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
#include <string_view>
#include <thread>
#include <vector>

#include "common/DigitHelper.h"
#include "common/ProgressInterface.h"
#include "kernel/QVRenderKernel.h"
#include "platform/io/DataRootOption.h"
#include "platform/io/FolderReplace.h"
#include "platform/io/Paths.h"
#include "platform/io/TempDir.h"

namespace {

volatile std::sig_atomic_t g_interrupted = 0;
int g_interruptPipe[2] = {-1, -1};
void OnInterrupt(int) {
    g_interrupted = 1;
    const char byte = 1;
    if (::write(g_interruptPipe[1], &byte, 1) < 0) {
    }
}

// Ctrl-C and SIGTERM cancel the job: the render and the steps around it look at the flag.
// A step that does not (a model, a picture or a voice being read) is not waited for past a
// second and a half: the program ends there with the output folder as it was (nothing of it
// is touched before the render takes its place) and its staging folder left to the next
// job's sweep. Only the step that puts the render in place is waited for; once it is done
// the program ends as it would have.
class InterruptWatch {
public:
    explicit InterruptWatch(std::string out) : out_(std::move(out)) {}
    bool Start() {
        if (::pipe2(g_interruptPipe, O_CLOEXEC) != 0) return false;
        std::thread([this] { Watch(); }).detach();
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;  // what the program waits on goes on; the flag stops it
        for (int signal : {SIGINT, SIGTERM}) ::sigaction(signal, &action, nullptr);
        return true;
    }
    // Held while the render takes the output folder's place.
    std::mutex& Placing() { return placing_; }
    void SetPlaced() { placed_ = true; }
    // The cancel has been told: a watch that ends the program says nothing more.
    void SetTold() { told_ = true; }

private:
    void Watch() {
        char byte = 0;
        while (::read(g_interruptPipe[0], &byte, 1) < 0 && errno == EINTR) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        std::lock_guard lock(placing_);
        if (placed_) return;
        const std::string text = "\nqvrender: cancelled; " + out_ + " is as it was\n";
        if (!told_ && ::write(2, text.data(), text.size()) < 0) {
        }
        ::_exit(130);
    }
    std::string out_;
    std::mutex placing_;
    bool placed_ = false;
    std::atomic<bool> told_{false};
};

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
    // `made` is the staging folder, told to the user as `shown`.
    ConsoleProgress(CQVRenderKernel& kernel, std::string frames, std::string made, std::string shown)
        : kernel_(kernel), frames_(std::move(frames)), made_(std::move(made)), shown_(std::move(shown)) {}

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
        const std::string why = platform::io::ReplacePathInText(kernel_.GetJobError(), made_, shown_);
        if (!why.empty()) std::fprintf(stderr, "\nqvrender: %s: %s\n", stage_, why.c_str());
        else std::fprintf(stderr, "\nqvrender: %s: %s (kernel error %d)\n", stage_, ErrorText(code), code);
        failed_ = true;
        told_ = true;
    }
    void OnFinish(int result) override {
        // The wave is done: the frames follow from here, on the kernel's worker thread.
        if (result == 0 && !wave_done_) {
            wave_done_ = true;
            if (kernel_.RenderBmp(frames_.c_str(), 1)) return;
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

    // Whether a failure's reason has been printed.
    bool Told() const { return told_; }
    void SetTold() { told_ = true; }

private:
    CQVRenderKernel& kernel_;
    std::string frames_, made_, shown_;
    const char* stage_ = "";
    bool tty_ = isatty(2) != 0;
    int lastTenth_ = -1;
    std::atomic<bool> failed_{false}, wave_done_{false}, told_{false};
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    int result_ = 1;
};

// The staging folders' names beside the output: owned by their process, swept once it is gone.
constexpr const char* kStagingPrefix = ".qvrender-";

// The folder that holds `folder` ("." for a bare name).
std::string ParentOf(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
}

// The files a render writes: numbered frames, the voice, the GIF and the AMR voice.
bool IsRenderFile(std::string_view name) {
    if (name == "voice.wav" || name == "anim.gif" || name == "voice.amr") return true;
    return name.size() == 9 && name[0] == 'f' && name.substr(5) == ".bmp" &&
           std::all_of(name.begin() + 1, name.begin() + 5, [](char c) { return c >= '0' && c <= '9'; });
}

// Frames f0000.bmp, f0001.bmp ... in `folder`: how many there are from the first.
int CountFrames(const std::string& folder) {
    int n = 0;
    while (::access(FrameFileName(folder + "/f.bmp", n).c_str(), F_OK) == 0) ++n;
    return n;
}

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
    if (const std::string why = platform::io::WhyNameDoesNotFit(out); !why.empty())
        return std::fprintf(stderr, "qvrender: cannot make the output folder %s\n", why.c_str()), 1;
    // Folders made here for the output go again, while empty, when the job ends without a
    // render in place (refused, failed or cancelled): the disk is left as it was.
    struct MadeFolders {
        std::vector<std::string> made;  // the deepest first
        ~MadeFolders() {
            for (const std::string& folder : made)
                if (::rmdir(folder.c_str()) != 0) break;
        }
    } madeFolders;
    for (std::filesystem::path p = std::filesystem::path(out).lexically_normal(); !p.empty() && p != p.root_path();
         p = p.parent_path()) {
        if (!p.has_filename()) continue;  // (a trailing slash)
        std::error_code ec;
        if (std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found) break;
        madeFolders.made.push_back(p.string());
    }
    std::error_code madeError, kindError;
    std::filesystem::create_directories(out, madeError);
    if (!std::filesystem::is_directory(out, kindError))
        return std::fprintf(stderr, "qvrender: cannot make the output folder %s: %s\n", out.c_str(),
                            madeError ? madeError.message().c_str() : "a file of that name is in the way"),
               1;
    // Messages name the folder as given; the work goes on the folder itself (a link to the
    // output folder stays a link: the render replaces the folder it leads to), beside it in
    // the folder that holds it (also for "." and "..").
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    const std::string shown = out;
    const std::string last = out.substr(out.find_last_of('/') + 1);
    if (std::error_code ec; std::filesystem::is_symlink(out, ec) || last == "." || last == "..") {
        const std::filesystem::path real = std::filesystem::canonical(out, ec);
        if (!ec) out = real.string();
    }

    FolderLock lock;
    if (!lock.Take(out))
        return std::fprintf(stderr, "qvrender: %s: another qvrender job is writing into this folder\n", shown.c_str()), 1;
    // The render replaces the whole folder: one that holds anything but an earlier render
    // (or holds the model or the source) is refused before anything is rendered.
    // (The files found are those of the earlier render: only they go once the render is in place.)
    std::vector<platform::io::CheckedFile> earlier;
    const auto unfit = [&] {
        return platform::io::WhyFolderCannotBeReplaced(out, shown, IsRenderFile, {model, source}, &earlier);
    };
    if (const std::string why = unfit(); !why.empty())
        return std::fprintf(stderr, "qvrender: %s; a render replaces its whole output folder, so it goes only into a "
                                    "new or empty folder or one that holds an earlier render\n", why.c_str()),
               1;
    // (Never destroyed: its thread may still watch while the program ends.)
    static InterruptWatch& interrupts = *new InterruptWatch(out);
    if (!interrupts.Start()) return std::fprintf(stderr, "qvrender: cannot watch for Ctrl-C: %s\n", std::strerror(errno)), 1;
    const auto cancelled = [&] {
        std::fprintf(stderr, "qvrender: cancelled; %s is as it was\n", shown.c_str());
        interrupts.SetTold();
        return 130;
    };
    // The staging folder: the render in "render" inside it, with the output folder's mode;
    // staging folders of jobs that were killed go first.
    const std::string parent = ParentOf(out);
    platform::io::SweepDeadTempDirs(parent, kStagingPrefix);
    platform::io::PrivateTempDir staging;
    if (std::string why; !staging.CreateOwned(kStagingPrefix, parent, &why))
        return std::fprintf(stderr, "qvrender: cannot make a staging folder beside %s: %s\n", shown.c_str(), why.c_str()),
               1;
    const std::string made = staging.file("render");
    // What is said of the staging folder names the output folder.
    const auto told = [&](const std::string& text) { return platform::io::ReplacePathInText(text, made, shown); };
    struct stat outStat {};
    if (::stat(out.c_str(), &outStat) != 0 || ::mkdir(made.c_str(), outStat.st_mode & 07777) != 0 ||
        ::chmod(made.c_str(), outStat.st_mode & 07777) != 0)
        return std::fprintf(stderr, "qvrender: cannot make a staging folder beside %s: %s\n", shown.c_str(),
                            std::strerror(errno)),
               1;
    // The kernel takes paths of up to 259 bytes, as the system it was made for did.
    if (constexpr size_t kLongestPath = 259; (made + "/voice.wav").size() > kLongestPath)
        return std::fprintf(stderr, "qvrender: %s: the path is too long (the render is made in a folder beside it, "
                                    "where its files' paths pass %zu bytes)\n",
                            shown.c_str(), kLongestPath),
               1;
    const std::string frames = made + "/f.bmp", wave = made + "/voice.wav";
    CQVRenderKernel kernel;
    ConsoleProgress progress(kernel, frames, made, shown);
    if (!kernel.Init(nullptr, nullptr)) return std::fprintf(stderr, "qvrender: kernel not started\n"), 1;
    kernel.SetProgressInterface(&progress);
    // The frames go into the private staging folder, which takes the output's place whole.
    kernel.SetFramesStaged(1);
    if (seed >= 0) kernel.SetRandomSeed(unsigned(seed));
    std::vector<char> modelPath(model.begin(), model.end());
    modelPath.push_back(0);
    if (!kernel.LoadTjm(modelPath.data())) {
        if (g_interrupted) return cancelled();
        const std::string why = kernel.GetModelError();
        std::fprintf(stderr, "qvrender: cannot load model %s\n", why.empty() ? model.c_str() : why.c_str());
        return 1;
    }
    if (g_interrupted) return cancelled();
    if (!kernel.LoadSource(source.c_str())) {
        if (g_interrupted) return cancelled();
        const std::string why = kernel.GetSourceError();
        std::fprintf(stderr, "qvrender: cannot load source %s\n",
                     platform::io::AboutFile(source, why.empty() ? "unreadable" : why).c_str());
        return 1;
    }
    if (g_interrupted) return cancelled();
    if (!kernel.SetAnimation(fps, width, height, 256, 1)) {
        if (g_interrupted) return cancelled();
        return std::fprintf(stderr, "qvrender: cannot set %d fps at %dx%d\n", fps, width, height), 1;
    }
    // (A text script is spoken here: what stopped its speech is the source's error.)
    if (kernel.GetVisualCount() <= 0) {
        if (g_interrupted) return cancelled();
        const std::string why = kernel.GetSourceError();
        return std::fprintf(stderr, "qvrender: %s: %s\n", source.c_str(),
                            why.empty() ? "the source gives no mouth keys, so there is nothing to animate" : why.c_str()),
               1;
    }
    // A job refused for its frames (too many, no room) is refused before the wave is written.
    // (Told for the output folder: the staging folder is no concern of the user's.)
    if (!kernel.CheckBmp(frames.c_str())) {
        return std::fprintf(stderr, "qvrender: %s\n", told(kernel.GetJobError()).c_str()), 1;
    }
    if (g_interrupted) return cancelled();
    if (!kernel.ExportWave(wave.c_str(), 0, 1)) return std::fprintf(stderr, "qvrender: cannot start the wave\n"), 1;
    int status = progress.Wait();
    // The job's own reason when it has one, else the output that failed.
    const auto failed = [&](const std::string& what) {
        const std::string why = told(kernel.GetJobError());
        std::fprintf(stderr, "qvrender: %s\n", why.empty() ? ("cannot write " + shown + "/" + what).c_str() : why.c_str());
        progress.SetTold();
        return 1;
    };
    if (!status && !g_interrupted && gif && !kernel.RenderGif((made + "/anim.gif").c_str(), 0)) status = failed("anim.gif");
    if (!status && !g_interrupted && amr && !kernel.SaveAmr((made + "/voice.amr").c_str(), 0)) status = failed("voice.amr");
    kernel.SetProgressInterface(nullptr);
    if (g_interrupted) return cancelled();
    if (status && !progress.Told()) std::fprintf(stderr, "qvrender: failed\n");
    if (status) return std::fprintf(stderr, "qvrender: %s is as it was\n", shown.c_str()), 1;
    const int count = CountFrames(made);
    // What was put into the folder meanwhile would go with it.
    if (const std::string why = unfit(); !why.empty())
        return std::fprintf(stderr, "qvrender: %s now, so the render is not put in place; %s is as it was\n",
                            why.c_str(), shown.c_str()),
               1;
    {
        std::lock_guard placing(interrupts.Placing());
        if (g_interrupted) return cancelled();
        std::string replaced;
        if (std::string why; !platform::io::ReplaceFolder(made, out, staging.file("earlier"), &why, &replaced))
            return std::fprintf(stderr, "qvrender: cannot put the render in place at %s: %s; %s is as it was\n",
                                shown.c_str(), why.c_str(), shown.c_str()),
                   1;
        // Of the folder it replaced only the earlier render's files go: what a program put
        // into it meanwhile joins the render, or the render is taken back out.
        std::string why;
        switch (platform::io::RemoveReplacedFolder(replaced, out, made, shown, earlier, &why)) {
            case platform::io::ReplacedFolderEnd::kRemoved: break;
            case platform::io::ReplacedFolderEnd::kRestored:
                interrupts.SetPlaced();
                return std::fprintf(stderr, "qvrender: %s, so the render is not put in place; %s holds the earlier "
                                            "render and what was put into it\n",
                                    why.c_str(), shown.c_str()),
                       1;
            case platform::io::ReplacedFolderEnd::kLeft:
                interrupts.SetPlaced();
                staging.Keep();
                return std::fprintf(stderr, "qvrender: the render is in place in %s, but the folder it replaced is "
                                            "not removed: %s\n",
                                    shown.c_str(), why.c_str()),
                       1;
        }
        interrupts.SetPlaced();
    }
    std::printf("qvrender: wrote %d frames (f0000.bmp to %s) and voice.wav%s%s in %s\n", count,
                FrameFileName("f.bmp", count - 1).c_str(), gif ? ", anim.gif" : "", amr ? ", voice.amr" : "",
                shown.c_str());
    return 0;
}
