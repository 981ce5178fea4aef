#pragma once
// The bytes of a .cnt file checked and split into its parts, before any image is read.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "panel/content/CntBlockHeader.h"
#include "panel/content/CntChildRecord.h"
#include "panel/content/CntFileHeader.h"

namespace panel {

struct ContentFile {
    CNTFILEHEADER header{};
    CNTBTNBLOCK block{};
    std::string backgroundName;  // cut at the first NUL, trailing blanks removed, UTF-8
    std::string faceName;
    std::vector<CNTCHILDREC> records;
};

// Largest content file read (far above any real panel).
inline constexpr uint64_t kMaxContentFileBytes = uint64_t(1) << 24;
// Most children a panel may have (far above any real panel; children link each other by
// 16-bit indexes). Layouts come from the user's albums too: more is refused, not loaded.
inline constexpr uint64_t kMaxContentChildren = 1024;

// 0, or the CContentError code of what is wrong: 3 header, 4 block header or a size below
// 24, 5 or 6 a background or face image name that is not a plain file name (`why` then
// says which), 8 a record past the end, more than kMaxContentChildren records, or a '_'
// target missing, its own index or past the count (`why` then gives one line).
int ParseContentFile(std::span<const uint8_t> bytes, ContentFile& out, std::string* why = nullptr);

// An image name field (12 bytes): cut at the first NUL, trailing blanks removed, decoded as
// UTF-8 when valid, else as CP1252.
std::string ImageNameFromField(const uint8_t field[12]);

// The target of a '_' child as the loader reads it: the two characters after "_" (or after
// "_$", "_%", "_)", "_*", "_@") as a decimal number; -1 when no digit is there.
int ImageChildTargetAtLoad(const char* name);
// The same with every digit read (the mapping's reading); -1 when none or past `limit`.
int ImageChildTargetAllDigits(const char* name, int limit);
// Length of the "_" or "_K" prefix of a '_' name.
int ImageChildPrefixLength(const char* name);

}  // namespace panel
