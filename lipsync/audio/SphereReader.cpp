// NIST SPHERE: a 1024-byte text header, then 16-bit little-endian mono samples at 16000 Hz.
// Header fields that declare anything else are refused rather than misread.
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "lipsync/audio/AudioFiles.h"

namespace lipsync {
namespace {

constexpr size_t kHeaderBytes = 1024;
// These are exactly 16 characters; the memcmp calls compare only those and never the terminating
// NUL.
constexpr char kSignature[] = "NIST_1A\n   1024\n";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// "name -type value" lines after the signature, up to "end_head". False with the field
// that declares what is not read, as a phrase.
bool headerFieldsAcceptable(const uint8_t* header, std::string* why = nullptr) {
    // This is the text after the signature; a header with no end_head line is scanned to its last
    // byte.
    std::string_view text(reinterpret_cast<const char*>(header) + 16, kHeaderBytes - 16);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // A final line without a newline runs to the end of the view.
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        std::string_view words[3];
        size_t i = 0;
        // Only the first three blank-separated words count: anything after the value is ignored,
        // and a missing word is empty.
        for (int w = 0; w < 3; ++w) {
            while (i < line.size() && isBlank(line[i])) ++i;
            size_t b = i;
            while (i < line.size() && !isBlank(line[i])) ++i;
            words[w] = line.substr(b, i - b);
        }
        const std::string_view name = words[0], type = words[1], value = words[2];
        if (name == "end_head") break;
        // Blank lines are skipped. Names that are not checked below pass, and so does a header
        // that omits a checked field.
        if (name.empty()) continue;
        // Parses value as an integer for -i or as a real for -r, and only when the whole value is
        // consumed. "16000" passes, but "16000x" fails, and so does any other type, so a checked
        // numeric field declared with another type is refused.
        auto number = [&](double& out) {
            if (type == "-i") {
                long long v = 0;
                auto r = std::from_chars(value.data(), value.data() + value.size(), v);
                if (r.ec != std::errc() || r.ptr != value.data() + value.size()) return false;
                out = static_cast<double>(v);
                return true;
            }
            if (type == "-r") {
                auto r = std::from_chars(value.data(), value.data() + value.size(), out);
                return r.ec == std::errc() && r.ptr == value.data() + value.size();
            }
            return false;
        };
        const auto refuse = [&](const std::string& what) {
            if (why) *why = what + " (NIST SPHERE files are read as 16000 Hz mono 16-bit little-endian PCM)";
            return false;
        };
        // This is the text quoted in a refusal phrase; for example, "sample_rate -i 8000" gives
        // "declares a sample rate of 8000 Hz".
        const std::string shown(value);
        double v = 0;
        // "sample_rate -r 16000.0" is accepted as well, because the number is compared as a
        // double.
        if (name == "sample_rate") {
            if (!number(v) || v != 16000.0) return refuse("declares a sample rate of " + shown + " Hz");
        } else if (name == "channel_count") {
            if (!number(v) || v != 1.0) return refuse("declares " + shown + " channels");
        } else if (name == "sample_n_bytes") {
            if (!number(v) || v != 2.0) return refuse("declares " + shown + " bytes a sample");
        } else if (name == "sample_byte_format") {
            if (value != "01") return refuse("declares the byte order " + shown);
        } else if (name == "sample_coding") {
            if (value != "pcm") return refuse("declares the sample coding " + shown);
        }
    }
    return true;
}

EErrorType readHeader(AudioSource& source) {
    uint8_t header[kHeaderBytes];
    if (!source.Read(header, sizeof header)) return eetReadFailure;
    if (std::memcmp(header, kSignature, 16) != 0) return eetDataFailure;
    if (!headerFieldsAcceptable(header)) return eetDataFailure;
    // A body larger than kMaxSampleBytes is refused before any sample count is taken from it.
    if (source.Remaining() > kMaxSampleBytes) return eetDataFailure;
    return eetSuccess;
}
}  // namespace

// Repeats readHeader's checks in the same order and returns the phrase for the first one that
// fails, or an empty string when all pass. Like readHeader, it consumes the 1024 header bytes from
// source.
std::string SphereHeaderRefusal(AudioSource& source) {
    uint8_t header[kHeaderBytes];
    if (!source.Read(header, sizeof header)) return "is shorter than a NIST SPHERE header (1024 bytes)";
    if (std::memcmp(header, kSignature, 16) != 0) return "does not start with the NIST SPHERE signature";
    std::string why;
    if (!headerFieldsAcceptable(header, &why)) return why;
    if (source.Remaining() > kMaxSampleBytes) return "holds more samples than are read (2 GiB)";
    return {};
}

EErrorType ReadSphereInfo(AudioSource& source, AudioFileInfo& info) {
    info = AudioFileInfo{};
    EErrorType rc = readHeader(source);
    if (rc != eetSuccess) return rc;
    info.type = kAudioSphere;
    info.bits = 16;
    info.rate = 16000;
    info.channels = 1;
    info.pcm = true;
    // An odd trailing byte is dropped: 2001 bytes give 1000 samples.
    info.sampleCount = static_cast<uint32_t>(source.Remaining() / 2);
    return eetSuccess;
}

EErrorType ReadSphere(AudioSource& source, LoadedAudio& audio) {
    audio = LoadedAudio{};
    EErrorType rc = readHeader(source);
    if (rc != eetSuccess) return rc;
    audio.bytes.resize(source.Remaining());
    if (!source.Read(audio.bytes.data(), audio.bytes.size())) {
        // A short read leaves audio empty rather than partly filled.
        audio = LoadedAudio{};
        return eetReadFailure;
    }
    audio.bits = 16;
    audio.rate = 16000;
    audio.channels = 1;
    audio.sampleCount = static_cast<uint32_t>(audio.bytes.size() / 2);
    return eetSuccess;
}

}  // namespace lipsync
