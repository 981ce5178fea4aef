#pragma once
// The lister: a worker that reads the files of a category into entries and hands them in
// batches to the UI thread. It sleeps until a request comes; a newer request abandons the
// listing under way and starts again from entry 1. The worker never touches a window: the
// batches go through AlbumView::Post, and a batch of an older request is dropped there.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "album/logic/AlbumEntry.h"
#include "album/data/DisplayType.h"

namespace album {

class AlbumView;
class ItemReader;

struct ListRequest {
    DisplayType type = DisplayType::Models;
    std::string folder;  // with a trailing slash
};

// A run of entries, numbered from `first` (1 for the first batch of a listing).
struct ListBatch {
    uint64_t generation = 0;
    int first = 1;
    std::vector<AlbumEntry> entries;
    bool last = false;  // the listing is complete
};

class ItemInfoThread {
public:
    using Deliver = std::function<void(ListBatch&&)>;
    // `deliver` runs on the UI thread with each batch of the newest request.
    ItemInfoThread(AlbumView& view, ItemReader& reader, Deliver deliver);
    // Stops the listing and always joins the worker.
    ~ItemInfoThread();
    ItemInfoThread(const ItemInfoThread&) = delete;
    ItemInfoThread& operator=(const ItemInfoThread&) = delete;

    // UI thread: lists that folder, abandoning any listing under way; answers the
    // request's generation.
    uint64_t Request(const ListRequest& request);
    uint64_t Generation() const { return generation_.load(); }
    // Batches hold at most this many entries (the UI thread inserts each batch at once).
    void SetBatchLimit(size_t entries) { batchLimit_ = entries; }

private:
    void Run();
    void List(uint64_t generation, const ListRequest& request);
    bool Abandoned(uint64_t generation) const;
    void Post(ListBatch&& batch);

    AlbumView& view_;
    ItemReader& reader_;
    Deliver deliver_;
    std::shared_ptr<std::atomic<uint64_t>> live_;  // shared with posted batches: 0 once destroyed
    std::atomic<uint64_t> generation_{0};
    std::atomic<bool> stop_{false};
    std::atomic<size_t> batchLimit_{64};
    std::mutex mutex_;
    std::condition_variable wake_;
    ListRequest pending_;
    uint64_t pendingGeneration_ = 0;
    std::thread worker_;
};

}  // namespace album
