#pragma once
// The base of the talking-head players: the notices a speech engine sends, each of which
// answers 0 unless a player overrides it.
#include <cstdint>

namespace kernel {

class CPlayerBase {
public:
    virtual ~CPlayerBase() = default;
    virtual int AudioStart() { return 0; }
    virtual int AudioStop() { return 0; }
    virtual int Visual(uint32_t /*time*/, int /*ipa*/, int /*phoneme*/, uint32_t /*hints*/, const uint8_t* /*mouth*/) {
        return 0;
    }
    virtual int EngineNotice4(const void*, const void*, int) { return 0; }
    virtual int EngineNotice5() { return 0; }
    virtual int EngineNotice6() { return 0; }
    virtual int WordPosition(uint32_t /*time*/, uint32_t /*position*/) { return 0; }
    virtual int TextDataDone() { return 0; }
    virtual int RecVisual(const void* /*key*/) { return 0; }
};

}  // namespace kernel
