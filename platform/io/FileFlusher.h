#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::io {

// Flushes files to the disk on a thread of its own while their writer goes on: each file
// added is flushed with its folder (SyncWrittenFiles) in the batch that is waiting when the
// thread comes round, and Finish waits for what is left. A writer of many files (rendered
// frames) so overlaps the disk's work with its own and waits once, at the end, for the few
// files written last. Where no thread can be started, Finish flushes everything itself.
class FileFlusher {
public:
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

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> waiting_;
    bool stopping_ = false;
    std::string failure_;
    std::thread thread_;
    bool started_ = false;
};

}  // namespace platform::io
