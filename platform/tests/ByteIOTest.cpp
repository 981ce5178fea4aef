/*
 * Tests that ByteWriter and ByteReader round-trip values, little-endian by default and big-endian
 * through the be forms. It also tests that a read past the end fails and leaves both the target
 * value and the offset unchanged.
 */
#include <gtest/gtest.h>

#include "platform/io/ByteReader.h"
#include "platform/io/ByteWriter.h"

using platform::io::ByteReader;
using platform::io::ByteWriter;

TEST(ByteIO, RoundTripLittleAndBigEndian) {
    ByteWriter w;
    w.u8(0xAB);
    w.u16(0x1234);
    w.i32(-5);
    w.u64(0x0102030405060708ull);
    w.f32(1.5f);
    w.u32be(0xCAFEBABE);
    // Little-endian: the low byte 0x34 of 0x1234 follows 0xAB at index 1.
    EXPECT_EQ(w.buffer()[1], 0x34);
    ByteReader r(w.buffer());
    uint8_t a; uint16_t b; int32_t c; uint64_t d; float e; uint32_t f;
    ASSERT_TRUE(r.u8(a) && r.u16(b) && r.i32(c) && r.u64(d) && r.f32(e) && r.u32be(f));
    EXPECT_EQ(a, 0xAB); EXPECT_EQ(b, 0x1234); EXPECT_EQ(c, -5);
    EXPECT_EQ(d, 0x0102030405060708ull); EXPECT_EQ(e, 1.5f); EXPECT_EQ(f, 0xCAFEBABEu);
    EXPECT_TRUE(r.atEnd());
}

TEST(ByteIO, ShortReadsFailWithoutMoving) {
    const uint8_t bytes[3] = {1, 2, 3};
    ByteReader r(bytes, 3);
    uint32_t v = 77;
    EXPECT_FALSE(r.u32(v));
    EXPECT_EQ(v, 77u);
    EXPECT_EQ(r.offset(), 0u);
    EXPECT_FALSE(r.skip(4));
    // A skip far past the end, even by the largest count, also fails.
    EXPECT_FALSE(r.skip(~uint64_t(0)));
    uint16_t h;
    EXPECT_TRUE(r.u16(h));
    EXPECT_FALSE(r.u16(h));
    EXPECT_EQ(r.remaining(), 1u);
}
