#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace lipsync {

[[noreturn]] void SstackEmpty(bool pointerStack);

// The layer's stack of pointers or integers. Popping an empty stack is fatal
// ("Sppop: Stack empty" for pointers, "Sipop: Stack empty" for integers).
template <class T>
class SStack {
    static_assert(std::is_pointer_v<T> || std::is_integral_v<T>);

public:
    void Push(T value) { items_.push_back(value); }
    T Pop() {
        if (items_.empty()) SstackEmpty(std::is_pointer_v<T>);
        T top = items_.back();
        items_.pop_back();
        return top;
    }
    bool Empty() const { return items_.empty(); }
    size_t Size() const { return items_.size(); }

private:
    std::vector<T> items_;
};

}  // namespace lipsync
