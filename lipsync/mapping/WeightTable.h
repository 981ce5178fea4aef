#pragma once
#include <cstdint>
#include <vector>

namespace lipsync {

// A two-dimensional table of doubles with its row and column bounds (inclusive).
class WeightTable {
public:
    WeightTable() = default;
    WeightTable(int32_t firstRow, int32_t lastRow, int32_t firstColumn, int32_t lastColumn);
    virtual ~WeightTable() = default;
    WeightTable(const WeightTable&) = default;
    WeightTable& operator=(const WeightTable&) = default;

    // 0, or eetRangeFailure outside the bounds (nothing is written).
    int32_t SetWeight(int32_t row, int32_t column, double value);
    // Throws eetRangeFailure outside the bounds.
    double GetWeight(int32_t row, int32_t column) const;

    int32_t FirstRow() const { return firstRow_; }
    int32_t LastRow() const { return lastRow_; }
    int32_t FirstColumn() const { return firstColumn_; }
    int32_t LastColumn() const { return lastColumn_; }
    int32_t ColumnCount() const { return lastColumn_ - firstColumn_ + 1; }

private:
    bool inside(int32_t row, int32_t column) const {
        return row >= firstRow_ && row <= lastRow_ && column >= firstColumn_ && column <= lastColumn_;
    }
    int32_t firstRow_ = 0, lastRow_ = -1, firstColumn_ = 0, lastColumn_ = -1;
    std::vector<double> weights_;
};

}  // namespace lipsync
