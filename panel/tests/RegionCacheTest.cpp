// Window regions from bitmaps and their .rgn caches: per user, and read beside the bitmap.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include <filesystem>

#include "panel/content/Content.h"
#include "panel/region/BitmapRegion.h"
#include "panel/region/RegionCache.h"
#include "panel/region/RgnFile.h"
#include "panel/tests/PanelFixture.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace {

using namespace panel;
using namespace platform::win;
using paneltest::ContentWith;
using paneltest::Rec;

class RegionCache : public paneltest::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        paneltest::WriteStandardBitmaps(folder);
        folder.WriteCnt("p.cnt", ContentWith({Rec("A", 0, 0, 5, 5)}));
    }
    bool Load() {
        CContent content;
        return content.Create(nullptr, 0, 0, WS_POPUP, folder.path().c_str(), "p.cnt", folder.path().c_str(), "bmp",
                              0) != nullptr;
    }
    // The background's cache in the user's cache folder, where every cache is written.
    std::string UserCache() { return UserRegionCacheFile(folder.file("bg.bmp")); }
    std::vector<uint8_t> CacheBytes() {
        std::vector<uint8_t> b;
        platform::io::ReadFileBytes(UserCache(), b);
        return b;
    }
    void Touch(const std::string& name, int64_t seconds) {
        struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, folder.file(name).c_str(), times, 0), 0);
    }
};

TEST(BitmapRegion, OpaqueRunsOfEachRow) {
    // 4x2: row 0 = T X X T, row 1 = X T X X (T = the colour at (0, 0)).
    Surface s(4, 2);
    const uint32_t t = 0xFFFFFFFF, x = 0xFF000000;
    const uint32_t px[8] = {t, x, x, t, x, t, x, x};
    for (int i = 0; i < 8; ++i) s.at(i % 4, i / 4) = px[i];
    HBITMAP bm = BitmapFromSurface(s);
    HRGN rgn = BitmapToRegion(nullptr, bm, CLR_INVALID, -1);
    ASSERT_NE(rgn, nullptr);
    const DWORD size = GetRegionData(rgn, 0, nullptr);
    std::vector<uint8_t> data(size);
    GetRegionData(rgn, size, data.data());
    RgnFile file;
    file.regionData = data;
    RgnFile parsed;
    ASSERT_TRUE(ParseRgnFile(EncodeRgnFile(file), parsed));
    const auto* rects = reinterpret_cast<const RECT*>(data.data() + 32);
    const uint32_t count = (size - 32) / 16;
    std::vector<RECT> got(rects, rects + count);
    EXPECT_EQ(got, (std::vector<RECT>{{1, 0, 3, 1}, {0, 1, 1, 2}, {2, 1, 4, 2}}));
    // A width of 2 looks at the first two columns only; an explicit colour replaces (0, 0).
    HRGN narrow = BitmapToRegion(nullptr, bm, CLR_INVALID, 2);
    EXPECT_FALSE(PtInRegion(narrow, 2, 0));
    HRGN black = BitmapToRegion(nullptr, bm, RGB(0, 0, 0), -1);
    EXPECT_TRUE(PtInRegion(black, 0, 0));
    EXPECT_FALSE(PtInRegion(black, 1, 0));
    for (HRGN r : {rgn, narrow, black}) DeleteObject(r);
    DeleteObject(bm);
}

TEST_F(RegionCache, CacheWrittenByteForByteAndReusedWithoutReadingPixels) {
    const uint64_t before = BitmapToRegionCount();
    ASSERT_TRUE(Load());
    EXPECT_EQ(BitmapToRegionCount(), before + 1);
    const std::vector<uint8_t> cache = CacheBytes();
    ASSERT_GE(cache.size(), 12u + 32u);
    uint64_t mtime = 0;
    ASSERT_TRUE(FileWriteTime(folder.file("bg.bmp"), mtime));
    uint64_t stored = 0;
    std::memcpy(&stored, cache.data(), 8);
    EXPECT_EQ(stored, mtime);
    uint32_t length = 0, headerSize = 0, type = 0, count = 0;
    std::memcpy(&length, cache.data() + 8, 4);
    std::memcpy(&headerSize, cache.data() + 12, 4);
    std::memcpy(&type, cache.data() + 16, 4);
    std::memcpy(&count, cache.data() + 20, 4);
    EXPECT_EQ(length, cache.size() - 12 - 16);
    EXPECT_EQ(headerSize, 32u);
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(count * 16 + 32, length);
    // After the region: the hash and size of the bitmap's bytes.
    std::vector<uint8_t> bitmap;
    ASSERT_TRUE(platform::io::ReadFileBytes(folder.file("bg.bmp"), bitmap));
    RgnBitmapHash hash;
    EXPECT_EQ(std::string(cache.end() - 16, cache.end() - 12), "BMPH");
    std::memcpy(&hash.hash, &cache[cache.size() - 12], 8);
    std::memcpy(&hash.size, &cache[cache.size() - 4], 4);
    EXPECT_EQ(hash, HashBitmapFile(bitmap));
    EXPECT_EQ(hash.size, bitmap.size());
    EXPECT_FALSE(std::filesystem::exists(folder.file("bg.rgn"))) << "nothing is written beside the bitmap";
    // Unchanged bitmap: the cache is taken, no pixel is read.
    ASSERT_TRUE(Load());
    EXPECT_EQ(BitmapToRegionCount(), before + 1);
    EXPECT_EQ(CacheBytes(), cache);
}

TEST_F(RegionCache, TouchedBitmapRewritesTheCache) {
    ASSERT_TRUE(Load());
    const uint64_t before = BitmapToRegionCount();
    Touch("bg.bmp", 1000000000);
    ASSERT_TRUE(Load());
    EXPECT_EQ(BitmapToRegionCount(), before + 1);
    uint64_t stored = 0;
    std::memcpy(&stored, CacheBytes().data(), 8);
    EXPECT_EQ(stored, 116444736000000000ull + 1000000000ull * 10000000ull);
    ASSERT_TRUE(Load());
    EXPECT_EQ(BitmapToRegionCount(), before + 1);
}

// A region of two pixels in the plain form, with the bitmap's time: well formed, inside
// the bitmap, yet not its region.
std::vector<uint8_t> TwoPixelCache(uint64_t fileTime) {
    RgnFile file;
    file.fileTime = fileTime;
    HRGN two = CreateRectRgn(0, 0, 2, 1);
    file.regionData.resize(GetRegionData(two, 0, nullptr));
    GetRegionData(two, DWORD(file.regionData.size()), file.regionData.data());
    DeleteObject(two);
    return EncodeRgnFile(file);
}

TEST_F(RegionCache, BadCachesAreRecomputedAndRewritten) {
    ASSERT_TRUE(Load());
    const std::vector<uint8_t> good = CacheBytes();
    uint64_t bitmapTime = 0;
    ASSERT_TRUE(FileWriteTime(folder.file("bg.bmp"), bitmapTime));
    const auto dropHash = [](std::vector<uint8_t>& b) { b.resize(b.size() > 16 ? b.size() - 16 : 0); };
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        bool beside = false;  // the spoiled cache lies beside the bitmap, the user's is gone
    } cases[] = {
        {"empty file", [](auto& b) { b.clear(); }},
        {"cut inside the header", [](auto& b) { b.resize(10); }},
        {"shorter than its length", [](auto& b) { b.pop_back(); }},
        {"longer than its length", [](auto& b) { b.push_back(0); }},
        {"header size not 32", [](auto& b) { b[12] = 33; }},
        {"type not 1", [](auto& b) { b[16] = 2; }},
        {"count too large", [](auto& b) { b[20] += 1; }},
        {"inverted rectangle",
         [](auto& b) {
             std::swap(b[44], b[52]);  // left and right of the first rectangle
         }},
        {"rectangle outside the bounds", [](auto& b) { b[44 + 12] = 0x7F; }},
        {"bounds inverted", [](auto& b) { std::swap(b[28], b[36]); }},
        // Well formed, with the bitmap's time, yet not a region of this bitmap.
        {"bounds and rectangle past the bitmap's right side",
         [](auto& b) {
             b[36 + 3] = 0x10;  // right bound
             b[44 + 8 + 3] = 0x10;  // right of the first rectangle
         }},
        {"bounds and rectangle far above the bitmap",
         [](auto& b) {
             b[32 + 3] = 0x80;  // top bound, negative
             b[44 + 4 + 3] = 0x80;  // top of the first rectangle
         }},
        {"no rectangle",
         [](auto& b) {
             b.resize(12 + 32);
             b[8] = 32, b[9] = b[10] = b[11] = 0;
             for (size_t i = 20; i < b.size(); ++i) b[i] = 0;
         }},
        {"unknown bytes where the bitmap's hash goes", [](auto& b) { b[b.size() - 16] = 'X'; }},
        {"the hash of other bytes, beside the bitmap", [](auto& b) { b[b.size() - 5] ^= 1; }, true},
        {"the size of other bytes", [](auto& b) { b[b.size() - 1] ^= 1; }},
        {"the plain form, without the bitmap's hash", dropHash},
        {"two pixels with the bitmap's time", [&](auto& b) { b = TwoPixelCache(bitmapTime); }},
        {"two pixels with the bitmap's time, beside it", [&](auto& b) { b = TwoPixelCache(bitmapTime); }, true},
        {"the plain form beside the bitmap", dropHash, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        c.spoil(bad);
        if (c.beside) {
            std::filesystem::remove(UserCache());
            folder.WriteBytes("bg.rgn", bad);
        } else {
            ASSERT_TRUE(platform::io::WriteFileAtomically(UserCache(), bad));
        }
        const uint64_t before = BitmapToRegionCount();
        EXPECT_TRUE(Load());
        EXPECT_EQ(BitmapToRegionCount(), before + 1);
        EXPECT_EQ(CacheBytes(), good);
        if (c.beside) {
            std::vector<uint8_t> beside;
            platform::io::ReadFileBytes(folder.file("bg.rgn"), beside);
            EXPECT_EQ(beside, bad) << "a cache beside the bitmap is never rewritten";
            std::filesystem::remove(folder.file("bg.rgn"));
        }
    }
}

// A folder of skins is only read: a cache shipped beside its bitmap is taken when it names
// the bitmap's time and bytes, and never replaced; what is computed goes to the user.
TEST_F(RegionCache, CachesBesideTheBitmapAreReadNeverWritten) {
    ASSERT_TRUE(Load());
    const std::vector<uint8_t> good = CacheBytes();
    folder.WriteBytes("bg.rgn", good);
    std::filesystem::remove(UserCache());
    const uint64_t before = BitmapToRegionCount();
    ASSERT_TRUE(Load());
    EXPECT_EQ(BitmapToRegionCount(), before) << "the cache beside, of this very bitmap, is taken";
    // The bitmap touched: its region is computed again, for the user only.
    Touch("bg.bmp", 1200000000);
    ASSERT_TRUE(Load());
    EXPECT_EQ(BitmapToRegionCount(), before + 1);
    std::vector<uint8_t> beside;
    platform::io::ReadFileBytes(folder.file("bg.rgn"), beside);
    EXPECT_EQ(beside, good);
    EXPECT_FALSE(CacheBytes().empty());
    ASSERT_TRUE(Load());
    EXPECT_EQ(BitmapToRegionCount(), before + 1) << "the user's cache is read first";
}

// Skins of the install folder get their caches in the user's cache folder, even when the
// install could be written.
TEST_F(RegionCache, InstallFolderSkinsCacheInTheUserFolder) {
    platform::io::PrivateTempDir root;
    ASSERT_TRUE(root.Create("qv-rgn-root-"));
    std::filesystem::create_directories(root.file("share"));
    std::filesystem::create_directory_symlink(folder.path(), root.file("share/talkinghead"));
    const std::string before = platform::io::DataRoot();
    platform::io::SetDataRoot(root.path());
    ASSERT_TRUE(Load());
    EXPECT_FALSE(std::filesystem::exists(folder.file("bg.rgn")));
    EXPECT_FALSE(platform::io::FindInFolder(platform::io::UserFolder(platform::io::UserFolderKind::Cache),
                                            RegionCachePathForUser(folder.file("bg.bmp")))
                     .empty());
    platform::io::SetDataRoot(before);
}

// However many skins are shown, the user's caches stay within their bound: the least
// recently used go first, a cache just taken stays.
TEST_F(RegionCache, TheUsersCachesAreKeptToABound) {
    HRGN region = CreateRectRgn(0, 0, 2, 2);
    auto name = [](size_t i) { return "skin" + std::to_string(i) + ".bmp"; };
    auto cached = [&](size_t i) { return std::filesystem::exists(UserRegionCacheFile(folder.file(name(i)))); };
    const size_t more = 8;
    for (size_t i = 0; i < kRegionCacheMaxFiles + more; ++i) {
        folder.WriteBmp(name(i), 2, 2, [i](int, int) { return COLORREF(i); });
        ASSERT_EQ(WriteRegionCache(folder.path(), name(i), region), 1) << i;
        if (i < kRegionCacheMaxFiles) {
            // Written one second after the other, long ago.
            struct timespec times[2] = {{int64_t(1000000000 + i), 0}, {int64_t(1000000000 + i), 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, UserRegionCacheFile(folder.file(name(i))).c_str(), times, 0), 0);
        }
        if (i + 1 == kRegionCacheMaxFiles) {
            // The oldest is taken again.
            HRGN again = ReadRegionCache(folder.path(), name(0), nullptr, nullptr, CLR_INVALID, -1);
            ASSERT_NE(again, nullptr);
            DeleteObject(again);
        }
    }
    DeleteObject(region);
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(
             std::filesystem::path(UserRegionCacheFile(folder.file(name(0)))).parent_path()))
        files += e.path().extension() == ".rgn";
    EXPECT_EQ(files, kRegionCacheMaxFiles);
    EXPECT_TRUE(cached(0)) << "the cache taken again stays";
    for (size_t i = 1; i <= more; ++i) EXPECT_FALSE(cached(i)) << i;
    for (size_t i = more + 1; i < kRegionCacheMaxFiles + more; ++i) ASSERT_TRUE(cached(i)) << i;
}

// The user's folder of caches replaced by a link to another folder, whose files are named as
// caches and are more than the bound: nothing is written there, none of them is trimmed or
// taken for a cache, and panels still load.
TEST_F(RegionCache, ALinkedCacheFolderLosesNothing) {
    platform::io::PrivateTempDir elsewhere;
    ASSERT_TRUE(elsewhere.Create("qv-rgn-elsewhere-"));
    const size_t kept = kRegionCacheMaxFiles + 88;
    for (size_t i = 0; i < kept; ++i)
        ASSERT_TRUE(platform::io::WriteFileAtomically(elsewhere.file("keep" + std::to_string(i) + ".rgn"),
                                                      std::vector<uint8_t>{'k'}));
    const std::filesystem::path regions = std::filesystem::path(UserCache()).parent_path();
    std::filesystem::remove_all(regions);
    std::filesystem::create_directory_symlink(elsewhere.path(), regions);
    // (a cache of the background's in the linked folder: not taken either)
    ASSERT_TRUE(Load());
    HRGN region = CreateRectRgn(0, 0, 2, 2);
    EXPECT_EQ(WriteRegionCache(folder.path(), "bg.bmp", region), 0);
    HRGN part = CachedPartRegion(folder.path(), "bg.bmp", "cell", RECT{0, 0, 2, 2}, [] { return CreateRectRgn(0, 0, 1, 1); });
    EXPECT_NE(part, nullptr);
    DeleteObject(part);
    DeleteObject(region);
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(elsewhere.path())) {
        EXPECT_EQ(e.path().filename().string().rfind("keep", 0), 0u) << e.path();
        ++files;
    }
    EXPECT_EQ(files, kept);
    EXPECT_TRUE(std::filesystem::is_symlink(regions));
}

TEST_F(RegionCache, AnUnwritableCacheFolderStillLoads) {
    folder.WriteText("cache", "a file where the cache folder would be");
    ASSERT_TRUE(Load());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RegionCache, CacheOfAMissingBitmapShowsTheFileBox) {
    ASSERT_TRUE(Load());
    std::filesystem::copy_file(UserCache(), folder.file("gone.rgn"));
    EXPECT_EQ(ReadRegionCache(folder.path(), "gone.bmp", nullptr, nullptr, CLR_INVALID, -1), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("File I/O error|" + folder.file("gone.bmp") + "\n", 0), 0u) << boxes[0];
    // No cache at all: nothing to report.
    EXPECT_EQ(ReadRegionCache(folder.path(), "face.bmp", nullptr, nullptr, CLR_INVALID, -1), nullptr);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(RegionCache, WindowSizedToTheBitmapAroundItsFrame) {
    HWND framed = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_CAPTION | WS_BORDER, 5, 5, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(framed, nullptr);
    Surface s(120, 70);
    HBITMAP bm = BitmapFromSurface(s);
    SizeWindowToBitmap(framed, bm);
    RECT client{}, window{};
    GetClientRect(framed, &client);
    GetWindowRect(framed, &window);
    EXPECT_EQ(client.right, 120);
    EXPECT_EQ(client.bottom, 70);
    EXPECT_EQ(window.left, 5);
    DeleteObject(bm);
    DestroyWindow(framed);
}

}  // namespace
