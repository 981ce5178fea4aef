#pragma once
// The player's idle motion: eyelid closure per blink phase, the three idle sets and the
// face regions of the eight idle channels (vertex indices of the face mesh "normal").
// The face scene defines the regions after each model load; the frame renderer drives
// them with idle set 1.
#include <array>
#include <cstdint>

namespace kernel::idle {

constexpr std::array<int, 5> kBlinkClosure = {0, 40, 100, 256, 80};

struct IdleRow {
    int minCountdown, maxCountdown, maxWeight, hold;  // in steps
};
using IdleSet = std::array<IdleRow, 8>;

constexpr std::array<IdleSet, 3> kIdleSets = {{
    {{{40, 80, 110, 25}, {30, 60, 100, 15}, {40, 80, 80, 0}, {100, 200, 128, 8},
      {0, 0, 0, 0}, {50, 250, 128, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
    {{{50, 80, 80, 15}, {30, 40, 80, 0}, {90, 150, 64, 40}, {80, 100, 100, 8},
      {500, 900, 100, 16}, {50, 150, 180, 30}, {0, 0, 0, 0}, {100, 200, 120, 25}}},
    {{{100, 300, 128, 20}, {30, 60, 64, 5}, {100, 300, 90, 0}, {100, 300, 90, 20},
      {40, 160, 180, 80}, {200, 400, 80, 20}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
}};

constexpr std::array<int, 16> kList1 = {69, 70, 71, 72, 77, 76, 75, 74, 9, 11, 12, 13, 18, 17, 16, 15};
constexpr std::array<int, 12> kList4 = {100, 107, 109, 58, 56, 54, 44, 52, 51, 50, 105, 106};
// The first 16 of list 2; list 2 goes on with list 1, list 3 with list 4.
constexpr std::array<int, 16> kList2Head = {1, 2, 4, 6, 8, 28, 29, 30, 59, 61, 63, 65, 67, 85, 86, 113};

// What each channel blends: an expression by its position in the expression list, or
// the target "eyeclose" (position -1), over which vertex list (1..4).
struct IdleChannel {
    int expressionPosition;
    int vertexList;
};
constexpr std::array<IdleChannel, 8> kChannels = {{
    {12, 1},  // Surprised in the built-in scene
    {8, 1},   // Shouting
    {3, 1},   // Sad
    {13, 2},  // Wooden
    {-1, 3},  // "eyeclose"
    {1, 4},   // Bright
    {3, 4},   // Sad
    {17, 4},  // Whistle
}};

}  // namespace kernel::idle
