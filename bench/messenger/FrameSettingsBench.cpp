// The messenger's settings read on entering the page when the stored frame is gone: the
// repair searches 300 installed frames (ten categories of 30) for the first complete one
// and writes the frame keys. "Last" leaves every frame but the last one incomplete.
#include "modules/card/settings/tests/CardFixture.h"
#include "modules/messenger/settings/FrameState.h"
#include "modules/messenger/settings/tests/FrameFixture.h"

#include "platform/io/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void Repair(benchmark::State& state, bool onlyLastComplete) {
    platform::io::PrivateTempDir dir;
    dir.Create("framebench-");
    for (int c = 0; c < 10; ++c)
        for (int f = 0; f < 30; ++f) {
            const bool last = c == 9 && f == 29;
            frametest::MakeFrame(dir.path(), "cat" + std::to_string(c), "frame" + std::to_string(100 + f),
                                 onlyLastComplete && !last ? "_s.jpg" : "");
        }
    cardtest::Put(dir.file("tjm/people/a.tjm"), "model");
    cardtest::Put(dir.file("tps/hello/a.tps"), "script");
    card::settings::CardFolders folders{dir.path()};
    const std::string settings = dir.file("DefaultFrameTemp.ini");
    const std::string stored = "[Main]\r\nFrameName=\"gone\"\r\nTjmFile=\"people\\a.tjm\"\r\nTpsFile=\"hello\\a.tps\"\r\n"
                               "content=\"cat0\\gone.cnt\"\r\nrgn=\"cat0\\gone.rgn\"\r\nmask=\"cat0\\gone_m.jpg\"\r\n";
    for (auto _ : state) {
        state.PauseTiming();
        cardtest::Put(settings, stored);
        state.ResumeTiming();
        bool ok = false;
        const auto st = messenger::settings::LoadFrameState(folders, settings, false, ok);
        if (!ok) state.SkipWithError("no frame");
        benchmark::DoNotOptimize(st);
    }
}

void BM_FrameRepairFirstComplete(benchmark::State& state) { Repair(state, false); }
void BM_FrameRepairLastComplete(benchmark::State& state) { Repair(state, true); }
BENCHMARK(BM_FrameRepairFirstComplete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameRepairLastComplete)->Unit(benchmark::kMillisecond);

}  // namespace
