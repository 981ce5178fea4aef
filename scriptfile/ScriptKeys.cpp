/*
 * Converts keys between the file record and the table's VisualKey field by field. Only the three
 * flags change width, and the narrowing choice decides what happens to flag values that do not fit
 * a byte.
 */
#include "scriptfile/ScriptKeys.h"

VisualKey ScriptKeyToVisualKey(const TPSKEY& k) {
    VisualKey v;
    v.time = k.time;
    v.mouthWidth = k.mouthWidth;
    v.mouthHeight = k.mouthHeight;
    v.mouthTension = k.mouthTension;
    v.mouthPresent = k.mouthPresent;
    v.expressionIndex = k.expression;
    v.expressionLevel = k.expressionLevel;
    v.wordPosition = k.aux;
    v.tensionFlag = k.tensionFlag;
    v.closeMouth = k.closeMouth;
    return v;
}

TPSKEY VisualKeyToScriptKey(const VisualKey& v, FlagNarrowing narrowing) {
    auto flag = [narrowing](int32_t f) {
        // With LowByte, 256 becomes 0 and -1 becomes 255; with KeepTruth both become 1.
        if (narrowing == FlagNarrowing::KeepTruth && (f < 0 || f > 255)) return uint8_t(1);
        return static_cast<uint8_t>(f);
    };
    TPSKEY k;
    k.time = v.time;
    k.mouthWidth = v.mouthWidth;
    k.mouthHeight = v.mouthHeight;
    k.mouthTension = v.mouthTension;
    k.mouthPresent = flag(v.mouthPresent);
    k.expression = v.expressionIndex;
    k.expressionLevel = v.expressionLevel;
    k.aux = v.wordPosition;
    k.tensionFlag = flag(v.tensionFlag);
    k.closeMouth = flag(v.closeMouth);
    return k;
}
