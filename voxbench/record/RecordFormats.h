#pragma once
// The formats the sound recorder tries, in its order of preference, with the string
// numbers of their names.
#include <array>
#include <cstdint>

namespace voxbench {

struct RecordFormat {
    uint32_t rate;
    uint16_t channels;
    int text;  // string number of the name
};

inline constexpr std::array<RecordFormat, 6> kRecordFormats{{
    {22050, 1, 38},
    {11025, 1, 40},
    {44100, 1, 39},
    {22050, 2, 41},
    {11025, 2, 43},
    {44100, 2, 42},
}};

}  // namespace voxbench
