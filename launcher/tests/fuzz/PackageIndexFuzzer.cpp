// The launcher's trailer and entry reader over arbitrary bytes: every size and offset
// must be checked before use, and an accepted index must lie inside the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/PackageIndex.h"

namespace {

class MemoryBytes final : public launcher::PackageBytes {
public:
    MemoryBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint64_t Size() const override { return size_; }
    bool ReadAt(uint64_t offset, void* out, size_t n) const override {
        if (offset > size_ || n > size_ - offset) return false;
        std::memcpy(out, data_ + offset, n);
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    launcher::PackageIndex index;
    std::string error;
    if (launcher::ReadPackageIndex(MemoryBytes(data, size), index, error) == launcher::IndexResult::kOk) {
        if (index.entries.size() > 256) std::abort();
        for (const auto& e : index.entries)
            if (e.payloadOffset > size || e.payloadSize > size - e.payloadOffset || !launcher::IsPlainFileName(e.name))
                std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
