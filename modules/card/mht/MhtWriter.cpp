/*
 * Writes a web archive in one pass. The header file's bytes go out unchanged, then the page as
 * quoted-printable text, then one base64 part per MhtPart in the given order, then the closing
 * delimiter. All output goes through one atomic writer that is committed only at the very end, so
 * any return before Commit leaves outPath untouched.
 */
#include "modules/card/mht/MhtWriter.h"

#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"
#include "platform/mail/MimeMessage.h"
#include "platform/mail/QuotedPrintable.h"

namespace card::mht {
namespace {

// Stores the reason only when the caller passed an error string. It always returns false, so
// callers can return its result directly.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

std::string MhtContentType(const std::string& path) {
    // With no slash or backslash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole
    // path is the name. Taking the name first keeps a dot in a folder name from being read as the
    // extension.
    const std::string name = path.substr(path.find_last_of("/\\") + 1);
    const size_t dot = name.rfind('.');
    // A name with no dot gets an empty extension, which matches no row and falls through to
    // application/octet-stream. "b.GIF" still matches "gif" because case is ignored.
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    const struct {
        const char* ext;
        const char* type;
    } types[] = {{"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"gif", "image/gif"}, {"bmp", "image/bmp"},
                 {"png", "image/png"},  {"avi", "video/avi"},   {"mid", "audio/mid"}, {"midi", "audio/mid"}};
    for (const auto& t : types)
        if (platform::io::EqualsNoCase(ext, t.ext)) return t.type;
    return "application/octet-stream";
}

bool WriteMht(const std::string& headerPath, const std::string& page, const std::vector<MhtPart>& parts,
              const std::string& outPath, std::string* error) {
    if (outPath.empty()) return Fail(error, "no archive name");
    std::vector<uint8_t> header, pageBytes;
    // This reason replaces whatever ReadFileBytes may have put in error.
    if (headerPath.empty() || !platform::io::ReadFileBytes(headerPath, header, error))
        return Fail(error, "the archive header file is missing: " + headerPath);
    if (!platform::io::ReadFileBytes(page, pageBytes, error)) return false;

    platform::io::AtomicFileWriter out;
    if (!out.Open(outPath, error)) return false;
    bool ok = out.Write(header.data(), header.size());
    const std::string text = platform::mail::QuotedPrintable(
        std::string_view(reinterpret_cast<const char*>(pageBytes.data()), pageBytes.size()));
    // A soft break after the page: the line end before the next delimiter belongs to the
    // delimiter, so the page reads back without a line end of its own added.
    ok = ok && out.Write(text.data(), text.size()) && out.Write("=", 1);
    // Once ok is false, later writes are skipped, but parts are still read. A part that cannot be
    // read returns before Commit.
    std::vector<uint8_t> bytes;
    for (const MhtPart& part : parts) {
        if (!platform::io::ReadFileBytes(part.path, bytes, error)) return false;
        std::string head = "\r\n\r\n";
        head += kMhtBoundaryLine;
        head += "\r\nContent-Type: " + MhtContentType(part.path) +
                "\r\nContent-Transfer-Encoding: base64\r\n";
        if (!part.contentId.empty()) head += "Content-ID: <" + part.contentId + ">\r\n";
        head += "Content-Location:" + part.url + "\r\n\r\n";
        std::string body = platform::mail::Base64Lines(bytes.data(), bytes.size());
        // For example, 58 bytes give 80 base64 characters, written as a line of 76, a line end,
        // then "/w==" with its own line end removed. An empty file gives no body at all.
        if (body.size() >= 2) body.resize(body.size() - 2);  // the next delimiter brings its line end
        ok = ok && out.Write(head.data(), head.size()) && out.Write(body.data(), body.size());
    }
    const std::string end = std::string("\r\n\r\n") + kMhtBoundaryLine + "--\r\n";
    ok = ok && out.Write(end.data(), end.size());
    if (!ok) return Fail(error, outPath + ": write failed");
    return out.Commit(error);
}

}  // namespace card::mht
