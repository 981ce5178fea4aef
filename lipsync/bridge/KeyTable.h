#pragma once
// A growing table of visual keys in ascending time, as the lip-sync steps fill it.
#include <cstddef>
#include <vector>

#include "common/VisualKey.h"

namespace lipsync::bridge {

class KeyTable {
public:
    // Keeps the table when its capacity is at least n; otherwise grows the capacity to n
    // rounded up to 256 keys. False (and a diagnostic) when memory runs out.
    bool EnsureKeys(size_t n);
    // Appends a key, growing the table; false when it cannot grow (the key is dropped).
    bool Append(const VisualKey& key);
    void Clear() { keys_.clear(); }
    size_t Count() const { return keys_.size(); }
    size_t Capacity() const { return keys_.capacity(); }
    VisualKey& operator[](size_t i) { return keys_[i]; }
    const VisualKey& operator[](size_t i) const { return keys_[i]; }
    std::vector<VisualKey>& Keys() { return keys_; }
    const std::vector<VisualKey>& Keys() const { return keys_; }

private:
    std::vector<VisualKey> keys_;
};

}  // namespace lipsync::bridge
