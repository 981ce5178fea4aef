/*
 * Copies a key between the table's VisualKey and the script's TPSKEY field by field, where the
 * expression index maps to expression and the word position maps to aux.
 */
#include "voxbench/KeyConversion.h"

#include "voxbench/ZeroKey.h"


namespace voxbench {

VisualKey ScriptKeyToVisual(const TPSKEY& k) {
    // Starts from the zero key, so table fields without a script counterpart hold its values.
    VisualKey v = ZeroKey();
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

TPSKEY VisualKeyToScript(const VisualKey& v) {
    // Zero-initialised, so script fields with no table counterpart stay zero.
    TPSKEY k{};
    k.time = v.time;
    k.mouthWidth = v.mouthWidth;
    k.mouthHeight = v.mouthHeight;
    k.mouthTension = v.mouthTension;
    k.mouthPresent = uint8_t(v.mouthPresent);
    k.expression = v.expressionIndex;
    k.expressionLevel = v.expressionLevel;
    k.aux = v.wordPosition;
    k.tensionFlag = uint8_t(v.tensionFlag);
    k.closeMouth = uint8_t(v.closeMouth);
    return k;
}

}  // namespace voxbench
