#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace album {

// Where the header walk reads from: a file (read piece by piece) or bytes in memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads n bytes at `offset`; false when they are not all there.
    virtual bool ReadAt(uint64_t offset, void* out, size_t n) const = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(uint64_t offset, void* out, size_t n) const override;

private:
    std::span<const uint8_t> bytes_;
};

}  // namespace album
