/*
 * Builds the card page's command table from one fixed list of code and child-name rows, and looks
 * rows up in either direction. CardCommandTable copies the rows in list order into mappings with
 * child index -1 and appends the end row. CardCommandChild and CardCommandOf search the same list
 * from the start, so all three agree while each code and each name appears once.
 */
#include "modules/card/main/CardCommands.h"

#include <strings.h>

namespace card::main {

namespace {

struct Row {
    int code;
    const char* child;
};

// In table order.
constexpr Row kRows[kCardCommandCount] = {
    {0, "More"},    {1, "Browse"},     {2, "chCard"},   {3, "chTjm"},      {4, "chTps"},     {5, "chMsg"},
    {6, "Music"},   {7, "#Music"},     {8, "#MusicT"},  {9, "Effect"},     {10, "#Effect"},  {11, "#EffectT"},
    {12, "%Loop"},  {13, "#Loop"},     {14, "%AutoPlay"}, {15, "#AutoPlay"}, {16, "SaveD"},  {17, "#SaveD"},
    {18, "Save"},   {19, "#Save"},     {20, "Send"},    {21, "#Send"},     {25, "back"},     {26, "#back"},
    {22, "HELP"},   {23, "MINI"},      {24, "CLOSE"},   {27, "FontTool"},  {28, "reset"},    {29, "#head"},
};

}  // namespace

std::array<panel::CCntMapping, kCardCommandCount + 1> CardCommandTable() {
    std::array<panel::CCntMapping, kCardCommandCount + 1> table{};
    for (int i = 0; i < kCardCommandCount; ++i) table[size_t(i)] = {kRows[i].code, kRows[i].child, -1};
    table[kCardCommandCount] = {panel::kMappingEnd, nullptr, -1};
    return table;
}

const char* CardCommandChild(int code) {
    for (const Row& row : kRows)
        if (row.code == code) return row.child;
    return nullptr;
}

int CardCommandOf(const char* child) {
    if (!child) return -1;
    // Matching ignores case, so "chcard" and "ChCard" both give 2, and the first matching row
    // wins.
    for (const Row& row : kRows)
        if (::strcasecmp(row.child, child) == 0) return row.code;
    return -1;
}

}  // namespace card::main
