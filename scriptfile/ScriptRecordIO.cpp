/*
 * Reads and writes the script records field by field in the file's order, with ByteReader and
 * ByteWriter doing the byte encoding. Each reader first checks that the whole record remains, so a
 * short tail returns false before any field is read. Each writer follows its reader's order
 * exactly. The tag checks compare letters without regard to case, and KeyLevelRefusal turns an
 * out-of-range expression level into the message a refusal reports.
 */
#include "scriptfile/ScriptRecordIO.h"

#include <cctype>

namespace scriptfile {
using platform::io::ByteReader;
using platform::io::ByteWriter;

namespace {
// All-or-nothing: the reader is moved back when the record is incomplete.
template <class F>
bool whole(ByteReader& r, size_t bytes, F&& f) {
    // Checked up front, so no field of a partial record is consumed or assigned.
    if (r.remaining() < bytes) return false;
    f();
    return true;
}
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
}  // namespace

bool ReadRecord(ByteReader& r, TPSHEADER& v) {
    return whole(r, kHeaderBytes, [&] {
        r.bytes(v.tag, 4);
        r.i32(v.nodeCount);
        r.i32(v.textLength);
    });
}

bool ReadRecord(ByteReader& r, TPSNODE& v) {
    return whole(r, kNodeBytes, [&] {
        r.i32(v.time);
        for (auto& x : v.values) r.i32(x);
    });
}

bool ReadRecord(ByteReader& r, TPSKEY& v) {
    return whole(r, kKeyBytes, [&] {
        r.i32(v.time);
        // Height is stored before width, and WriteRecord keeps that order; swapping them here
        // alone would exchange the two on every load.
        r.u8(v.mouthHeight);
        r.u8(v.mouthWidth);
        r.u8(v.mouthTension);
        r.u8(v.mouthPresent);
        r.i32(v.expression);
        r.i32(v.expressionLevel);
        r.i32(v.aux);
        r.u8(v.tensionFlag);
        r.u8(v.closeMouth);
        r.bytes(v.reserved, sizeof v.reserved);
    });
}

bool ReadRecord(ByteReader& r, TPSKEY20& v) {
    return whole(r, kKey20Bytes, [&] {
        r.i32(v.time);
        r.u8(v.mouthHeight);
        r.u8(v.mouthWidth);
        // The short key carries two reserved bytes where the full key has tension and presence
        // bytes, and it has no trailing flags.
        r.bytes(v.reserved, 2);
        r.i32(v.expression);
        r.i32(v.expressionLevel);
        r.i32(v.aux);
    });
}

bool ReadRecord(ByteReader& r, TPSVOICE& v) {
    return whole(r, kVoiceBytes, [&] {
        r.u16(v.codec);
        r.u16(v.pcmFlag);
        r.u32(v.codec1Bytes);
    });
}

bool ReadRecord(ByteReader& r, TPSVOICEPARAM& v) {
    return whole(r, kVoiceParamBytes, [&] {
        r.i32(v.sampleRate);
        r.i32(v.bitsPerCode);
        r.i32(v.codeMode);
        r.i32(v.runLength);
        r.u16(v.bitsPerSample);
        r.u16(v.reserved);
        r.i32(v.dataSize);
        r.i32(v.sampleCount);
    });
}

bool ReadRecord(ByteReader& r, TPSPCMHEADER& v) {
    return whole(r, kPcmHeaderBytes, [&] {
        r.i32(v.byteCount);
        r.i32(v.bitsPerSample);
        r.i32(v.sampleRate);
    });
}

void WriteRecord(ByteWriter& w, const TPSHEADER& v) {
    w.bytes(v.tag, 4);
    w.i32(v.nodeCount);
    w.i32(v.textLength);
}

void WriteRecord(ByteWriter& w, const TPSNODE& v) {
    w.i32(v.time);
    for (auto x : v.values) w.i32(x);
}

void WriteRecord(ByteWriter& w, const TPSKEY& v) {
    w.i32(v.time);
    w.u8(v.mouthHeight);
    w.u8(v.mouthWidth);
    w.u8(v.mouthTension);
    w.u8(v.mouthPresent);
    w.i32(v.expression);
    w.i32(v.expressionLevel);
    w.i32(v.aux);
    w.u8(v.tensionFlag);
    w.u8(v.closeMouth);
    w.bytes(v.reserved, sizeof v.reserved);
}

void WriteRecord(ByteWriter& w, const TPSKEY20& v) {
    w.i32(v.time);
    w.u8(v.mouthHeight);
    w.u8(v.mouthWidth);
    w.bytes(v.reserved, 2);
    w.i32(v.expression);
    w.i32(v.expressionLevel);
    w.i32(v.aux);
}

void WriteRecord(ByteWriter& w, const TPSVOICE& v) {
    w.u16(v.codec);
    w.u16(v.pcmFlag);
    w.u32(v.codec1Bytes);
}

void WriteRecord(ByteWriter& w, const TPSVOICEPARAM& v) {
    w.i32(v.sampleRate);
    w.i32(v.bitsPerCode);
    w.i32(v.codeMode);
    w.i32(v.runLength);
    w.u16(v.bitsPerSample);
    w.u16(v.reserved);
    w.i32(v.dataSize);
    w.i32(v.sampleCount);
}

void WriteRecord(ByteWriter& w, const TPSPCMHEADER& v) {
    w.i32(v.byteCount);
    w.i32(v.bitsPerSample);
    w.i32(v.sampleRate);
}

bool TagFamilyIs(const TPSHEADER& h, const char* family) {
    // The family argument must be lower case: "px" matches tags beginning PX, Px or px.
    return lower(h.tag[0]) == family[0] && lower(h.tag[1]) == family[1];
}

bool TagIs(const TPSHEADER& h, const char* version) {
    // Three letters are compared without case, and the fourth byte must be exactly zero, so "PX0"
    // followed by any other byte is not a match.
    return lower(h.tag[0]) == version[0] && lower(h.tag[1]) == version[1] && lower(h.tag[2]) == version[2] &&
           h.tag[3] == 0;
}

std::string KeyLevelRefusal(size_t index, int32_t level) {
    // Empty when the level is within 0 to kMaxKeyLevel. Key 3 with level -1 gives "key 3 has the
    // expression level -1 (0 to " followed by the maximum and a closing parenthesis.
    if (level >= 0 && level <= kMaxKeyLevel) return {};
    return "key " + std::to_string(index) + " has the expression level " + std::to_string(level) + " (0 to " +
           std::to_string(kMaxKeyLevel) + ")";
}

}  // namespace scriptfile
