#pragma once
// A mail message written as MIME (RFC 2045-2049): a text body, or text beside HTML, and
// file attachments, every part base64 in lines of 76 characters ended by CR LF. Header
// values never carry CR or LF; a subject outside ASCII is RFC 2047 encoded, an
// attachment name outside ASCII RFC 2231 encoded.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::mail {

struct MimeAttachment {
    std::string fileName;  // as the recipient sees it (UTF-8, no folder)
    std::string contentType = "application/octet-stream";
    std::vector<uint8_t> data;
};

struct MimeMessage {
    std::string subject;  // UTF-8; empty: no Subject header
    std::string text;     // plain body (UTF-8)
    std::string html;     // HTML body beside the text; empty: text only
    std::vector<MimeAttachment> attachments;
    bool draft = false;   // "X-Unsent: 1": mail programs open it as a new message
};

// The whole message text.
std::string WriteMime(const MimeMessage& message);

// Base64 of the bytes in lines of 76 characters, each ended by CR LF.
std::string Base64Lines(const uint8_t* data, size_t size);

// A header value on one line: CR, LF and other control characters become blanks.
std::string HeaderSafe(const std::string& value);

// The Subject header's value: when printable ASCII, as it is, folded at its spaces so no
// line of the header passes 78 characters (RFC 5322); else, or when a word is too long
// for a line, RFC 2047 encoded words (UTF-8, base64) of at most 68 characters joined by
// folding white space.
std::string EncodeSubject(const std::string& subject);

}  // namespace platform::mail
