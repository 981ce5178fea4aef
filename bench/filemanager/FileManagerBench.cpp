// The file manager's import beside cp: 100 files of 2 MB copied into an album category in
// the same temporary folder, both reading the same (cached) sources. And the preview: a
// sample model's first frame painted after the model is loaded, as a selection does.
// Run with QV_PRESENTER=headless for the preview without a display.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "modules/filemanager/main/ImportFiles.h"
#include "photoplayer/PhotoPlayerCtrl.h"
#include "photoplayer/QVPhotoPlayer.h"
#include "platform/io/TempDir.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace fs = std::filesystem;
namespace win = platform::win;

namespace {

// 100 files of 2 << 20 = 2 MiB each, 200 MiB in all.
constexpr int kFiles = 100;
constexpr size_t kFileSize = 2u << 20;

// Builds the source folder of random .tjm files and names the album target beside it, both inside
// one private temp folder.
struct ImportFixture {
    platform::io::PrivateTempDir dir;
    std::string source, target;
    std::vector<std::string> files;
    ImportFixture() {
        dir.Create("mgr-import-bench-");
        source = dir.file("source");
        target = dir.file("album");
        fs::create_directories(source);
        std::mt19937 random(7);
        std::string bytes(kFileSize, '\0');
        for (int i = 0; i < kFiles; ++i) {
            // The generator keeps running from file to file, so every file gets different bytes.
            for (char& c : bytes) c = char(random());
            const std::string path = source + "/model" + std::to_string(i) + ".tjm";
            std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
            files.push_back(path);
        }
    }
    // Outside the timing: the last run's copies gone and written back, so that neither
    // side pays for the other's dirty pages.
    void EmptyTarget() {
        // Removing and recreating the target folder lets each copy start into an empty folder.
        fs::remove_all(target);
        fs::create_directories(target);
        ::sync();
    }
};

// Function-local static, so the 200 MiB of sources is written once, on first use, and shared by
// both the import and the cp benchmarks in this process.
ImportFixture& Fixture() {
    static ImportFixture fixture;
    return fixture;
}

void BM_ImportHundredFiles(benchmark::State& state) {
    ImportFixture& f = Fixture();
    for (auto _ : state) {
        // Emptying and syncing the target is excluded from the timing.
        state.PauseTiming();
        f.EmptyTarget();
        state.ResumeTiming();
        const filemanager::ImportOutcome out = filemanager::ImportFiles(f.files, f.target, {}, album::DisplayType::Models);
        // An import that copied fewer than 100 files marks the run as an error rather than
        // reporting a misleading speed.
        if (out.copied.size() != size_t(kFiles)) state.SkipWithError("not every file was copied");
    }
    // Bytes are counted as iterations * 100 * 2 MiB, the same formula as for cp, so the two rates
    // compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileSize));
}
// Fixed at 10 iterations and 3 repetitions, so both sides do the same amount of work.
BENCHMARK(BM_ImportHundredFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);

void BM_CpHundredFiles(benchmark::State& state) {
    ImportFixture& f = Fixture();
    // The paths are single-quoted, but the glob sits outside the quotes so the shell expands it.
    const std::string command = "cp -f '" + f.source + "'/*.tjm '" + f.target + "'/";
    for (auto _ : state) {
        state.PauseTiming();
        f.EmptyTarget();
        state.ResumeTiming();
        // A nonzero status from the shell is reported as an error.
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileSize));
}
BENCHMARK(BM_CpHundredFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);

// Resolves a path under QV_SOURCE_DIR, or relative to the working directory if it is unset.
std::string Sample(const char* relative) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root ? root : ".") + "/" + relative;
}

void BM_FirstPreviewFrameOfASelectedModel(benchmark::State& state) {
    win::WNDCLASS wc{};
    wc.lpfnWndProc = win::DefWindowProc;
    wc.lpszClassName = "MgrPreviewBenchHost";
    win::RegisterClass(wc);
    win::HWND host = win::CreateWindowEx(0, "MgrPreviewBenchHost", "preview", win::WS_POPUP | win::WS_VISIBLE, 0, 0,
                                         240, 280, nullptr, nullptr, nullptr, nullptr);
    // The control is created with new and attached to the host. The local reference is released
    // right after Attach; the player is released before the host is destroyed.
    auto* control = new photoplayer::CPhotoPlayerCtrl;
    photoplayer::QVPhotoPlayer player;
    player.Attach(control, host);
    control->Release();
    const std::string model = Sample("data/models/astronaut.tjm");
    for (auto _ : state) {
        // Each iteration reloads the model and then paints at once. InvalidateRect marks the whole
        // client area, and UpdateWindow sends WM_PAINT directly instead of waiting in the queue.
        player.LoadModel(model);
        win::InvalidateRect(player.Window(), nullptr, 0);
        win::UpdateWindow(player.Window());
        // The load is checked after painting, so a failed load still shows up as an error rather
        // than as a fast frame.
        if (player.ModelLoaded() == 0) state.SkipWithError(("the model did not load: " + model).c_str());
    }
    player.Release();
    win::DestroyWindow(host);
}
BENCHMARK(BM_FirstPreviewFrameOfASelectedModel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
