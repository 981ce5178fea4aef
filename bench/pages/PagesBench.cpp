// The page text encoding and a page of a 3 MB container.
#include "exportcontrol/pages/EncodeText.h"
#include "exportcontrol/pages/PageExport.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace exportcontrol::pages;

static void BM_EncodeText(benchmark::State& state) {
    std::vector<uint8_t> data(size_t(state.range(0)));
    // Index-derived bytes, so the input is the same on every run; range(0) is its length, 3 << 20
    // = 3,145,728 bytes.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 2654435761u >> 13);
    // EncodedLength sizes the buffer for the input, with one byte beyond it.
    std::vector<char> out(EncodedLength(data.size()) + 1);
    for (auto _ : state) benchmark::DoNotOptimize(EncodeText(data.data(), data.size(), out.data()));
    // Throughput is measured on input bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_EncodeText)->Arg(3 << 20);

static void BM_ExportHtml3MB(benchmark::State& state) {
    platform::io::PrivateTempDir dir;
    dir.Create("pagesbench-");
    std::vector<uint8_t> model(3 << 20), script(1000, 0);
    // i * 7 wraps at 256, so the model repeats every 256 bytes.
    for (size_t i = 0; i < model.size(); ++i) model[i] = uint8_t(i * 7);
    std::memcpy(script.data(), "ps2", 3);
    platform::io::WriteFileAtomically(dir.file("m.tjm"), model);
    platform::io::WriteFileAtomically(dir.file("s.tps"), script);
    PageInputs in;
    in.tjmPath = dir.file("m.tjm");
    in.tpsPath = dir.file("s.tps");
    // The templates come from the build's template folder; each pass writes page.html from the
    // atthtml.htm template.
    in.installFolder = QV_PAGE_TEMPLATES;
    for (auto _ : state)
        if (!ExportHTML(in, "atthtml.htm", dir.file("page.html"), false)) state.SkipWithError("no page");
}
BENCHMARK(BM_ExportHtml3MB)->Unit(benchmark::kMillisecond);
