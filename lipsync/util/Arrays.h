#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lipsync {

// Largest block the layer hands out for one array (bytes).
inline constexpr uint64_t kMaxArrayBytes = uint64_t(1) << 31;

[[noreturn]] void Sarray1dFailed(int64_t count, int64_t size);
[[noreturn]] void Sarray2dFailed(uint64_t rows, uint64_t columns, uint64_t size);

// A zero-filled array of count elements; a negative or oversized count is fatal.
template <class T>
std::vector<T> Sarray1d(int32_t count) {
    if (count < 0 || uint64_t(count) * sizeof(T) > kMaxArrayBytes) Sarray1dFailed(count, sizeof(T));
    return std::vector<T>(static_cast<size_t>(count), T{});
}

// A zero-filled rows x columns array in one block; row r starts at operator[](r).
template <class T>
class SArray2d {
public:
    SArray2d() = default;
    SArray2d(uint32_t rows, uint32_t columns) : rows_(rows), columns_(columns) {
        if (uint64_t(rows) * columns * sizeof(T) > kMaxArrayBytes) Sarray2dFailed(rows, columns, sizeof(T));
        data_.assign(size_t(rows) * columns, T{});
    }
    T* operator[](uint32_t r) { return data_.data() + size_t(r) * columns_; }
    const T* operator[](uint32_t r) const { return data_.data() + size_t(r) * columns_; }
    uint32_t Rows() const { return rows_; }
    uint32_t Columns() const { return columns_; }

private:
    uint32_t rows_ = 0, columns_ = 0;
    std::vector<T> data_;
};

}  // namespace lipsync
