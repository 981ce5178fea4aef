#pragma once
// Decoder of the adaptive-delta voice codec (codec 1 of script files): codes of 1 to 5
// bits, each a signed step that adapts after every code, with run-length expansion.
#include <cstdint>
#include <vector>

#include "scriptfile/DeltaStep.h"
#include "scriptfile/ScriptRecords.h"

class CDeltaDecoder {
public:
    CDeltaDecoder();
    ~CDeltaDecoder();
    CDeltaDecoder(const CDeltaDecoder&) = delete;
    CDeltaDecoder& operator=(const CDeltaDecoder&) = delete;

    // Sample index and pending repeats 0, accumulator 128, parameters cleared, data freed.
    int Reset();
    // Keeps copies of the stream and its parameters: 1; 0 for a missing parameter block,
    // a data size of 0, or parameters this decoder cannot follow (bits per code outside
    // 1..5, decoded samples neither 8 nor 16 bits).
    int SetStream(const void* data, const TPSVOICEPARAM* param);
    // Rewinds to the first code and sets up step and tables.
    void Prepare();

    // The next packed code, -1 past the end of the data.
    int ReadCode();
    // The next code after run-length expansion (0 once the data has ended).
    int NextCode();
    // The next signed delta; adapts the step.
    int NextDelta();

    // With out null: bytes the whole voice needs. Otherwise decodes the remaining
    // samples into out, never beyond outBytes, and returns the bytes written.
    int Decode(char* out, int outBytes);
    // Decodes the next samples into out, never beyond outBytes, and returns the bytes
    // written: 0 once the voice has ended. Piece after piece, the bytes of Decode.
    int DecodeNext(char* out, int outBytes);

    // Moves the current sample to ms x rate / 1000. Answers 0 when that is not beyond the
    // current sample; otherwise (new - old current sample) x bytes per sample. With out
    // null nothing is decoded and the current sample stays; otherwise samples are decoded
    // into out until the new position or until outBytes are full, and the current sample
    // becomes the new position either way.
    int64_t DecodeUntil(char* out, int64_t outBytes, int64_t ms);

    const TPSVOICEPARAM& Param() const { return m_param; }
    int64_t SampleIndex() const { return m_sampleIndex; }
    int64_t Accumulator() const { return m_accumulator; }
    const scriptfile::DeltaStep& StepState() const { return m_step; }
    int64_t Multiplier() const { return m_multiplier; }

private:
    // Decodes one sample into o (1 or 2 bytes) and answers the bytes written.
    int storeNextSample(uint8_t* o);
    int repeated() const { return m_lastCode < 0 ? 0 : m_lastCode; }

    std::vector<uint8_t> m_data;
    uint64_t m_codeIndex = 0;
    int64_t m_sampleIndex = 0;
    int64_t m_repeat = 0;       // pending repeats R
    int64_t m_accumulator = 128;
    scriptfile::DeltaStep m_step;
    int64_t m_multiplier = 1;   // run multiplier M
    int m_sameCount = 0;        // same-code counter S
    int m_lastCode = -1;        // last code W; -1 = none
    bool m_runLength = false;
    TPSVOICEPARAM m_param;
};
