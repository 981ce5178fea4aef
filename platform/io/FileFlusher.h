#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::io {

// Flushes files to the disk on a thread of its own while their writer goes on: each file
// added is flushed with its folder (SyncWrittenFiles) in the batch that is waiting when the
// thread comes round, and Finish waits for what is left. A writer of many files (rendered
// frames) so overlaps the disk's work with its own and waits once, at the end, for the few
// files written last. The files of a batch are flushed together on a fixed crew of threads
// started with the first batch that needs them, kept for every batch after it: a flusher
// starts at most kThreads threads in its life. Where no thread can be started, Finish
// flushes everything itself.
class FileFlusher {
public:
    // The flushing thread and its helpers.
    static constexpr size_t kThreads = 8;

    FileFlusher() = default;
    ~FileFlusher();
    FileFlusher(const FileFlusher&) = delete;
    FileFlusher& operator=(const FileFlusher&) = delete;

    // A file written and closed, to be flushed.
    void Add(std::string path);
    // Waits until every file added is flushed; false with the first failure's reason.
    bool Finish(std::string* error = nullptr);

private:
    void Run();
    // `work` on the flushing thread and every helper at once; back when all have run it.
    void RunTogether(const std::function<void()>& work);
    // A helper's life: the rounds after `done`.
    void Help(uint64_t done);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> waiting_;
    bool stopping_ = false;
    std::string failure_;
    std::thread thread_;
    bool started_ = false;

    // The helpers: each runs the work of every round once.
    std::mutex crewMutex_;
    std::condition_variable crewChanged_;
    std::vector<std::thread> helpers_;
    const std::function<void()>* work_ = nullptr;
    uint64_t round_ = 0;
    size_t running_ = 0;
    bool crewStopping_ = false;
};

}  // namespace platform::io
