#pragma once
// Records of a self-running package: the launcher program's own bytes, then entry 0 ..
// entry n-1 (a 288-byte header, then the payload), then the 804-byte trailer at the very
// end of the file. Every integer is little-endian; unused bytes are zero.
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "package records are stored as laid out in memory");

constexpr uint32_t kPackageMagic = 0xC11688FF;
constexpr uint32_t kPackageKindFile = 0;     // the payload is the file's own bytes
constexpr uint32_t kPackageKindCabinet = 1;  // the payload is a cabinet holding exactly one file
constexpr uint32_t kPackageMaxEntries = 256;

struct PACKAGETRAILER {
    uint32_t magic;
    char reserved[264];
    char launchName[264];  // file name without folder, NUL-terminated
    char launchArgs[264];  // NUL-terminated, may be empty
    uint32_t entryCount;
    uint32_t firstEntryOffset;  // size of the program at the head; 0 while the body is a file of its own
};
static_assert(sizeof(PACKAGETRAILER) == 804, "the trailer is 804 bytes");
static_assert(offsetof(PACKAGETRAILER, launchName) == 268 && offsetof(PACKAGETRAILER, launchArgs) == 532);
static_assert(offsetof(PACKAGETRAILER, entryCount) == 796 && offsetof(PACKAGETRAILER, firstEntryOffset) == 800);

struct PACKAGEENTRY {
    uint32_t totalSize;   // 288 plus the payload size
    uint32_t headerSize;  // always 288
    uint32_t kind;
    char name[276];  // the name the entry is extracted under, NUL-terminated
};
static_assert(sizeof(PACKAGEENTRY) == 288, "an entry header is 288 bytes");
static_assert(offsetof(PACKAGEENTRY, kind) == 8 && offsetof(PACKAGEENTRY, name) == 12);

constexpr size_t kPackageTrailerSize = sizeof(PACKAGETRAILER);
constexpr size_t kPackageEntryHeaderSize = sizeof(PACKAGEENTRY);
// Longest texts that fit the fields with their terminating NUL.
constexpr size_t kPackageMaxEntryName = sizeof(PACKAGEENTRY::name) - 1;
constexpr size_t kPackageMaxLaunchField = sizeof(PACKAGETRAILER::launchName) - 1;
