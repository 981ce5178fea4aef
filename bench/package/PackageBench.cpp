// A talking-message package over a 3 MB model: the launcher, the player, the model and the
// script, each as a cabinet.
#include "exportcontrol/package/PackageMethods.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Whole-file copy handed to PackExe as its copy function; false when the read or the atomic write
// fails.
static bool CopyBytes(const std::string& from, const std::string& to) {
    std::vector<uint8_t> b;
    return platform::io::ReadFileBytes(from, b) && platform::io::WriteFileAtomically(to, b);
}

static void BM_PackExe3MB(benchmark::State& state) {
    platform::io::PrivateTempDir dir;
    dir.Create("packagebench-");
    const std::string install = dir.file("install"), temp = dir.file("tmp");
    // The launcher and player are linked, not copied, from the build's paths; without both the run
    // is skipped.
    mkdir(install.c_str(), 0700);
    mkdir(temp.c_str(), 0700);
    if (symlink(UNFURLER_PATH, (install + "/unfurler.exe").c_str()) != 0 ||
        symlink(POSTPLAYER_PATH, (install + "/postplayer.exe").c_str()) != 0) {
        state.SkipWithError("no launcher or player");
        return;
    }
    // A model of little redundancy, as a real one of that size is.
    std::vector<uint8_t> model(3 << 20), script(1000, 0);
    // Xorshift32 with shifts 13, 17 and 5 from a nonzero seed; each byte is the state's top eight
    // bits.
    uint32_t x = 2463534242u;
    for (auto& b : model) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = uint8_t(x >> 24);
    }
    std::memcpy(script.data(), "ps2", 3);
    platform::io::WriteFileAtomically(dir.file("Hello model.tjm"), model);
    platform::io::WriteFileAtomically(dir.file("greeting.tps"), script);
    exportcontrol::PackExeInputs in{install, dir.file("Hello model.tjm"), dir.file("greeting.tps"), temp, CopyBytes};
    std::string error;
    // Each pass rewrites talk.exe from the same inputs; an error skips the run with the packer's
    // message.
    for (auto _ : state)
        if (!exportcontrol::PackExe(in, dir.file("talk.exe"), &error)) state.SkipWithError(error.c_str());
    // Only the model counts as processed: 3 << 20 = 3,145,728 bytes per iteration.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(model.size()));
}
BENCHMARK(BM_PackExe3MB)->Unit(benchmark::kMillisecond)->UseRealTime();
