// Profile files: one value read from a 100-key file (the file read and parsed afresh, as the
// profile call does), a key listing into a caller's buffer, and one locked write.
#include <benchmark/benchmark.h>

#include <span>
#include <string>

#include "platform/io/FileIO.h"
#include "platform/io/IniFile.h"
#include "platform/io/TempDir.h"

namespace {

struct ProfileFixture {
    platform::io::PrivateTempDir dir;
    std::string file;
    ProfileFixture() {
        dir.Create("profile-bench-");
        file = dir.file("settings.ini");
        // The text uses CRLF line endings and holds 4 sections of 25 keys; the value numbers run
        // s*25+k, so Section3's Key24 holds "value number 99".
        std::string text = "; a settings file of 100 keys in 4 sections\r\n";
        for (int s = 0; s < 4; ++s) {
            text += "\r\n[Section" + std::to_string(s) + "]\r\n";
            for (int k = 0; k < 25; ++k)
                text += "Key" + std::to_string(k) + " = \"value number " + std::to_string(s * 25 + k) + "\"\r\n";
        }
        platform::io::WriteFileAtomically(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
};

void BM_ProfileReadOfAHundredKeyFile(benchmark::State& state) {
    ProfileFixture f;
    char buffer[256];
    for (auto _ : state) {
        // This asks for the last key written, 3*25+24 = 99, but spells its section and key in a
        // different case than the file does.
        size_t n = platform::io::ProfileGetString(f.file, "section3", "KEY24", "", buffer, sizeof buffer);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ProfileReadOfAHundredKeyFile)->Unit(benchmark::kMicrosecond);

void BM_ProfileKeyListing(benchmark::State& state) {
    ProfileFixture f;
    // This buffer is larger than the 256 bytes above because it holds all 25 key names of a
    // section, not one value.
    char buffer[4096];
    for (auto _ : state) {
        // A null key asks for the section's key listing instead of one value.
        size_t n = platform::io::ProfileGetString(f.file, "Section2", nullptr, "", buffer, sizeof buffer);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ProfileKeyListing)->Unit(benchmark::kMicrosecond);

void BM_ProfileLockedWrite(benchmark::State& state) {
    ProfileFixture f;
    int i = 0;
    // The value counts up from 1, so each iteration writes text that differs from what the file
    // already holds.
    for (auto _ : state) platform::io::ProfileWriteString(f.file, "Section1", "Key7", std::to_string(++i));
}
BENCHMARK(BM_ProfileLockedWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
