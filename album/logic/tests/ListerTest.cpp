// The lister: entries in batches on the UI thread, a newer request starting over from
// entry 1, the limit of listed files, and a worker that is always joined.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "album/logic/ItemInfoThread.h"
#include "album/logic/ItemReader.h"
#include "album/logic/tests/AlbumFixture.h"

namespace album {
namespace {

using testing::AlbumHarness;
using testing::TempTree;

// Reads nothing but the name, slowly, and notes every file it is asked for.
class SlowReader : public ItemReader {
public:
    // Each Read call sleeps for `delay`, so a test can choose how fast the worker lists: 0 for
    // speed, 500 or 1000 microseconds to keep a listing running long enough to be interrupted.
    explicit SlowReader(std::chrono::microseconds delay) : delay_(delay) {}
    // Builds an entry from the name alone: "b0003.tjm" gives "b0003" as display name, stem,
    // thumbnail key and single column. A name with no dot keeps the whole name, because substr(0,
    // npos) takes all of it.
    bool Read(DisplayType, const std::string& folder, const std::string& fileName, AlbumEntry* out) override {
        // A test sets `dead` only after it has destroyed the lister, so any Read that starts
        // afterwards is recorded in `misuse`.
        if (dead->load()) misuse = true;
        std::this_thread::sleep_for(delay_);
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The key is folder plus file name, and it is appended under the mutex because the
            // worker thread writes here while the test thread reads the count.
            asked.push_back(folder + fileName);
        }
        out->fileName = fileName;
        out->folder = folder;
        out->displayName = out->stem = out->thumbnailKey = fileName.substr(0, fileName.rfind('.'));
        out->columns = {out->displayName};
        return true;
    }
    std::shared_ptr<std::atomic<bool>> dead = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> misuse{false};
    std::mutex mutex;
    std::vector<std::string> asked;

private:
    std::chrono::microseconds delay_;
};

// The four-digit zero padding makes name order match number order; for example Numbered("m", 12)
// gives "m0012.tjm". The order checks in ReopeningMidListingShowsEachEntryOnce rely on this.
std::string Numbered(const char* prefix, int i) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%04d.tjm", prefix, i);
    return name;
}

// This test expects `.tjm` files in either letter case to be listed, while other extensions and
// folders named like items are not. Row 0 is the web entry, so the first file is items[1].
TEST(Lister, ListsOnlyTheKindsFilesAfterTheWebEntry) {
    AlbumHarness h;
    h.tree.Write("album/Cat/a.tjm", "not a model");
    h.tree.Write("album/Cat/b.txt");
    h.tree.Write("album/Cat/C.TJM", "x");
    h.tree.Mkdir("album/Cat/d.tjm");  // a folder is no item
    ASSERT_TRUE(h.Open(DisplayType::Models));
    EXPECT_EQ(h.view.Labels(), (std::vector<std::string>{"Add from Web", "a", "C"}));
    ASSERT_EQ(h.view.items[1].columns.size(), 4u);
    // The file "not a model" is 11 bytes, and this check expects its size column to read "1 KB".
    EXPECT_EQ(h.view.items[1].columns[1], "1 KB");
    EXPECT_EQ(h.view.items[1].columns[2], "BITMAP");  // unreadable model
    EXPECT_EQ(h.view.items[1].thumbnailKey, h.album + "/Cat/a.tjm");
    EXPECT_GE(h.view.repaints, 1);
}

TEST(Lister, ScriptsShowTheirLengthOrDashes) {
    AlbumHarness h;
    h.tree.Write("album/Cat/s.tps", "short");
    ASSERT_TRUE(h.Open(DisplayType::Scripts));
    ASSERT_EQ(h.view.items.size(), 2u);
    // A script whose length cannot be read shows dashes in its third column.
    EXPECT_EQ(h.view.items[1].columns[2], "--:--");
}

// Folder A has 200 files at 500 microseconds each and a batch limit of 8, so A is still being read
// when the first batch arrives. The request for B must then replace it.
TEST(Lister, ANewerRequestMidListingStartsAgainAtEntryOne) {
    TempTree tree;
    for (int i = 0; i < 200; ++i) tree.Write("A/" + Numbered("a", i));
    for (int i = 0; i < 5; ++i) tree.Write("B/" + Numbered("b", i));
    HeadlessAlbumView view;
    SlowReader reader(std::chrono::microseconds(500));
    std::vector<ListBatch> delivered;
    {
        ItemInfoThread lister(view, reader, [&](ListBatch&& b) { delivered.push_back(std::move(b)); });
        lister.SetBatchLimit(8);
        lister.Request({DisplayType::Models, tree.Path("A/")});
        ASSERT_TRUE(view.PumpUntil([&] { return !delivered.empty(); }));
        // With 200 files and batches of 8, the first batch cannot be the last one.
        EXPECT_FALSE(delivered.back().last);
        // Request returns the new listing's generation, which is how the loop below picks B's
        // batches out of any late batches from A.
        uint64_t second = lister.Request({DisplayType::Models, tree.Path("B/")});
        ASSERT_TRUE(view.PumpUntil([&] { return !delivered.empty() && delivered.back().last; }));
        // Everything after the new request belongs to it and counts from 1.
        std::vector<std::string> names;
        // File entries are numbered from 1, matching items[1] being the first file in the tests
        // above.
        int expectFirst = 1;
        for (const ListBatch& b : delivered) {
            if (b.generation != second) continue;
            EXPECT_EQ(b.first, expectFirst);
            // Each batch must continue where the previous one stopped. A batch holding entries 1
            // to 8 means the next one must start at 9.
            expectFirst += static_cast<int>(b.entries.size());
            for (const AlbumEntry& e : b.entries) names.push_back(e.fileName);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"b0000.tjm", "b0001.tjm", "b0002.tjm", "b0003.tjm", "b0004.tjm"}));
        // A full listing of both folders would read 205 files, so a lower count shows that A was
        // dropped.
        EXPECT_LT(reader.asked.size(), 200u + 5u);  // A was abandoned
    }
}

TEST(Lister, ReopeningMidListingShowsEachEntryOnce) {
    AlbumHarness h;
    for (int i = 0; i < 300; ++i) h.tree.Write("album/Cat/" + Numbered("m", i), "");
    // The limit is set before the album is filled so that 300 files take about 19 batches, leaving
    // room for a refresh mid-listing.
    h.core->lister().SetBatchLimit(16);
    h.core->SetDisplayType(DisplayType::Models);
    h.core->SetCategoryIniFile(h.album + "/x.ini");
    ASSERT_TRUE(h.core->PrepareRoot());
    ASSERT_TRUE(h.core->FillAlbum());
    // This waits only until the first file row appears, so RefreshItems lands while the first
    // listing is still running.
    ASSERT_TRUE(h.view.PumpUntil([&] { return h.view.items.size() > 1; }));
    ASSERT_TRUE(h.core->RefreshItems());
    h.WaitListed();
    // 301 rows means the web entry plus 300 files, with nothing doubled from the interrupted
    // listing.
    ASSERT_EQ(h.view.items.size(), 301u);
    for (int i = 1; i <= 300; ++i) {
        EXPECT_EQ(h.view.items[i].index, i);
        // The label is the stem: Numbered("m", 0) is "m0000.tjm", whose first five characters are
        // "m0000".
        EXPECT_EQ(h.view.items[i].columns[0], Numbered("m", i - 1).substr(0, 5));
    }
}

// A category of more than a couple of thousand items lists every one of them.
TEST(Lister, ListsEveryFileOfALargeCategory) {
    TempTree tree;
    constexpr size_t kFiles = 2500;
    for (size_t i = 0; i < kFiles; ++i) tree.Write("A/" + Numbered("f", int(i)), "");
    HeadlessAlbumView view;
    // A delay of 0 and the default batch limit let the 2500 files be read quickly. The callback
    // adds up entries until it sees the last batch.
    SlowReader reader(std::chrono::microseconds(0));
    size_t count = 0;
    bool last = false;
    ItemInfoThread lister(view, reader, [&](ListBatch&& b) {
        count += b.entries.size();
        last = b.last;
    });
    lister.Request({DisplayType::Models, tree.Path("A/")});
    ASSERT_TRUE(view.PumpUntil([&] { return last; }));
    EXPECT_EQ(count, kFiles);
}

// This test uses 400 files at 1 ms each with batches of 4. Resetting the lister after the first
// delivery must stop and join the worker before reset returns.
TEST(Lister, DestroyingDuringALongListingJoinsTheWorker) {
    TempTree tree;
    for (int i = 0; i < 400; ++i) tree.Write("A/" + Numbered("a", i));
    HeadlessAlbumView view;
    SlowReader reader(std::chrono::microseconds(1000));
    int delivered = 0;
    auto lister = std::make_unique<ItemInfoThread>(view, reader, [&](ListBatch&&) { ++delivered; });
    lister->SetBatchLimit(4);
    lister->Request({DisplayType::Models, tree.Path("A/")});
    ASSERT_TRUE(view.PumpUntil([&] { return delivered > 0; }));
    lister.reset();  // joins
    // This is set after the join; if a worker were still running, its next Read would set `misuse`
    // during the 20 ms wait below.
    reader.dead->store(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(reader.misuse.load());
    EXPECT_LT(reader.asked.size(), 400u);
    int before = delivered;
    // Batches that were posted but not yet run when the lister ended must not reach the callback.
    view.RunPending();  // batches posted before the end are dropped
    EXPECT_EQ(delivered, before);
}

TEST(Lister, APreselectedItemIsSelectedAndReportedOnTheUiThread) {
    AlbumHarness h;
    h.tree.Write("album/One/x.tjm");
    h.tree.Write("album/Two/a.tjm");
    h.tree.Write("album/Two/b.tjm");
    // The folder is given in lower case with a trailing slash, yet it resolves to the real "Two"
    // folder. There, b.tjm is row 2, after the web entry and a.tjm.
    ASSERT_TRUE(h.Open(DisplayType::Models, h.album + "/two/", "b.tjm"));
    EXPECT_EQ(h.core->currentCategoryPath(), h.album + "/Two");
    EXPECT_EQ(h.view.SelectedItems(), (std::vector<int>{2}));
    EXPECT_EQ(h.view.currentItem, 2);
    std::vector<std::string> selections = h.notify.Of("SelectItem");
    ASSERT_FALSE(selections.empty());
    EXPECT_EQ(selections.back(), h.album + "/Two/b.tjm");
    // Every notification must come from the test thread, which runs the UI pump, and never from
    // the worker.
    for (std::thread::id id : h.notify.threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(h.core->preselectedFile(), "");  // forgotten once shown
}

TEST(Lister, AHostOpeningAnotherCategoryOnTheSelectionGetsItListedWhole) {
    AlbumHarness h;
    h.tree.Write("album/One/a.tjm");
    h.tree.Write("album/One/b.tjm");
    for (int i = 0; i < 40; ++i) h.tree.Write("album/Two/" + Numbered("t", i));
    bool switched = false;
    h.notify.afterSelectItem = [&](const std::string& path) {
        // The `switched` flag makes the host switch only once, and an empty path is ignored.
        if (switched || path.empty()) return;
        switched = true;
        h.core->OpenCategory(h.album + "/Two");
    };
    ASSERT_TRUE(h.Open(DisplayType::Models, "", "b.tjm"));  // in the listing's last batch
    ASSERT_TRUE(switched);
    EXPECT_EQ(h.core->currentCategoryPath(), h.album + "/Two");
    // 41 rows means the web entry plus all 40 files of Two, with no rows left over from One.
    EXPECT_EQ(h.view.items.size(), 41u);
}

TEST(Lister, TheFileNameOfThePreselectionIsComparedExactly) {
    AlbumHarness h;
    h.tree.Write("album/One/b.tjm");
    // The folder lookup ignores case, but the file name does not: "B.tjm" does not select "b.tjm".
    ASSERT_TRUE(h.Open(DisplayType::Models, "", "B.tjm"));
    EXPECT_TRUE(h.view.SelectedItems().empty());
}

}  // namespace
}  // namespace album
