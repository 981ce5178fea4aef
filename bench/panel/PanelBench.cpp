// Panel hot paths: window regions from bitmaps and from their caches, loading a content,
// repainting an 800x600 panel of 60 children and one child's hover change, and the memory a
// loaded and shown panel costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "panel/content/Content.h"
#include "panel/content/ContentFileImage.h"
#include "panel/region/BitmapRegion.h"
#include "panel/region/RegionCache.h"
#include "platform/image/ImageLibrary.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Bmp.h"
#include "platform/win/Gdi.h"
#include "platform/win/Presenter.h"
#include "platform/win/User.h"
#include "platform/win/headless/HeadlessPresenter.h"

using namespace platform::win;
using namespace panel;

namespace {

// Sixty children in a grid of ten columns by six rows fit inside the 800x600 panel (see the layout
// in PanelFiles).
constexpr int kW = 800, kH = 600, kChildren = 60;

// The background: rounded corners in the key colour around a grey field with stripes.
std::unique_ptr<Surface> MakeBackground() {
    auto bg = std::make_unique<Surface>(kW, kH);
    Surface& s = *bg;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // dx and dy are how far a pixel lies past the 12-pixel inset; only in the corners are
            // both nonzero. E.g. (0,0): 12² + 12² = 288 > 144, key colour; (5,20): 7² = 49,
            // inside; along an edge the sum is at most 144, so edges stay inside.
            const int dx = std::max({12 - x, x - (kW - 13), 0}), dy = std::max({12 - y, y - (kH - 13), 0});
            const bool out = dx * dx + dy * dy > 144;
            // Inside, 40-pixel squares alternate between two greys as a checkerboard.
            s.at(x, y) = out ? 0xFFFF00FF : ((x / 40 + y / 40) % 2 ? 0xFFC0C8D0 : 0xFFB0B8C0);
        }
    return bg;
}

class PanelFiles {
public:
    // Builds every file once: the background as 24-bit BMP and JPEG, an 800x60 face in one colour
    // as BMP and JPEG, and the panel.cnt content that names them.
    PanelFiles() {
        dir_.Create("panel-bench-");
        // The data root points at this folder for the object's lifetime; the destructor resets it
        // to empty.
        platform::io::SetDataRoot(dir_.path());
        const std::unique_ptr<Surface> picture = MakeBackground();
        const Surface& bg = *picture;
        WriteBmpFile(dir_.file("bg.bmp"), bg, 24);
        Surface face(80 * 10, 30 * 2, 0xFF3060A0);
        WriteBmpFile(dir_.file("face.bmp"), face, 24);
        std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint32_t p = bg.at(x, y);
                uint8_t* d = &rgb[(size_t(y) * kW + x) * 3];
                // Bits 16-23 go first, then 8-15, then 0-7, the order the RGB layout string below
                // names.
                d[0] = uint8_t(p >> 16), d[1] = uint8_t(p >> 8), d[2] = uint8_t(p);
            }
        std::vector<uint8_t> jpg;
        platform::image::EncodePicture(rgb.data(), kW, kH, "RGB", platform::image::PictureFormat::Jpeg, jpg, nullptr,
                                       90);
        platform::io::WriteFileAtomically(dir_.file("bg.jpg"), jpg);
        std::vector<uint8_t> fjpg(size_t(800) * 60 * 3, 0x80);
        platform::image::EncodePicture(fjpg.data(), 800, 60, "RGB", platform::image::PictureFormat::Jpeg, jpg,
                                       nullptr, 90);
        platform::io::WriteFileAtomically(dir_.file("face.jpg"), jpg);
        ContentFileImage cnt;
        SetNameField(cnt.background, "bg", '\0');
        SetNameField(cnt.face, "face", '\0');
        for (int i = 0; i < kChildren; ++i) {
            // Ten per row: x = 20 + col * 76, y = 20 + row * 90; the last child (i = 59) sits at
            // 704,470 and its 70x30 box ends at 774,500, inside the panel.
            const int16_t x = int16_t(20 + (i % 10) * 76), y = int16_t(20 + (i / 10) * 90);
            const CntRect16 r{x, y, 70, 30};
            char name[8];
            // Names run from B0 to B59, at most three characters plus the terminator, within the
            // 8-byte buffer.
            std::snprintf(name, sizeof name, "B%d", i);
            cnt.records.push_back(MakeChildRecord(name, r, r, int16_t((i % 10) * 80), 0, 0));
        }
        platform::io::WriteFileAtomically(dir_.file("panel.cnt"), EncodeContentFile(cnt));
    }
    ~PanelFiles() { platform::io::SetDataRoot({}); }
    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }

private:
    platform::io::PrivateTempDir dir_;
};

// Function-local static: the files are built on first use and shared by every benchmark after it.
PanelFiles& Files() {
    static PanelFiles files;
    return files;
}

void EnsurePresenter() {
    // The static initializer installs the 1024x768 headless presenter only on the first call.
    static bool done = [] {
        SetPresenter(std::make_unique<HeadlessPresenter>(1024, 768));
        return true;
    }();
    (void)done;
}

void BitmapToRegion800x600(benchmark::State& state) {
    // The bitmap is built once; only region building is timed, and each region is deleted in the
    // loop so GDI objects do not pile up.
    HBITMAP bm = BitmapFromSurface(*MakeBackground());
    for (auto _ : state) {
        HRGN rgn = BitmapToRegion(nullptr, bm, CLR_INVALID, -1);
        benchmark::DoNotOptimize(rgn);
        DeleteObject(rgn);
    }
    DeleteObject(bm);
}
BENCHMARK(BitmapToRegion800x600)->Unit(benchmark::kMillisecond);

void RegionCacheLoad800x600(benchmark::State& state) {
    PanelFiles& f = Files();
    HBITMAP bm = LoadBitmapFromFile(f.file("bg.bmp"));
    HRGN first = ContentBackgroundRegion(f.path(), "bg.bmp", nullptr, bm);  // writes the cache
    DeleteObject(first);
    // Every pass reads the cache the call above wrote; a missing region skips the run.
    for (auto _ : state) {
        HRGN rgn = ReadRegionCache(f.path(), "bg.bmp", nullptr, bm, CLR_INVALID, -1);
        if (!rgn) state.SkipWithError("no cached region");
        DeleteObject(rgn);
    }
    DeleteObject(bm);
}
BENCHMARK(RegionCacheLoad800x600)->Unit(benchmark::kMillisecond);

void ContentLoad(benchmark::State& state, const char* ext) {
    EnsurePresenter();
    PanelFiles& f = Files();
    for (auto _ : state) {
        // Each pass creates and closes a whole content; ext selects the bmp or jpg images
        // PanelFiles wrote.
        CContent content;
        if (!content.Create(nullptr, 0, 0, WS_POPUP, f.path().c_str(), "panel.cnt", f.path().c_str(), ext, 0))
            state.SkipWithError(content.lastErrorDetail().c_str());
        content.Close();
    }
}
BENCHMARK_CAPTURE(ContentLoad, TwoBmps, "bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ContentLoad, TwoJpgs, "jpg")->Unit(benchmark::kMillisecond);

// Repaints every window of the shown panel and composes it.
void RepaintAndCompose60Children(benchmark::State& state) {
    EnsurePresenter();
    PanelFiles& f = Files();
    CContent content;
    HWND hwnd = content.Create(nullptr, 0, 0, WS_POPUP, f.path().c_str(), "panel.cnt", f.path().c_str(), "bmp", 0);
    content.ShowContent(SW_SHOW);
    // Every even-indexed child is marked hovered, 30 of the 60 when all load.
    for (int i = 0; i < content.m_count; i += 2) content.m_children[i].state = kCntHover;
    for (auto _ : state) {
        // RDW_ALLCHILDREN invalidates the whole window tree, so each pass repaints all windows
        // before composing.
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        PaintPendingNow();
        auto s = ComposeWindow(hwnd);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(RepaintAndCompose60Children)->Unit(benchmark::kMillisecond);

// One child goes from normal to hovered and back: its image window repaints and the panel
// is presented.
void OneHoverChange(benchmark::State& state) {
    EnsurePresenter();
    PanelFiles& f = Files();
    CContent content;
    content.Create(nullptr, 0, 0, WS_POPUP, f.path().c_str(), "panel.cnt", f.path().c_str(), "bmp", 0);
    content.ShowContent(SW_SHOW);
    // The first show is painted before timing, so the loop measures only the hover change.
    PaintPendingNow();
    CNTCHILD& c = content.m_children[17];
    for (auto _ : state) {
        // XOR toggles the hover bit, so passes alternate between normal and hovered for child 17.
        c.state ^= kCntHover;
        ShowWindow(c.hImage, SW_SHOWNA);
        InvalidateRect(c.hImage, nullptr, TRUE);
        PaintPendingNow();
    }
}
BENCHMARK(OneHoverChange)->Unit(benchmark::kMicrosecond);

long ResidentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    // The second statm field is resident pages; e.g. with 4096-byte pages each counts 4 KiB. A
    // missing or unreadable file yields 0.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The resident memory a loaded and shown panel adds (counter "MiB").
void LoadedPanelMemory(benchmark::State& state) {
    EnsurePresenter();
    PanelFiles& f = Files();
    double mib = 0;
    // One iteration only, so MiB is a single before-and-after difference, taken after the first
    // paint and before Close.
    for (auto _ : state) {
        const long before = ResidentKiB();
        CContent content;
        content.Create(nullptr, 0, 0, WS_POPUP, f.path().c_str(), "panel.cnt", f.path().c_str(), "bmp", 0);
        content.ShowContent(SW_SHOW);
        PaintPendingNow();
        // The KiB difference over 1024; e.g. 20,480 KiB gives 20 MiB.
        mib = double(ResidentKiB() - before) / 1024.0;
        content.Close();
    }
    state.counters["MiB"] = mib;
}
BENCHMARK(LoadedPanelMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
