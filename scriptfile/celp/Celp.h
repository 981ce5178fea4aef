#pragma once
// The FS-1016 CELP voice coder at 4800 bit/s: frames of 240 signed 16-bit samples at
// 8000 Hz become 18-byte frames and back.
//
// Calling order: CelpInitTables once, one coder object per stream, then for each frame
// CelpUnpack + CelpDecode or CelpEncode + CelpPack, and finally free the object.
// Results: 0 success, -2 tables missing, -3 bad argument, -4 out of memory.
#include <cstdint>

inline constexpr int32_t kCelpOk = 0;
inline constexpr int32_t kCelpNoTables = -2;
inline constexpr int32_t kCelpBadArgument = -3;
inline constexpr int32_t kCelpNoMemory = -4;

inline constexpr int kCelpFrameSamples = 240;
inline constexpr int kCelpFrameBytes = 18;

struct CELPCONFIG {
    int32_t bitsPerSample;  // only 16 is accepted
};

// The parameters of one frame: 29 int32 fields in this order.
struct CELPFRAME {
    int32_t lsp[10];          // quantiser level of each line spectral pair
    int32_t delay[4];         // subframes 1, 3: delay-table index; 2, 4: offset in the delay window
    int32_t pitchGain[4];     // pitch-gain level
    int32_t codeword[4];      // stochastic codeword 1..512 (512 travels as 0)
    int32_t codebookGain[4];  // codebook-gain level
    int32_t expansion;        // carried only: never computed or read by the coder
    int32_t parity;
    int32_t sync;
};
static_assert(sizeof(CELPFRAME) == 29 * 4);

struct CelpDecoder;
struct CelpEncoder;

// The process-wide delay table. Init and free are counted: the table lives while any
// initialiser has not freed it or any coder object still exists. Creating a coder needs
// at least one outstanding CelpInitTables.
int32_t CelpInitTables();
void CelpFreeTables();

int32_t CelpCreateDecoder(const CELPCONFIG* config, CelpDecoder** out);
int32_t CelpFreeDecoder(CelpDecoder* decoder);
int32_t CelpUnpack(const void* bytes18, CELPFRAME* out);
int32_t CelpDecode(CelpDecoder* decoder, const CELPFRAME* frame, int16_t* out240);

int32_t CelpCreateEncoder(const CELPCONFIG* config, CelpEncoder** out);
int32_t CelpFreeEncoder(CelpEncoder* encoder);
// Sets fields 1-26 of out and leaves the last three as the caller set them. The coded
// speech lags the input by 120 samples.
int32_t CelpEncode(CelpEncoder* encoder, const int16_t* in240, CELPFRAME* out);
int32_t CelpPack(const CELPFRAME* frame, void* bytes18);
