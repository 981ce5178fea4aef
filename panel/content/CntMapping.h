#pragma once
// One row of a name-to-code mapping table. A table ends with a row of code -1; the row of
// code k is the k-th row. childIndex is 0 for a required row, any other value (-2 in the
// control table) for an optional one; binding stores the found child's index there.
#include <cstdint>

namespace panel {

struct CCntMapping {
    int32_t code;
    const char* name;
    int32_t childIndex;
};

inline constexpr int32_t kMappingEnd = -1;
inline constexpr int32_t kMappingOptional = -2;

}  // namespace panel
