#include "platform/io/FileFlusher.h"

#include <system_error>

#include "platform/io/FileIO.h"

namespace platform::io {

FileFlusher::~FileFlusher() { Finish(nullptr); }

void FileFlusher::Add(std::string path) {
    std::lock_guard lock(mutex_);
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

void FileFlusher::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        std::vector<std::string> batch;
        batch.swap(waiting_);
        lock.unlock();
        std::string why;
        const bool ok = SyncWrittenFiles(batch, &why);
        lock.lock();
        if (!ok && failure_.empty()) failure_ = why;
        changed_.notify_all();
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
        rest.swap(waiting_);
    }
    if (std::string why; !rest.empty() && !SyncWrittenFiles(rest, &why) && failure_.empty()) failure_ = why;
    if (!failure_.empty()) {
        if (error) *error = failure_;
        return false;
    }
    return true;
}

}  // namespace platform::io
