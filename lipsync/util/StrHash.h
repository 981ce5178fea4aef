#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lipsync {

// The 23-bit string hash of the layer: only the low 7 bits of every byte count.
inline uint32_t SstrhashValue(std::string_view key) {
    uint32_t h = 0;
    for (unsigned char b : key) h = ((h << 7) & 0x7FFF80u) | (((h >> 16) ^ (h >> 2) ^ b) & 0x7Fu);
    return h;
}

[[noreturn]] void SstrhashDuplicate(const std::string& key);
[[noreturn]] void SstrhashTooMany(int32_t count);
[[noreturn]] void SstrhashInternal();

// A string hash table with open addressing and linear probing: 512 slots at first, grown
// fourfold before an add that would reach a load of 0.7, at most 8388608 slots. Entries
// are never removed; adding a key that is already present is fatal.
template <class V>
class SStrHash {
public:
    static constexpr int32_t kInitialSlots = 512;
    static constexpr int32_t kMaxSlots = 8388608;

    SStrHash() : slots_(kInitialSlots), mask_(kInitialSlots - 1) {}

    int32_t SlotCount() const { return static_cast<int32_t>(slots_.size()); }
    int32_t Mask() const { return mask_; }
    int32_t Count() const { return count_; }

    void Add(std::string key, V value) {
        if (count_ >= 0.7 * static_cast<double>(slots_.size())) grow();
        insert(std::move(key), std::move(value));
    }

    const V* Get(std::string_view key) const {
        int32_t s = find(key);
        return s < 0 ? nullptr : &slots_[s].value;
    }
    V* Get(std::string_view key) {
        int32_t s = find(key);
        return s < 0 ? nullptr : &slots_[s].value;
    }
    bool Has(std::string_view key) const { return find(key) >= 0; }

    // The slot that holds the key, -1 when it is absent.
    int32_t SlotOf(std::string_view key) const { return find(key); }

    // All pairs in ascending byte order of the keys.
    std::vector<std::pair<std::string, V>> Read() const {
        std::vector<std::pair<std::string, V>> out;
        out.reserve(count_);
        for (const Slot& s : slots_)
            if (s.used) out.emplace_back(s.key, s.value);
        if (static_cast<int32_t>(out.size()) != count_) SstrhashInternal();
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return out;
    }
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (auto& [k, v] : Read()) keys.push_back(k);
        return keys;
    }

private:
    struct Slot {
        bool used = false;
        std::string key;
        V value{};
    };

    int32_t find(std::string_view key) const {
        uint32_t s = SstrhashValue(key) & static_cast<uint32_t>(mask_);
        while (slots_[s].used) {
            if (slots_[s].key == key) return static_cast<int32_t>(s);
            s = (s + 1) & static_cast<uint32_t>(mask_);
        }
        return -1;
    }

    void insert(std::string key, V value) {
        uint32_t s = SstrhashValue(key) & static_cast<uint32_t>(mask_);
        while (slots_[s].used) {
            if (slots_[s].key == key) SstrhashDuplicate(key);
            s = (s + 1) & static_cast<uint32_t>(mask_);
        }
        slots_[s].used = true;
        slots_[s].key = std::move(key);
        slots_[s].value = std::move(value);
        ++count_;
    }

    void grow() {
        if (slots_.size() * 4 > static_cast<size_t>(kMaxSlots)) SstrhashTooMany(count_);
        std::vector<Slot> old(slots_.size() * 4);
        old.swap(slots_);
        mask_ = mask_ * 4 + 3;
        count_ = 0;
        for (Slot& s : old)
            if (s.used) insert(std::move(s.key), std::move(s.value));
    }

    std::vector<Slot> slots_;
    int32_t mask_;
    int32_t count_ = 0;
};

}  // namespace lipsync
