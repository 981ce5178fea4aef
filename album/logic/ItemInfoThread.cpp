/*
 * Runs the lister: the constructor starts a worker that waits in Run, and Request replaces the
 * pending request and bumps the generation. The worker lists the folder's item files in name
 * order, reads each through the ItemReader and cuts the entries into batches that Post wraps into
 * UI-thread tasks. Each batch carries its generation; a listing stops as soon as a newer request
 * or the destructor changes the state, and on the UI thread a batch is dropped before deliver_
 * when its generation is not the newest or the lister is gone.
 */
#include "album/logic/ItemInfoThread.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <strings.h>

#include "album/logic/AlbumView.h"
#include "album/logic/ItemReader.h"

namespace album {

namespace {

using Clock = std::chrono::steady_clock;
// A batch goes to the UI thread when it is this old, so the first rows show at once and
// the UI thread never inserts for long.
constexpr auto kBatchAge = std::chrono::milliseconds(15);

// The category's item files in name order (letters without regard to case), all of them.
std::vector<std::string> ItemFiles(const std::string& folder, DisplayType type) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    // A folder that cannot be opened, or an iteration error, ends the scan with what was found so
    // far, possibly nothing.
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // Folders, other non-regular entries and entries whose type cannot be read are skipped.
        if (!it->is_regular_file(typeError)) continue;
        std::string name = it->path().filename().string();
        if (IsItemFileName(name, type)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        int c = strcasecmp(a.c_str(), b.c_str());
        // Names equal without case fall back to a plain comparison, so "A.tjm" sorts before
        // "a.tjm" and the order is strict.
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

}  // namespace

ItemInfoThread::ItemInfoThread(AlbumView& view, ItemReader& reader, Deliver deliver)
    : view_(view), reader_(reader), deliver_(std::move(deliver)),
      live_(std::make_shared<std::atomic<uint64_t>>(1)) {
    // The worker starts in the body, once every member Run uses is constructed.
    worker_ = std::thread([this] { Run(); });
}

ItemInfoThread::~ItemInfoThread() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // stop_ is set under the mutex so the worker cannot test its wait predicate and then miss
        // the notify.
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
    // After the join, live_ becomes 0 so batches still queued on the UI thread are dropped rather
    // than calling into a destroyed lister.
    live_->store(0);
}

uint64_t ItemInfoThread::Request(const ListRequest& request) {
    uint64_t generation;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the newest request is kept; a second one before the worker wakes replaces the
        // first, which is never listed.
        pending_ = request;
        generation = ++generation_;
        pendingGeneration_ = generation;
    }
    wake_.notify_all();
    return generation;
}

bool ItemInfoThread::Abandoned(uint64_t generation) const {
    return stop_.load() || generation_.load() != generation;
}

void ItemInfoThread::Run() {
    uint64_t handled = 0;
    for (;;) {
        ListRequest request;
        uint64_t generation;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_.load() || pendingGeneration_ != handled; });
            if (stop_) return;
            request = pending_;
            // handled moves here, so a request made during List wakes the next loop at once.
            generation = handled = pendingGeneration_;
        }
        List(generation, request);
    }
}

void ItemInfoThread::List(uint64_t generation, const ListRequest& request) {
    const std::vector<std::string> names = ItemFiles(request.folder, request.type);
    ListBatch batch;
    batch.generation = generation;
    // Row 0 is the web entry, so entries are numbered from 1; next is the number the following
    // entry will get.
    batch.first = 1;
    auto started = Clock::now();
    int next = 1;
    for (const std::string& name : names) {
        if (Abandoned(generation)) return;
        AlbumEntry entry;
        // A file the reader rejects takes no number, so the numbers stay consecutive.
        if (!reader_.Read(request.type, request.folder, name, &entry)) continue;
        batch.entries.push_back(std::move(entry));
        ++next;
        // A batch goes out at the size limit or once kBatchAge has passed since it began; with the
        // limit at 64 the first batch holds entries 1 to 64 and the next starts at 65.
        if (batch.entries.size() >= batchLimit_.load() || Clock::now() - started >= kBatchAge) {
            int first = next;
            Post(std::move(batch));
            batch = ListBatch{};
            batch.generation = generation;
            batch.first = first;
            started = Clock::now();
        }
    }
    if (Abandoned(generation)) return;
    // The last batch is posted even when empty, so an empty folder still reports the listing
    // complete.
    batch.last = true;
    Post(std::move(batch));
}

void ItemInfoThread::Post(ListBatch&& batch) {
    // The batch is moved into a shared_ptr so the closure is copyable, as std::function needs.
    auto shared = std::make_shared<ListBatch>(std::move(batch));
    std::shared_ptr<std::atomic<uint64_t>> live = live_;
    view_.Post([this, live, shared] {
        // Runs on the UI thread, where the lister is also destroyed.
        if (live->load() == 0 || shared->generation != generation_.load()) return;
        deliver_(std::move(*shared));
    });
}

}  // namespace album
