// Encoding and decoding allocate nothing: only the create calls do. This file replaces the
// global operator new of the test program to count allocations.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "scriptfile/celp/tests/CelpTestSupport.h"

namespace {
std::atomic<long> g_allocations{0};
}

// GCC takes the free() inside a replaced operator delete for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

TEST(CelpAllocation, FramesAllocateNothing) {
    CelpTablesScope tables;
    const CELPCONFIG config{16};
    CelpEncoder* enc = nullptr;
    CelpDecoder* dec = nullptr;
    const long before = g_allocations;
    ASSERT_EQ(CelpCreateEncoder(&config, &enc), kCelpOk);
    ASSERT_EQ(CelpCreateDecoder(&config, &dec), kCelpOk);
    EXPECT_EQ(g_allocations - before, 2);

    int16_t pcm[kCelpFrameSamples];
    for (int i = 0; i < kCelpFrameSamples; ++i) pcm[i] = static_cast<int16_t>((i * 7919) % 4001 - 2000);
    const long start = g_allocations;
    for (int k = 0; k < 10; ++k) {
        CELPFRAME frame{};
        uint8_t bytes[kCelpFrameBytes];
        CelpEncode(enc, pcm, &frame);
        CelpPack(&frame, bytes);
        CelpUnpack(bytes, &frame);
        CelpDecode(dec, &frame, pcm);
    }
    EXPECT_EQ(g_allocations - start, 0);
    CelpFreeEncoder(enc);
    CelpFreeDecoder(dec);
}
