/*
 * Checks the conversion between the stored script key and the visual key. Every field survives a
 * round trip under both flag-narrowing modes. The two modes agree on flags that fit a byte and
 * part on flags that do not.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "scriptfile/ScriptKeys.h"

namespace {

TEST(ScriptKeys, FieldsTravelByNameBothWays) {
    TPSKEY s;
    s.time = 1234;
    s.mouthWidth = 200;
    s.mouthHeight = 90;
    s.mouthTension = 7;
    s.mouthPresent = 1;
    s.expression = 3;
    s.expressionLevel = 250;
    s.aux = 12;
    s.tensionFlag = 1;
    s.closeMouth = 1;
    // expression maps to expressionIndex and aux maps to wordPosition; every other field keeps its
    // name.
    const VisualKey v = ScriptKeyToVisualKey(s);
    EXPECT_EQ(v.time, 1234);
    EXPECT_EQ(v.mouthWidth, 200);
    EXPECT_EQ(v.mouthHeight, 90);
    EXPECT_EQ(v.mouthTension, 7);
    EXPECT_EQ(v.expressionIndex, 3);
    EXPECT_EQ(v.expressionLevel, 250);
    EXPECT_EQ(v.wordPosition, 12);
    EXPECT_EQ(v.mouthPresent + v.tensionFlag + v.closeMouth, 3);
    // All three flags here are 0 or 1, so both narrowings must give back exactly the bytes that
    // went in.
    for (FlagNarrowing n : {FlagNarrowing::LowByte, FlagNarrowing::KeepTruth}) {
        const TPSKEY back = VisualKeyToScriptKey(v, n);
        EXPECT_EQ(0, std::memcmp(&back, &s, sizeof s));
    }
}

TEST(ScriptKeys, FlagsOutsideAByte) {
    struct Case {
        int32_t flag;
        uint8_t lowByte, keepTruth;
    };
    // LowByte keeps the low 8 bits, so 256 becomes 0 and reads as false. KeepTruth keeps in-byte
    // values and turns any other nonzero into 1: 256, 0x1FF and -1 all give 1.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{255, 255, 255}, Case{256, 0, 1}, Case{0x1FF, 0xFF, 1},
                          Case{-1, 0xFF, 1}}) {
        VisualKey v;
        v.mouthPresent = v.tensionFlag = v.closeMouth = c.flag;
        const TPSKEY low = VisualKeyToScriptKey(v, FlagNarrowing::LowByte);
        const TPSKEY truth = VisualKeyToScriptKey(v, FlagNarrowing::KeepTruth);
        for (uint8_t f : {low.mouthPresent, low.tensionFlag, low.closeMouth}) EXPECT_EQ(f, c.lowByte) << c.flag;
        for (uint8_t f : {truth.mouthPresent, truth.tensionFlag, truth.closeMouth}) EXPECT_EQ(f, c.keepTruth) << c.flag;
    }
}

}  // namespace
