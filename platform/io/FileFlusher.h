#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::io {

// Flushes a set of files (rendered frames) to the disk once, when they are all written: each
// file added has its write-back started on a thread of its own, so that the disk works while
// the writer goes on, but nothing waits for the disk until Finish, which flushes every file
// and then their folder (SyncWrittenFiles) and waits for that. The writer never waits on the
// disk frame by frame, and the journal is committed for the whole set at once instead of for
// each file. Finish's flush runs on a fixed crew of threads started with it: a flusher
// starts at most kThreads threads in its life. Where no thread can be started, Finish does
// everything itself.
class FileFlusher {
public:
    // The flushing thread and its helpers.
    static constexpr size_t kThreads = 8;

    FileFlusher() = default;
    ~FileFlusher();
    FileFlusher(const FileFlusher&) = delete;
    FileFlusher& operator=(const FileFlusher&) = delete;

    // A file written and closed, to be flushed at Finish.
    void Add(std::string path);
    // Flushes every file added and their folders, and waits for that; false with the first
    // failure's reason.
    bool Finish(std::string* error = nullptr);

private:
    void Run();
    // `work` on the flushing thread and every helper at once; back when all have run it.
    void RunTogether(const std::function<void()>& work);
    // A helper's life: the rounds after `done`.
    void Help(uint64_t done);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> waiting_;  // added, write-back not yet started
    std::vector<std::string> added_;    // every file added, for the flush at the end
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
