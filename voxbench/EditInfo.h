#pragma once
// The expression and voice-effect request of a selection: filled by the editor and by the
// host (RequireEdit), read by EditExpression, EditVoice and GetVisualInfo.
#include <cstddef>
#include <cstdint>

struct YKEDITINFO {
    uint32_t size;             // 48
    int32_t expression;        // expression index (at most 20 when applied)
    int32_t level;             // expression level in percent, 0 to 100
    int32_t closeMouth;        // close-mouth setting
    int32_t expressionFlag;    // the index applies / is the same over the selection
    int32_t levelFlag;         // the level applies / is the same over the selection
    int32_t closeMouthFlag;    // the close-mouth setting applies / is the same
    uint16_t effectBits;       // voice effects 0 to 3
    uint16_t unused;
    int32_t effectValue[4];    // 0 to 100 each
};
static_assert(sizeof(YKEDITINFO) == 48);
static_assert(offsetof(YKEDITINFO, expression) == 4);
static_assert(offsetof(YKEDITINFO, level) == 8);
static_assert(offsetof(YKEDITINFO, closeMouth) == 12);
static_assert(offsetof(YKEDITINFO, expressionFlag) == 16);
static_assert(offsetof(YKEDITINFO, levelFlag) == 20);
static_assert(offsetof(YKEDITINFO, closeMouthFlag) == 24);
static_assert(offsetof(YKEDITINFO, effectBits) == 28);
static_assert(offsetof(YKEDITINFO, effectValue) == 32);
