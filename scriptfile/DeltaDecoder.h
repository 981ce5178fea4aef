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
    // The same without the copy: the caller keeps `data` in place while this decoder reads it.
    int SetStreamInPlace(const void* data, const TPSVOICEPARAM* param);
    // Rewinds to the first code and sets up step and tables.
    void Prepare();

    // The next packed code, -1 past the end of the data.
    int ReadCode() {
        const int n = m_step.Bits();
        uint64_t byte;
        unsigned shift;
        if (n == 5) {
            // One code to a byte.
            byte = m_codeIndex;
            shift = 0;
            if (byte >= m_size) return -1;
        } else {
            // Packed bit after bit: 8 / n codes to a byte, or three bits straddling bytes.
            const uint64_t bit = uint64_t(n) * m_codeIndex;
            byte = bit >> 3;
            shift = static_cast<unsigned>(bit & 7);
            if (byte >= m_size || (shift + n > 8 && byte + 1 >= m_size)) return -1;
        }
        unsigned v = m_bytes[byte];
        if (shift + n > 8) v |= unsigned(m_bytes[byte + 1]) << 8;
        ++m_codeIndex;
        return static_cast<int>((v >> shift) & ((1u << n) - 1));
    }
    // The next code after run-length expansion (0 once the data has ended). Codes of three
    // bits and more, the usual ones, take the short way here; their runs come as an escape
    // code and a count.
    int NextCode() {
        if (m_repeat > 0) {
            --m_repeat;
            return repeated();
        }
        if (m_step.Bits() < 3) return nextShortCode();
        const int g = ReadCode();
        if (g < 0) return 0;
        if (!m_runLength) return g;
        if (m_step.Escape() && g == m_step.Half()) {
            const int r = ReadCode();
            if (r < 0) return 0;
            m_repeat = r + 2;
            return repeated();
        }
        noteCode(g);
        return g;
    }
    // The next signed delta; adapts the step.
    int NextDelta() { return m_step.Apply(NextCode()); }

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
    // NextCode for codes of one and two bits, with their own run rules.
    int nextShortCode();
    // Counts a code that repeats the one before (the run rules of short codes), or starts anew.
    void noteCode(int g) {
        if (g == m_lastCode) {
            ++m_sameCount;
        } else {
            m_sameCount = 0;
            m_multiplier = 1;
            m_lastCode = g;
        }
    }
    // Decodes one sample of `Bytes` bytes into o.
    template <int Bytes>
    void storeNextSample(uint8_t* o);
    // Decodes up to `count` samples of `Bytes` bytes into o.
    template <int Bytes>
    void storeSamples(uint8_t* o, int64_t count);
    // storeSamples for codes of N bits (3 to 5) whose runs come as an escape code and a
    // count, the codes of every quality: block after block, the codes first, then their samples.
    template <int N, int Bytes>
    void storeEscapeSamples(uint8_t* o, int64_t count);
    // The next n codes of such a stream after run-length expansion (0 past the end of the data).
    template <int N>
    void expandEscapeCodes(uint8_t* codes, int n);
    // Picks the loop for the stream's codes and sample width.
    void store(uint8_t* o, int64_t count);
    int repeated() const { return m_lastCode < 0 ? 0 : m_lastCode; }

    std::vector<uint8_t> m_data;       // the stream's copy, when SetStream made one
    const uint8_t* m_bytes = nullptr;  // the stream as read: m_data or the caller's bytes
    uint64_t m_size = 0;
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
