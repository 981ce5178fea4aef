// Album thumbnails and column details: the thumbnail of the bundled model (its face picture
// read from the file and fitted into 75), its header details, and a script's length.
#include <benchmark/benchmark.h>

#include <string>

#include "album/data/ThumbnailExtractor.h"

namespace {

const std::string kModel = std::string(QV_SOURCE_DIR) + "/data/models/astronaut.tjm";
const std::string kScript = std::string(QV_SOURCE_DIR) + "/data/samples/greeting.tps";

void BM_ModelThumbnail(benchmark::State& state) {
    const album::CThumbnailExtractor extractor(75);
    for (auto _ : state) {
        auto thumb = extractor.ModelThumbnail(kModel);
        if (!thumb) state.SkipWithError("the bundled model gives no thumbnail");
        benchmark::DoNotOptimize(thumb);
    }
}
BENCHMARK(BM_ModelThumbnail)->Unit(benchmark::kMillisecond);

void BM_ReadModelInfo(benchmark::State& state) {
    const album::CThumbnailExtractor extractor;
    album::ModelInfo info;
    for (auto _ : state) {
        if (!extractor.ReadModelInfo(kModel, info)) state.SkipWithError("the bundled model is not readable");
        benchmark::DoNotOptimize(info);
    }
}
BENCHMARK(BM_ReadModelInfo)->Unit(benchmark::kMicrosecond);

void BM_ReadScriptInfo(benchmark::State& state) {
    const album::CThumbnailExtractor extractor;
    album::ScriptInfo info;
    for (auto _ : state) {
        if (!extractor.ReadScriptInfo(kScript, info)) state.SkipWithError("the bundled script is not readable");
        benchmark::DoNotOptimize(info);
    }
}
BENCHMARK(BM_ReadScriptInfo)->Unit(benchmark::kMicrosecond);

}  // namespace
