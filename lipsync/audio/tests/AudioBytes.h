/*
 * Builds byte images of WAV (RIFF), AIFF (FORM) and SPHERE files in memory for the reader tests.
 * Small writers append little- or big-endian fields and four-character tags to a byte vector.
 * Chunk builders wrap a body with its id, size field and pad byte, and riff and form wrap a list
 * of chunks in the outer header. Callers compose bodies first, then chunks, then the outer
 * wrapper, and may pass a declared size so that a chunk's size field differs from its body.
 */
#pragma once
// Byte images of small sound files for the reader tests.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace audiobytes {

using Bytes = std::vector<uint8_t>;

// Appends the low 16 bits of v, low byte first; any higher bits are dropped.
inline void le16(Bytes& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
inline void le32(Bytes& b, uint32_t v) {
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}
// Appends the low 16 bits of v, high byte first, as AIFF fields are stored.
inline void be16(Bytes& b, uint32_t v) {
    b.push_back((v >> 8) & 0xFF);
    b.push_back(v & 0xFF);
}
inline void be32(Bytes& b, uint32_t v) {
    be16(b, v >> 16);
    be16(b, v & 0xFFFF);
}
inline void tag(Bytes& b, const char* t) { b.insert(b.end(), t, t + 4); }
inline void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A RIFF chunk (little-endian size) with its pad byte; declared overrides the size field.
inline Bytes riffChunk(const char* id, const Bytes& body, int64_t declared = -1) {
    Bytes b;
    tag(b, id);
    le32(b, declared >= 0 ? static_cast<uint32_t>(declared) : static_cast<uint32_t>(body.size()));
    append(b, body);
    // The size field counts the body only, so the pad byte added for an odd body is not counted,
    // as readers must expect.
    if (body.size() & 1) b.push_back(0);
    return b;
}
inline Bytes fmtBody(uint16_t formatTag, uint16_t channels, uint32_t rate, uint16_t bits) {
    Bytes b;
    le16(b, formatTag);
    le16(b, channels);
    le32(b, rate);
    // Byte rate and block align use whole bytes per sample: 16 bits gives 2 and 24 gives 3, so 2
    // channels at 16 bits give block align 4.
    le32(b, rate * channels * (bits / 8));
    le16(b, channels * (bits / 8));
    le16(b, bits);
    return b;
}
inline Bytes riff(const Bytes& chunks, const char* form = "WAVE") {
    Bytes b;
    tag(b, "RIFF");
    // The RIFF size counts the 4-byte form type plus the chunks, not the 8 bytes of the RIFF tag
    // and size.
    le32(b, static_cast<uint32_t>(chunks.size() + 4));
    tag(b, form);
    append(b, chunks);
    return b;
}
inline Bytes wav(uint16_t formatTag, uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& data) {
    Bytes chunks = riffChunk("fmt ", fmtBody(formatTag, channels, rate, bits));
    append(chunks, riffChunk("data", data));
    return riff(chunks);
}

// 80-bit big-endian extended value of a positive integer rate.
inline Bytes extended(uint32_t rate) {
    Bytes b;
    int shift = 0;
    while ((uint64_t(rate) << shift) < (uint64_t(1) << 31)) ++shift;
    // shift moves the rate's top bit to bit 31, so the exponent is 16383 plus that bit's position;
    // 8000 has its top bit at 12, giving shift 19 and exponent 16395.
    be16(b, 16383 + 31 - shift);
    be32(b, rate << shift);
    be32(b, 0);
    return b;
}
inline Bytes aiffChunk(const char* id, const Bytes& body, int64_t declared = -1) {
    Bytes b;
    tag(b, id);
    be32(b, declared >= 0 ? static_cast<uint32_t>(declared) : static_cast<uint32_t>(body.size()));
    append(b, body);
    if (body.size() & 1) b.push_back(0);
    return b;
}
inline Bytes commBody(int16_t channels, uint32_t frames, int16_t bits, const Bytes& rate) {
    Bytes b;
    be16(b, static_cast<uint16_t>(channels));
    be32(b, frames);
    be16(b, static_cast<uint16_t>(bits));
    append(b, rate);
    return b;
}
// The offset field gives the count of filler bytes (written as 0xEE) before the samples, and
// readers must skip them; the block size is written as zero.
inline Bytes ssndBody(const Bytes& data, uint32_t offset = 0) {
    Bytes b;
    be32(b, offset);
    be32(b, 0);
    b.insert(b.end(), offset, 0xEE);
    append(b, data);
    return b;
}
inline Bytes form(const Bytes& chunks, const char* type = "AIFF") {
    Bytes b;
    tag(b, "FORM");
    be32(b, static_cast<uint32_t>(chunks.size() + 4));
    tag(b, type);
    append(b, chunks);
    return b;
}

// A SPHERE file: the fixed signature, the given header lines, 1024 bytes of header in all.
inline Bytes sphere(const std::string& fields, size_t sampleBytes) {
    // The header text is padded with spaces to 1024 bytes, or cut to 1024 if longer.
    std::string head = "NIST_1A\n   1024\n" + fields + "end_head\n";
    Bytes b(head.begin(), head.end());
    b.resize(1024, ' ');
    // Each sample byte is i * 7 modulo 256, so its value follows from its position: bytes 2 and 3
    // are 14 and 21.
    for (size_t i = 0; i < sampleBytes; ++i) b.push_back(static_cast<uint8_t>(i * 7));
    return b;
}

}  // namespace audiobytes
