/*
 * Builds a byte buffer by appending integers, floats and raw bytes, little-endian unless the name
 * ends in "be". The writer owns the buffer, and buffer() exposes it for taking or direct change.
 * Every call but patchU32 only appends.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace platform::io {

// Little-endian writer that appends to a growing byte buffer.
class ByteWriter {
public:
    std::vector<uint8_t>& buffer() { return buf_; }
    const std::vector<uint8_t>& buffer() const { return buf_; }
    size_t size() const { return buf_.size(); }

    void bytes(const void* data, size_t n) {
        // Returning early for zero bytes lets data be null then.
        if (!n) return;
        size_t old = buf_.size();
        buf_.resize(old + n);
        std::memcpy(buf_.data() + old, data, n);
    }
    void bytes(std::span<const uint8_t> s) { bytes(s.data(), s.size()); }
    void zeros(size_t n) { buf_.insert(buf_.end(), n, 0); }
    void u8(uint8_t v) { buf_.push_back(v); }
    void u16(uint16_t v) { little(v); }
    void u32(uint32_t v) { little(v); }
    void u64(uint64_t v) { little(v); }
    void i16(int16_t v) { little(static_cast<uint16_t>(v)); }
    void i32(int32_t v) { little(static_cast<uint32_t>(v)); }
    void i64(int64_t v) { little(static_cast<uint64_t>(v)); }
    void f32(float v) {
        uint32_t raw;
        std::memcpy(&raw, &v, 4);
        u32(raw);
    }
    void u16be(uint16_t v) { u8(static_cast<uint8_t>(v >> 8)); u8(static_cast<uint8_t>(v)); }
    // The high half goes first: 0x11223344 is written as 11 22 33 44.
    void u32be(uint32_t v) { u16be(static_cast<uint16_t>(v >> 16)); u16be(static_cast<uint16_t>(v)); }
    // Overwrites 4 bytes at an earlier offset (sizes patched after the body is known).
    void patchU32(size_t offset, uint32_t v) {
        // at() throws std::out_of_range at the first byte past the end, and bytes before it are
        // already overwritten. The order is little-endian, as u32.
        for (int i = 0; i < 4; ++i) buf_.at(offset + i) = static_cast<uint8_t>(v >> (8 * i));
    }

private:
    template <class T>
    void little(T v) {
        for (size_t i = 0; i < sizeof(T); ++i) buf_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t> buf_;
};

}  // namespace platform::io
