#pragma once
// Field-by-field little-endian reading and writing of the script records. Readers return
// false (and consume nothing useful) when the record is not there in full.
#include <string>

#include "platform/io/ByteReader.h"
#include "platform/io/ByteWriter.h"
#include "scriptfile/ScriptRecords.h"

namespace scriptfile {

constexpr size_t kHeaderBytes = 12;
constexpr size_t kNodeBytes = 28;
constexpr size_t kKeyBytes = 32;
constexpr size_t kKey20Bytes = 20;
constexpr size_t kVoiceBytes = 8;
constexpr size_t kVoiceParamBytes = 28;
constexpr size_t kPcmHeaderBytes = 12;

bool ReadRecord(platform::io::ByteReader& r, TPSHEADER& v);
bool ReadRecord(platform::io::ByteReader& r, TPSNODE& v);
bool ReadRecord(platform::io::ByteReader& r, TPSKEY& v);
bool ReadRecord(platform::io::ByteReader& r, TPSKEY20& v);
bool ReadRecord(platform::io::ByteReader& r, TPSVOICE& v);
bool ReadRecord(platform::io::ByteReader& r, TPSVOICEPARAM& v);
bool ReadRecord(platform::io::ByteReader& r, TPSPCMHEADER& v);

void WriteRecord(platform::io::ByteWriter& w, const TPSHEADER& v);
void WriteRecord(platform::io::ByteWriter& w, const TPSNODE& v);
void WriteRecord(platform::io::ByteWriter& w, const TPSKEY& v);
void WriteRecord(platform::io::ByteWriter& w, const TPSKEY20& v);
void WriteRecord(platform::io::ByteWriter& w, const TPSVOICE& v);
void WriteRecord(platform::io::ByteWriter& w, const TPSVOICEPARAM& v);
void WriteRecord(platform::io::ByteWriter& w, const TPSPCMHEADER& v);

// Tag tests, without regard to case: the family is the first two characters, the
// version the whole zero-terminated tag.
bool TagFamilyIs(const TPSHEADER& h, const char* family);
bool TagIs(const TPSHEADER& h, const char* version);

// A key's expression level lies in 0 to kMaxKeyLevel; a reader refuses a script with a key
// past it. The reason names the key by its place ("key 3 has the expression level ..."),
// empty when the level is in range.
constexpr int32_t kMaxKeyLevel = 255;
std::string KeyLevelRefusal(size_t index, int32_t level);

}  // namespace scriptfile
