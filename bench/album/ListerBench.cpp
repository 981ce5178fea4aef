// The album's lister on a category of 2,000 models (hard links to the bundled model; the
// lister takes the first 1,999): the whole listing, the time until the first rows reach
// the UI thread, and the longest single batch the UI thread inserts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdlib.h>

#include "album/logic/AlbumCore.h"
#include "album/logic/AlbumItemReader.h"
#include "album/logic/AlbumStrings.h"
#include "album/logic/HeadlessAlbumView.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Every file in the benchmark's category is a link to, or a copy of, this model.
const std::string kModel = std::string(QV_SOURCE_DIR) + "/data/models/astronaut.tjm";

// Times every task it runs on the (benchmark's) UI thread.
class TimedView : public album::HeadlessAlbumView {
public:
    // Wraps each posted task so its run time can be measured. The wrapper holds this, so the view
    // must outlive every posted task.
    void Post(std::function<void()> task) override {
        HeadlessAlbumView::Post([this, task = std::move(task)] {
            auto start = Clock::now();
            task();
            // Keeps the slowest single task since longest was last reset.
            longest = std::max(longest, Clock::now() - start);
        });
    }
    Clock::duration longest{};
};

class Category {
public:
    Category() {
        // mkdtemp replaces the XXXXXX in place, so the buffer then holds the created folder's
        // name. On failure root stays empty.
        std::string pattern = (fs::temp_directory_path() / "album-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        root = pattern;
        fs::create_directories(root + "/Models");
        for (int i = 0; i < 2000; ++i) {
            // Numbering from 10000 gives every name five digits, m10000 to m11999, so name order
            // matches creation order.
            std::string to = root + "/Models/m" + std::to_string(10000 + i) + ".tjm";
            std::error_code ec;
            fs::create_hard_link(kModel, to, ec);
            // A hard link can fail, for instance across file systems; a copy is tried then. A
            // failed copy only leaves that file out.
            if (ec) fs::copy_file(kModel, to, ec);
        }
    }
    ~Category() {
        std::error_code ec;
        // Removes the whole temp folder, unless creating it had failed.
        if (!root.empty()) fs::remove_all(root, ec);
    }
    std::string root;
};

void BM_ListTwoThousandModels(benchmark::State& state) {
    Category category;
    if (category.root.empty()) return state.SkipWithError("no temporary folder");
    TimedView view;
    album::DefaultAlbumStrings strings;
    album::AlbumItemReader reader(strings);
    album::AlbumCore core(view, strings, reader, nullptr);
    core.SetDisplayType(album::DisplayType::Models);
    core.SetCategoryIniFile(category.root + "/album.ini");
    if (!core.PrepareRoot() || !core.FillAlbum()) return state.SkipWithError("the album does not fill");
    // A first full listing runs before timing starts.
    view.PumpUntil([&] { return core.ListingComplete(); }, std::chrono::seconds(60));  // warms the cache
    double firstRows = 0, longest = 0;
    for (auto _ : state) {
        // Reset each iteration, so the value is the slowest task of this refresh.
        view.longest = {};
        auto start = Clock::now();
        core.RefreshItems();
        // The time to the first rows is taken once more than one row shows.
        view.PumpUntil([&] { return view.ItemCount() > 1; }, std::chrono::seconds(60));
        auto first = Clock::now() - start;
        view.PumpUntil([&] { return core.ListingComplete(); }, std::chrono::seconds(60));
        // 2,000 rows: one more than the 1,999 models the lister takes.
        if (view.ItemCount() != 2000) state.SkipWithError("not every model was listed");
        // Both counters keep the worst iteration, not the mean.
        firstRows = std::max(firstRows, std::chrono::duration<double, std::milli>(first).count());
        longest = std::max(longest, std::chrono::duration<double, std::milli>(view.longest).count());
    }
    state.counters["first_rows_ms"] = firstRows;
    state.counters["longest_ui_batch_ms"] = longest;
}
// Wall-clock time, since each iteration spends most of its time waiting in PumpUntil.
BENCHMARK(BM_ListTwoThousandModels)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
