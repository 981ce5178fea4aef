#include "platform/mail/MimeMessage.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace platform::mail {
namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLineChars = 76;

std::string Base64(const uint8_t* data, size_t size) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
        out += kBase64[v >> 18];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    if (i < size) {
        const uint32_t v = uint32_t(data[i]) << 16 | (i + 1 < size ? uint32_t(data[i + 1]) << 8 : 0);
        out += kBase64[v >> 18];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < size ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool PlainAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c < 32 || c > 126) return false;
    return true;
}

// A name that may stand in a quoted-string: printable ASCII without quote or backslash.
std::string QuotedFallback(const std::string& name) {
    std::string out;
    for (unsigned char c : name) out += (c < 32 || c > 126 || c == '"' || c == '\\') ? '_' : char(c);
    return out;
}

std::string Rfc2231(const std::string& name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "UTF-8''";
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string NewBoundary(int depth) {
    static std::atomic<unsigned> serial{0};
    char b[96];
    std::snprintf(b, sizeof b, "=_qv%d_%x_%llx_%u", depth, unsigned(getpid()),
                  static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()),
                  serial++);
    return b;  // "=_" never occurs in base64 text, so no part can hold the boundary
}

void TextPart(std::string& out, const char* type, const std::string& text) {
    out += "Content-Type: ";
    out += type;
    out += "; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    out += Base64Lines(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

std::string Base64Lines(const uint8_t* data, size_t size) {
    // One pass into a buffer of the final size: 19 groups of four characters per line.
    const size_t chars = (size + 2) / 3 * 4;
    std::string out;
    out.resize(chars + (chars + kLineChars - 1) / kLineChars * 2);
    char* o = out.data();
    constexpr size_t kGroupsPerLine = kLineChars / 4;
    size_t i = 0, groups = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
        o[0] = kBase64[v >> 18];
        o[1] = kBase64[(v >> 12) & 63];
        o[2] = kBase64[(v >> 6) & 63];
        o[3] = kBase64[v & 63];
        o += 4;
        if (++groups == kGroupsPerLine) {
            o[0] = '\r', o[1] = '\n';
            o += 2;
            groups = 0;
        }
    }
    if (i < size) {
        const uint32_t v = uint32_t(data[i]) << 16 | (i + 1 < size ? uint32_t(data[i + 1]) << 8 : 0);
        o[0] = kBase64[v >> 18];
        o[1] = kBase64[(v >> 12) & 63];
        o[2] = i + 1 < size ? kBase64[(v >> 6) & 63] : '=';
        o[3] = '=';
        o += 4;
        ++groups;
    }
    if (groups) o[0] = '\r', o[1] = '\n';
    return out;
}

std::string HeaderSafe(const std::string& value) {
    std::string out = value;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    return out;
}

namespace {

// A plain subject folded at its spaces so that no line of the header ("Subject: " on the
// first) passes 78 characters; empty when a word is too long for a line of its own.
std::string FoldedPlain(const std::string& text) {
    constexpr size_t kLine = 78, kFirst = 9;  // "Subject: "
    std::string out;
    size_t line = kFirst, at = 0;
    bool first = true;
    while (at <= text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        if (first) {
            out = word;
            line += word.size();
            first = false;
        } else if (!word.empty() && line + 1 + word.size() > kLine) {
            // The space becomes the folding white space, so unfolding gives it back.
            out += "\r\n " + word;
            line = 1 + word.size();
        } else {
            out += " " + word;
            line += 1 + word.size();
        }
        if (line > kLine) return {};
        at = end + 1;
    }
    return out;
}

}  // namespace

std::string EncodeSubject(const std::string& subject) {
    const std::string safe = HeaderSafe(subject);
    if (PlainAscii(safe)) {
        if (9 + safe.size() <= 78) return safe;
        const std::string folded = FoldedPlain(safe);
        if (!folded.empty()) return folded;
        // A word too long to fold goes as encoded words, which may be cut anywhere.
    }
    // 12 characters of "=?UTF-8?B?" and "?=" and the 9 of "Subject: " leave 57 for the
    // text on the first line (78 in all): 42 bytes at most, cut only before a UTF-8 lead byte.
    std::string out;
    size_t at = 0;
    while (at < safe.size()) {
        size_t end = std::min(safe.size(), at + 42);
        while (end < safe.size() && end > at + 1 && (static_cast<unsigned char>(safe[end]) & 0xC0) == 0x80) --end;
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + Base64(reinterpret_cast<const uint8_t*>(safe.data() + at), end - at) + "?=";
        at = end;
    }
    return out;
}

std::string WriteMime(const MimeMessage& m) {
    std::string out;
    if (m.draft) out += "X-Unsent: 1\r\n";
    if (!m.subject.empty()) out += "Subject: " + EncodeSubject(m.subject) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    const std::string mixed = NewBoundary(0);
    out += "Content-Type: multipart/mixed; boundary=\"" + mixed + "\"\r\n\r\n";
    out += "--" + mixed + "\r\n";
    if (m.html.empty()) {
        TextPart(out, "text/plain", m.text);
    } else {
        const std::string alt = NewBoundary(1);
        out += "Content-Type: multipart/alternative; boundary=\"" + alt + "\"\r\n\r\n";
        out += "--" + alt + "\r\n";
        TextPart(out, "text/plain", m.text);
        out += "--" + alt + "\r\n";
        TextPart(out, "text/html", m.html);
        out += "--" + alt + "--\r\n";
    }
    for (const MimeAttachment& a : m.attachments) {
        const std::string fallback = QuotedFallback(a.fileName);
        out += "--" + mixed + "\r\n";
        out += "Content-Type: " + HeaderSafe(a.contentType) + "; name=\"" + fallback + "\"\r\n";
        // The plain name when it can be quoted as it is; the RFC 2231 form otherwise.
        if (fallback == a.fileName)
            out += "Content-Disposition: attachment; filename=\"" + fallback + "\"\r\n";
        else
            out += "Content-Disposition: attachment;\r\n filename*=" + Rfc2231(a.fileName) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n\r\n";
        out += Base64Lines(a.data.data(), a.data.size());
    }
    out += "--" + mixed + "--\r\n";
    return out;
}

}  // namespace platform::mail
