// The plain functions under a memory limit: allocations above a threshold fail, and every
// call must answer a code instead of letting std::bad_alloc out to its C caller.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "lipsync/ResultCodes.h"
#include "lipsync/api/Murmex.h"
#include "lipsync/network/EnergyNetwork.h"
#include "lipsync/tests/TestWav.h"
#include "platform/io/TempDir.h"

namespace {
// Allocations larger than this fail while it is not zero.
std::atomic<size_t> g_failAbove{0};

void* allocate(size_t size) {
    size_t limit = g_failAbove.load(std::memory_order_relaxed);
    if (limit != 0 && size > limit) return nullptr;
    return std::malloc(size ? size : 1);
}
}  // namespace

// Every plain form is replaced, so allocation and release always pair malloc with free.
// (GCC cannot see that the replaced forms pair up, and warns on each free.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return ::operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

TEST(OutOfMemory, NoExceptionLeavesTheEngine) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("lipsync-oom-"));
    const std::string data = dir.file("OsculaData");
    std::string error;
    ASSERT_TRUE(lipsync::WriteEnergyDataFolder(data, 8, &error)) << error;
    // Ten seconds of a tone at 16 kHz: 320 kB of samples, which stay in the file; the
    // analysis reads them a window of 32 kB at a time.
    std::vector<int32_t> s(160000);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int32_t>(9000 * std::sin(0.05 * double(i)));
    const std::string wav = dir.file("tone.wav");
    WriteTestWav(wav, s, 16000);

    // Limits that fail the load, the resampled copy or the passes of the analysis.
    for (size_t limit : {size_t(4096), size_t(64) << 10, size_t(300) << 10, size_t(1) << 20, size_t(2) << 20}) {
        ASSERT_EQ(MurmexStartupLibrary(data.c_str()), 0);
        MurmexAnalysis* a = reinterpret_cast<MurmexAnalysis*>(1);
        g_failAbove = limit;
        int32_t code = lipsync::kMurmexInternalError;
        try {
            code = MurmexAnalyzeSoundFile(&a, wav.c_str(), "a tone", nullptr);
        } catch (...) {
            g_failAbove = 0;
            ADD_FAILURE() << "an exception left the engine at a limit of " << limit << " bytes";
        }
        g_failAbove = 0;
        if (code == 0) {
            EXPECT_EQ(MurmexFreeAnalysis(&a), 0);
        } else {
            EXPECT_TRUE(code == lipsync::kMurmexOutOfMemory || code == lipsync::kMurmexAnalysisFailed) << std::hex << code;
            EXPECT_EQ(a, nullptr);
        }
        if (limit < 32768) {
            EXPECT_EQ(code, lipsync::kMurmexOutOfMemory) << limit << ": the samples' window cannot be read";
        }
        EXPECT_EQ(MurmexShutdownLibrary(), 0);
    }
    // Without a limit the same call succeeds.
    ASSERT_EQ(MurmexStartupLibrary(data.c_str()), 0);
    MurmexAnalysis* a = nullptr;
    EXPECT_EQ(MurmexAnalyzeSoundFile(&a, wav.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(MurmexFreeAnalysis(&a), 0);
    EXPECT_EQ(MurmexShutdownLibrary(), 0);
}
