/*
 * Shares the output-side steps of an export. OutputNamesAnInput compares the output with the WAV
 * and each frame file. OutputLock takes a file lock whose name is a hash of the output's resolved
 * path, so different spellings of one output meet at one lock. PutMovieInPlace gives the finished
 * movie the right mode, flushes it, and renames or copies it over the output. DeleteSourcesOf
 * unlinks the inputs.
 */
#include "exporters/avi/OutputPlace.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/DigitHelper.h"
#include "platform/fs/FileLock.h"
#include "platform/io/FileIO.h"

bool OutputNamesAnInput(const MEDIAINFO& media, const std::string& output, std::string* why) {
    auto refuse = [&](const std::string& text) {
        if (why) *why = text;
        return true;
    };
    if (media.lpszWaveName && platform::io::SameFile(output, media.lpszWaveName))
        return refuse("the output '" + output + "' is the WAV input '" + media.lpszWaveName + "'");
    // Without a frame template only the WAV is compared; a frame count of 0 or less compares no
    // frame.
    if (!media.lpszFrameName) return false;
    for (int i = 0; i < media.nFrameCount; ++i) {
        const std::string frame = FrameFileName(media.lpszFrameName, i);
        if (platform::io::SameFile(output, frame))
            return refuse("the output '" + output + "' is frame " + std::to_string(i) + " '" + frame + "'");
    }
    return false;
}

namespace {

// The output's resolved path: its folder through realpath (links followed) and its name.
std::string resolvedOutput(const std::string& output) {
    const size_t slash = output.find_last_of('/');
    // The split is at the last slash: "clip.avi" gives "." and "clip.avi", "/clip.avi" gives "/"
    // and "clip.avi", and "a/b/c.avi" gives "a/b" and "c.avi".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : output.substr(0, slash));
    const std::string name = slash == std::string::npos ? output : output.substr(slash + 1);
    char buf[PATH_MAX];
    // A folder realpath cannot resolve is kept as written, so the lock name then depends on the
    // text given.
    std::string base = ::realpath(folder.c_str(), buf) ? std::string(buf) : folder;
    // A link as the output: the lock is the file it leads to.
    std::string full = base + "/" + name;
    // This resolves only when the output already exists; for a new output the folder-resolved path
    // stands.
    if (::realpath(full.c_str(), buf)) full = buf;
    return full;
}

// FNV-1a, 64 bits: a short, stable lock file name for a path of any length.
std::string lockNameOf(const std::string& path) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : path) h = (h ^ c) * 1099511628211ull;
    char text[40];
    // The 14-character prefix, 16 hex digits and the terminator take 31 bytes of the 40.
    std::snprintf(text, sizeof text, "export-output-%016llx", static_cast<unsigned long long>(h));
    return text;
}

}  // namespace

OutputLock::OutputLock() = default;
OutputLock::~OutputLock() { Release(); }

bool OutputLock::Take(const std::string& output, std::string* why) {
    // A lock from an earlier Take is dropped first, so one object holds at most one output.
    Release();
    lock_ = std::make_unique<platform::fs::FileLock>(lockNameOf(resolvedOutput(output)));
    std::string error;
    if (lock_->TryLock(&error)) return true;
    if (why)
        *why = lock_->HeldElsewhere() ? "another export is writing '" + output + "' now"
                                      : "cannot lock '" + output + "': " + error;
    // On failure the lock object is discarded, so a later Release has nothing to unlock or remove.
    lock_.reset();
    return false;
}

void OutputLock::Release() {
    // The lock file goes with the lock: one is named after every output ever exported.
    if (lock_) lock_->UnlockAndRemove();
    lock_.reset();
}

bool PutMovieInPlace(const std::string& movie, const std::string& output, std::string* why) {
    auto fail = [&](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    struct stat st {};
    mode_t mode;
    if (::stat(output.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return fail("cannot put the movie in place at '" + output + "': not a file");
        // An existing output must be a regular file; all of its permission bits, including the
        // special ones kept by 07777, pass to the movie.
        mode = st.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is set to 0 and restored at once; with
        // umask 022 a new output gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(movie.c_str(), mode);
    // The movie is on the disk before it takes the output's name, and that name after it:
    // a crash never leaves a movie of the right name but missing bytes.
    std::string error;
    if (!platform::io::SyncWrittenFiles(std::span<const std::string>(&movie, 1), &error)) return fail(error);
    if (::rename(movie.c_str(), output.c_str()) == 0) {
        if (!platform::io::SyncWrittenFiles(std::span<const std::string>(&output, 1), &error)) return fail(error);
        return true;
    }
    // EXDEV means the movie and the output lie on different file systems, so rename cannot move
    // the movie; any other rename error ends here.
    if (errno != EXDEV) return fail("cannot put the movie in place at '" + output + "': " + std::strerror(errno));
    const int fd = ::open(movie.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("cannot read the finished movie '" + movie + "': " + std::strerror(errno));
    platform::io::AtomicFileWriter writer;
    bool ok = writer.Open(output, &error);
    // Copies in 1 MiB chunks through the AtomicFileWriter opened on the output.
    std::vector<uint8_t> buf(size_t(1) << 20);
    while (ok) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        // A read interrupted by a signal is retried; n == 0 is end of file and leaves the loop
        // with ok still true.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read the finished movie '" + movie + "': " + std::strerror(errno);
            ok = false;
        }
        if (n <= 0) break;
        if (!writer.Write(buf.data(), static_cast<size_t>(n))) {
            ok = false;
            writer.Commit(&error);  // gives the write's reason
        }
    }
    ::close(fd);
    if (ok) ok = writer.Commit(&error);
    else writer.Abort();
    if (!ok) return fail(error.empty() ? "cannot copy the movie to '" + output + "'" : error);
    ::unlink(movie.c_str());
    return true;
}

void DeleteSourcesOf(const MEDIAINFO& media) {
    if (media.lpszFrameName)
        for (int i = 0; i < media.nFrameCount; ++i) ::unlink(FrameFileName(media.lpszFrameName, i).c_str());
    if (media.lpszWaveName) ::unlink(media.lpszWaveName);
}
