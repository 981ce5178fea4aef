#pragma once
// Index pictures compared with small text goldens in tests/golden/: one character per
// pixel, rows from the top; QV_UPDATE_GOLDEN=1 writes them anew (look at them once).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "voxbench/views/ViewPicture.h"

namespace viewtest {

// Digits for indices 0 to 9; the layer combinations of the wave form by letters.
inline char IndexChar(uint8_t v) {
    if (v < 10) return char('0' + v);
    switch (v) {
    case 64: return 'p';   // play cursor
    case 65: return 'P';   // play cursor on the wave
    case 128: return 's';  // selection
    case 129: return 'S';  // selection on the wave
    case 192: return 'x';  // play cursor in the selection
    case 193: return 'X';  // ... on the wave
    default: return '?';
    }
}

inline std::string PictureText(const voxbench::views::ViewPicture& p) {
    std::string s = std::to_string(p.width()) + " " + std::to_string(p.height()) + "\n";
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) s += IndexChar(p.at(x, y));
        s += '\n';
    }
    return s;
}

inline void ExpectGolden(const voxbench::views::ViewPicture& p, const std::string& name) {
    const std::string path = "golden/" + name + ".txt";
    const std::string got = PictureText(p);
    if (std::getenv("QV_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << got;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing golden " << path;
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(got, want.str()) << "picture differs from " << path << "\n" << got;
}

}  // namespace viewtest
