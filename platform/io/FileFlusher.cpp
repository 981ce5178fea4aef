#include "platform/io/FileFlusher.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "platform/io/FileIO.h"

namespace platform::io {

FileFlusher::~FileFlusher() { Finish(nullptr); }

void FileFlusher::Add(std::string path) {
    std::lock_guard lock(mutex_);
    added_.push_back(path);
    waiting_.push_back(std::move(path));
    if (!started_ && !stopping_) {
        started_ = true;
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            // (no thread: Finish flushes everything)
        }
    }
    changed_.notify_all();
}

namespace {
// Sends the files' data on to the disk without waiting for it: the flush at the end then
// finds it mostly there. (Only a head start: a failure shows at that flush.)
void StartWriteBack(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        ::close(fd);
    }
}
}  // namespace

void FileFlusher::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        if (stopping_) break;
        std::vector<std::string> batch;
        batch.swap(waiting_);
        lock.unlock();
        StartWriteBack(batch);
        lock.lock();
    }
    // Every file is written: they and their folders are flushed together, once.
    std::vector<std::string> all;
    all.swap(added_);
    waiting_.clear();
    lock.unlock();
    std::string why;
    const bool ok =
        SyncWrittenFiles(all, &why, [this](const std::function<void()>& work) { RunTogether(work); }, true);
    {
        std::lock_guard crew(crewMutex_);
        crewStopping_ = true;
        crewChanged_.notify_all();
    }
    for (std::thread& t : helpers_) t.join();
    helpers_.clear();
    lock.lock();
    if (!ok && failure_.empty()) failure_ = why;
}

void FileFlusher::RunTogether(const std::function<void()>& work) {
    // (Only the flushing thread comes here, for the flush at the end: the crew is its own.)
    while (helpers_.size() + 1 < kThreads) {
        try {
            helpers_.emplace_back([this, from = round_] { Help(from); });
        } catch (const std::system_error&) {
            break;  // the helpers there (and this thread) do the work
        }
    }
    {
        std::lock_guard crew(crewMutex_);
        work_ = &work;
        ++round_;
        running_ = helpers_.size();
        crewChanged_.notify_all();
    }
    work();
    std::unique_lock crew(crewMutex_);
    crewChanged_.wait(crew, [&] { return running_ == 0; });
    work_ = nullptr;
}

void FileFlusher::Help(uint64_t done) {
    std::unique_lock crew(crewMutex_);
    for (;;) {
        crewChanged_.wait(crew, [&] { return crewStopping_ || round_ != done; });
        if (round_ == done) return;  // stopping, with no round left to run
        done = round_;
        const std::function<void()>* work = work_;
        crew.unlock();
        (*work)();
        crew.lock();
        if (--running_ == 0) crewChanged_.notify_all();
    }
}

bool FileFlusher::Finish(std::string* error) {
    std::vector<std::string> rest;
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
        if (thread_.joinable()) {
            lock.unlock();
            thread_.join();
            lock.lock();
        }
        // (Without a thread the files are all still here.)
        rest.swap(added_);
        waiting_.clear();
    }
    if (std::string why; !rest.empty() && !SyncWrittenFiles(rest, &why) && failure_.empty()) failure_ = why;
    if (!failure_.empty()) {
        if (error) *error = failure_;
        return false;
    }
    return true;
}

}  // namespace platform::io
