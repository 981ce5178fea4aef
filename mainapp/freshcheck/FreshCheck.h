#pragma once
// FreshCheck, our stand-in for the outside update-check library: no update service exists,
// so the check opens the update page in the user's browser with the product and edition
// as query values. The two registry key names ride along in the record and are not used.
#include <cstdint>
#include <string>

namespace freshcheck {

struct VLCHECKRECORD {
    const char* product;     // "QV"
    const char* edition;     // "RU"
    const char* productKey;  // "Software\..." of the product
    const char* sharedKey;   // "Software\..." shared by the maker's products
};

enum VLResult : int32_t {
    kVlOk = 0,
    kVlBadArgument = 1,  // no address or record, or a text too long
    kVlNotWebAddress = 2,
    kVlCannotOpen = 3,
};

inline bool VLSUCCEED(int32_t result) { return result == kVlOk; }

inline constexpr size_t kMaxAddressLength = 1024;
inline constexpr size_t kMaxTagLength = 32;

// The page opened: address + "?product=" + product + "&edition=" + edition (query values
// percent-encoded). Empty when the arguments are refused.
std::string UpdatePageAddress(const char* address, const VLCHECKRECORD* record);

// Opens the page through the desktop opener; `mode` is kept for the caller's sake.
int32_t VLByCheckUpdate(const char* address, int mode, const VLCHECKRECORD* record);

}  // namespace freshcheck
