/*
 * Builds the update page address by appending the product and edition as percent-encoded query
 * values, then hands the address to the desktop opener. UpdatePageAddress does all the argument
 * checks and returns an empty string on refusal. VLByCheckUpdate maps that empty string to
 * kVlBadArgument before it looks at the scheme, so a null or overlong argument is reported as bad
 * even when the address is not a web address.
 */
#include "mainapp/freshcheck/FreshCheck.h"

#include <cstring>

#include "platform/win/process/Opener.h"

namespace freshcheck {

namespace {

// Letters, digits and "-._~" stay; everything else is %XX.
std::string QueryValue(const char* text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr("-._~", c)) {
            out += char(c);
        } else {
            out += '%';
            // High nibble first, then low: '&' (0x26) becomes "%26" and a space becomes "%20".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string UpdatePageAddress(const char* address, const VLCHECKRECORD* record) {
    if (!address || !record || !record->product || !record->edition) return {};
    if (!*address || std::strlen(address) > kMaxAddressLength) return {};
    if (std::strlen(record->product) > kMaxTagLength || std::strlen(record->edition) > kMaxTagLength) return {};
    const std::string base = address;
    // An address that already has a query gets '&', so "chk.asp?lang=en" becomes
    // "chk.asp?lang=en&product=...".
    const char joiner = base.find('?') == std::string::npos ? '?' : '&';
    return base + joiner + "product=" + QueryValue(record->product) + "&edition=" + QueryValue(record->edition);
}

int32_t VLByCheckUpdate(const char* address, int /*mode*/, const VLCHECKRECORD* record) {
    const std::string page = UpdatePageAddress(address, record);
    if (page.empty()) return kVlBadArgument;
    // The scheme test is case-sensitive and runs only after the argument checks have passed.
    if (std::strncmp(address, "http://", 7) != 0 && std::strncmp(address, "https://", 8) != 0) return kVlNotWebAddress;
    return platform::win::OpenUrl(page) ? kVlOk : kVlCannotOpen;
}

}  // namespace freshcheck
