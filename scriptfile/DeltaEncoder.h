#pragma once
// Encoder of the adaptive-delta voice codec: PCM (8 or 16 bits, mono or stereo, first
// channel used) becomes codes of 1 to 5 bits, optionally at a lower rate.
#include <cstdint>
#include <span>

#include "platform/wave/WaveFormat.h"
#include "scriptfile/DeltaCodeWriter.h"
#include "scriptfile/DeltaStep.h"
#include "scriptfile/ScriptRecords.h"

class CDeltaEncoder {
public:
    // Rate 0 (the source rate), 4 bits, code mode 1, run length on, reserved flag 0.
    CDeltaEncoder();
    ~CDeltaEncoder();
    CDeltaEncoder(const CDeltaEncoder&) = delete;
    CDeltaEncoder& operator=(const CDeltaEncoder&) = delete;

    // 0 ready; 2 no data; 3 format not 8/16-bit mono/stereo PCM or parameters out of
    // range; 4 no memory (also a voice too long for the script records).
    int Open(const WAVEFORMATEX* format, const char* data, unsigned bytes);
    // Open, then Run; the first non-zero result.
    int Encode(const WAVEFORMATEX* format, const char* data, unsigned bytes);
    // Encodes everything: 0 done, 5 half-rate target (rate 2) on a source below 22000 Hz.
    int Run();

    // The same codes piece by piece, for a voice read as it is encoded: Begin with the format
    // and the bytes of samples to come (results as Open and Run; a part frame at their end
    // is left out), Feed them in whole sample frames (false on a part frame or more than
    // announced), then Finish (0 done, 2 fewer frames fed than announced or no Begin).
    int Begin(const WAVEFORMATEX* format, uint64_t bytes);
    bool Feed(const char* data, size_t bytes);
    int Finish();
    // -1 when no code was written; with out null the data size, else copies the data.
    int GetData(void* out);
    // The packed codes GetData copies, in place (empty when no code was written).
    std::span<const uint8_t> Packed() const;
    int Close();
    // The decoder's value after the last encoded sample, as the encoder followed it.
    int64_t Prediction() const { return m_prediction; }

    // Rate (0 source rate, 2 half the source rate, else Hz), bits per code, code mode and
    // run-length flag are set by the caller before Encode; the rest is filled by it.
    TPSVOICEPARAM m_param;

private:
    // Open's and Begin's checks of the format, the length and the settings (their results).
    int Check(const WAVEFORMATEX* format, uint64_t bytes) const;
    template <int N, bool Escape>
    void encodeSome(const uint8_t* p, uint64_t n);

    const uint8_t* m_source = nullptr;
    uint64_t m_sourceBytes = 0;
    WAVEFORMATEX m_format;
    bool m_open = false;
    scriptfile::DeltaStep m_step;
    scriptfile::DeltaCodeWriter m_writer;
    int64_t m_prediction = 0;
    int m_lastCode = -1;  // previous sample's code; -1 = none
    // Between Begin and Finish: the samples announced and fed, the output slots and the
    // place of the next sample among them (see encodeSome).
    bool m_begun = false;
    uint64_t m_nIn = 0, m_nOut = 0, m_fed = 0, m_rest = 0;
    bool m_opens = true;
    uint32_t m_rate = 0;
};
