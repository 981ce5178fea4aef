#include "lipsync/PhonemeTable.h"
#include "lipsync/mapping/SpeechTargetMapping.h"

namespace lipsync {
namespace {
constexpr int32_t kBuiltinColumns = 16;

// Each row's one non-zero weight: {column, weight}, rows in phoneme id order.
struct RowWeight {
    int32_t column;
    double weight;
};
constexpr RowWeight kRows[kPhonemeCount] = {
    {1, 0.85},                                                                 // IY
    {3, 0.85}, {3, 0.85}, {3, 0.85}, {3, 0.85},                                // IH EH EY AE
    {4, 0.85},                                                                 // AA
    {3, 0.85}, {3, 0.85}, {3, 0.85},                                           // AW AY AH
    {4, 0.85},                                                                 // AO
    {5, 0.85}, {5, 0.85}, {5, 0.85}, {5, 0.85},                                // OY OW UH UW
    {2, 0.85},                                                                 // ER
    {3, 0.85},                                                                 // AX
    {7, 0.85}, {8, 0.85}, {7, 0.85}, {8, 0.85},                                // S SH Z ZH
    {9, 0.7}, {10, 0.85}, {9, 0.7}, {10, 0.85},                                // F TH V DH
    {12, 0.85}, {13, 0.85}, {13, 0.85},                                        // M N NG
    {11, 0.85}, {14, 0.85}, {6, 0.85}, {6, 0.85},                              // L R W Y
    {3, 0.85},                                                                 // HH
    {12, 0.85}, {11, 0.85}, {8, 0.85}, {15, 0.2}, {12, 0.85}, {11, 0.85},      // B D JH G P T
    {15, 0.2}, {8, 0.85},                                                      // K CH
    {0, 1.0},                                                                  // SIL
    {3, 0.2},                                                                  // SHORTSIL
    {11, 0.5},                                                                 // FLAP
};
}  // namespace

SpeechTargetMapping BuiltinSpeechTargetMapping() {
    SpeechTargetMapping m(kBuiltinColumns);
    for (int32_t row = 0; row < kPhonemeCount; ++row)
        for (int32_t column = 0; column < kBuiltinColumns; ++column)
            m.SetWeight(row, column, column == kRows[row].column ? kRows[row].weight : 0.0);
    m.SetId(0);
    return m;
}

}  // namespace lipsync
