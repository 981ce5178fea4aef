/*
 * Stores a bounded table of doubles in one row-major vector, indexed by offsets from the first row
 * and column. A write outside the bounds returns a code, while a read outside them throws.
 */
#include "lipsync/mapping/WeightTable.h"

#include <cstddef>

#include "lipsync/ErrorType.h"

namespace lipsync {

WeightTable::WeightTable(int32_t firstRow, int32_t lastRow, int32_t firstColumn, int32_t lastColumn)
    : firstRow_(firstRow), lastRow_(lastRow), firstColumn_(firstColumn), lastColumn_(lastColumn) {
    if (lastRow < firstRow || lastColumn < firstColumn) throw eetRangeFailure;
    // The bounds are widened to 64 bits before 1 is added, so no difference overflows. For
    // example, rows 0..42 and columns 0..3 give 43 * 4 = 172 zeros.
    weights_.assign(size_t(int64_t(lastRow) - firstRow + 1) * size_t(int64_t(lastColumn) - firstColumn + 1), 0.0);
}

int32_t WeightTable::SetWeight(int32_t row, int32_t column, double value) {
    if (!inside(row, column)) return eetRangeFailure;
    weights_[size_t(row - firstRow_) * ColumnCount() + size_t(column - firstColumn_)] = value;
    return eetSuccess;
}

double WeightTable::GetWeight(int32_t row, int32_t column) const {
    if (!inside(row, column)) throw eetRangeFailure;
    return weights_[size_t(row - firstRow_) * ColumnCount() + size_t(column - firstColumn_)];
}

}  // namespace lipsync
