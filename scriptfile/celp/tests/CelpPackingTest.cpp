// Frame packing: golden bytes, bit order and the exact inverse.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

#include "scriptfile/celp/Celp.h"

namespace {

// Views the record as its 29 int32 fields in order. This relies on CELPFRAME having no other
// members or padding.
int32_t* Fields(CELPFRAME& f) { return reinterpret_cast<int32_t*>(&f); }

// Widths of the 29 record fields in record order.
const int kWidths[29] = {3, 4, 4, 4, 4, 3, 3, 3, 3, 3,  // pairs
                         8, 6, 8, 6,                    // delays
                         5, 5, 5, 5,                    // pitch gains
                         9, 9, 9, 9,                    // codewords
                         5, 5, 5, 5,                    // codebook gains
                         1, 4, 1};

// Starts from zeros so that any byte CelpPack does not write reads 0 in the comparisons.
std::array<uint8_t, 18> Pack(const CELPFRAME& f) {
    std::array<uint8_t, 18> b{};
    EXPECT_EQ(CelpPack(&f, b.data()), kCelpOk);
    return b;
}

}  // namespace

// One field is set at a time, so exactly one byte is nonzero. Each value's low bit takes its first
// stream bit: pair 3 spans stream bits 7..10, so the value 2 sets bit 8. The 144 stream bits fill
// 16-bit words from the top bit down, each word stored low byte first. Bit 138 is word 8, bit 10,
// so it lands in byte 16 as 0x20.
TEST(CelpPacking, GoldenBytes) {
    struct Case {
        const char* what;
        int field;  // 0-based record position
        int32_t value;
        int byte;
        uint8_t expected;
    };
    const Case cases[] = {
        {"pair 1 = 5: stream bits 0 and 2", 0, 5, 1, 0xA0},
        {"pair 3 = 1: stream bit 7", 2, 1, 1, 0x01},
        {"pair 3 = 2: stream bit 8 lands in the low byte", 2, 2, 0, 0x80},
        {"expansion bit: stream bit 138", 26, 1, 16, 0x20},
        {"sync bit: stream bit 143", 28, 1, 16, 0x01},
    };
    for (const auto& c : cases) {
        CELPFRAME f{};
        Fields(f)[c.field] = c.value;
        const auto b = Pack(f);
        for (int i = 0; i < 18; ++i)
            EXPECT_EQ(b[i], i == c.byte ? c.expected : 0) << c.what << ", byte " << i;
        CELPFRAME back{};
        ASSERT_EQ(CelpUnpack(b.data(), &back), kCelpOk);
        EXPECT_EQ(std::memcmp(&back, &f, sizeof f), 0) << c.what;
    }
}

// Each field holds 1 and then its largest value. Equal popcounts show that no bit is lost, doubled
// or written into another field.
TEST(CelpPacking, EveryFieldRoundTripsAtItsExtremes) {
    for (int field = 0; field < 29; ++field) {
        const int32_t top = (1 << kWidths[field]) - 1;
        for (int32_t value : {int32_t{1}, top}) {
            CELPFRAME f{};
            Fields(f)[field] = value;
            const auto b = Pack(f);
            int bits = 0;
            for (uint8_t x : b) bits += __builtin_popcount(x);
            EXPECT_EQ(bits, __builtin_popcount(static_cast<unsigned>(value))) << "field " << field + 1;
            CELPFRAME back{};
            CelpUnpack(b.data(), &back);
            EXPECT_EQ(std::memcmp(&back, &f, sizeof f), 0) << "field " << field + 1 << " value " << value;
        }
    }
}

TEST(CelpPacking, RandomFramesRoundTrip) {
    std::mt19937 rng(1016);
    for (int trial = 0; trial < 500; ++trial) {
        CELPFRAME f{};
        // Masking to each width keeps every value packable, so unpacking must return the record
        // byte for byte.
        for (int i = 0; i < 29; ++i) Fields(f)[i] = static_cast<int32_t>(rng() & ((1u << kWidths[i]) - 1));
        CELPFRAME back{};
        CelpUnpack(Pack(f).data(), &back);
        ASSERT_EQ(std::memcmp(&back, &f, sizeof f), 0) << "trial " << trial;
    }
}

// Only the low bits are packed: 512 in 9 bits gives 0, 69 in 6 bits gives 5, and -1 in 3 bits
// gives 7.
TEST(CelpPacking, OnlyTheLowBitsOfEachFieldAreWritten) {
    CELPFRAME f{};
    f.codeword[2] = 512;
    f.delay[1] = 64 + 5;
    f.lsp[0] = -1;  // all ones: 7 in three bits
    CELPFRAME back{};
    CelpUnpack(Pack(f).data(), &back);
    EXPECT_EQ(back.codeword[2], 0);
    EXPECT_EQ(back.delay[1], 5);
    EXPECT_EQ(back.lsp[0], 7);
}

TEST(CelpPacking, NullArguments) {
    CELPFRAME f{};
    uint8_t b[18] = {};
    EXPECT_EQ(CelpPack(nullptr, b), kCelpBadArgument);
    EXPECT_EQ(CelpPack(&f, nullptr), kCelpBadArgument);
    EXPECT_EQ(CelpUnpack(nullptr, &f), kCelpBadArgument);
    EXPECT_EQ(CelpUnpack(b, nullptr), kCelpBadArgument);
}
