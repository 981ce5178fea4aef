/*
 * Reads fixed-width integers, floats, raw bytes and views of a span it does not own, moving one
 * position forward through it. The bytes must outlive the reader and every span returned by view,
 * since views point into them. Little-endian is the default, and the names ending in "be" read
 * big-endian.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace platform::io {

// Bounds-checked little-endian reader over a byte range. Every read checks the bytes
// left first; a failed read leaves the position unchanged and returns false.
class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const uint8_t> bytes) : data_(bytes) {}
    ByteReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data), size) {}

    size_t size() const { return data_.size(); }
    size_t offset() const { return pos_; }
    // This never wraps, because pos_ only changes through seek (at most size) or through reads
    // checked against remaining first.
    size_t remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ == data_.size(); }
    const uint8_t* current() const { return data_.data() + pos_; }

    bool seek(size_t offset) {
        if (offset > data_.size()) return false;
        pos_ = offset;
        return true;
    }
    // This takes 64 bits so a length read with u64 can be passed as is. The check runs before
    // narrowing to size_t, so a huge count fails instead of wrapping.
    bool skip(uint64_t n) {
        if (n > remaining()) return false;
        pos_ += static_cast<size_t>(n);
        return true;
    }
    bool bytes(void* out, size_t n) {
        if (n > remaining()) return false;
        // The copy is skipped for zero bytes, so a null out is accepted when n is 0.
        if (n) std::memcpy(out, data_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    // A view of the next n bytes, consumed; empty span and false when they are not there.
    bool view(size_t n, std::span<const uint8_t>& out) {
        if (n > remaining()) return false;
        out = data_.subspan(pos_, n);
        pos_ += n;
        return true;
    }
    bool u8(uint8_t& v) { return bytes(&v, 1); }
    bool u16(uint16_t& v) { return little(v); }
    bool u32(uint32_t& v) { return little(v); }
    bool u64(uint64_t& v) { return little(v); }
    bool i16(int16_t& v) { return little(v); }
    bool i32(int32_t& v) { return little(v); }
    bool i64(int64_t& v) { return little(v); }
    bool f32(float& v) {
        uint32_t raw;
        if (!u32(raw)) return false;
        // The four bytes are reinterpreted as they stand, so this assumes float is a 4-byte type
        // with the platform's byte order matching its integers.
        std::memcpy(&v, &raw, 4);
        return true;
    }
    bool u16be(uint16_t& v) { return big(v); }
    bool u32be(uint32_t& v) { return big(v); }

private:
    template <class T>
    bool little(T& v) {
        if (sizeof(T) > remaining()) return false;
        // The bytes are gathered in the unsigned type so no shift reaches a sign bit. For example,
        // bytes FE FF read by i16 give 0xFFFE, cast to -2.
        std::make_unsigned_t<T> r = 0;
        for (size_t i = 0; i < sizeof(T); ++i) r |= static_cast<std::make_unsigned_t<T>>(data_[pos_ + i]) << (8 * i);
        v = static_cast<T>(r);
        pos_ += sizeof(T);
        return true;
    }
    template <class T>
    bool big(T& v) {
        if (sizeof(T) > remaining()) return false;
        // The most significant byte comes first: bytes 12 34 give 0x1234. It is only used with
        // unsigned types here.
        T r = 0;
        for (size_t i = 0; i < sizeof(T); ++i) r = static_cast<T>((r << 8) | data_[pos_ + i]);
        v = r;
        pos_ += sizeof(T);
        return true;
    }

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

}  // namespace platform::io
