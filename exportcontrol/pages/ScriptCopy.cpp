/*
 * Turns a script's bytes into its slim copy and copies that copy from file to file. SlimScript
 * walks the script with one ByteReader, copying header, nodes, text, keys and voice in order into
 * a buffer that becomes the output only after every count has checked out. ExportTPS reads the
 * source whole, slims it and hands the buffer to a replacing write, so a failure leaves the
 * destination untouched.
 */
#include "exportcontrol/pages/ScriptCopy.h"

#include "platform/io/FileIO.h"
#include "scriptfile/ScriptRecordIO.h"

namespace exportcontrol::pages {
namespace {

using platform::io::ByteReader;

// Stores the reason only when the caller asked for one, and always returns false so callers can
// return it directly.
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

// Moves `bytes` from the reader to the output when they are all there.
bool CopyBytes(ByteReader& r, std::vector<uint8_t>& out, uint64_t bytes) {
    // Checking first leaves both the reader and the output untouched when the script is short.
    if (bytes > r.remaining()) return false;
    out.insert(out.end(), r.current(), r.current() + bytes);
    r.skip(bytes);
    return true;
}

}  // namespace

bool SlimScript(const std::vector<uint8_t>& script, std::vector<uint8_t>& out, std::string* error) {
    using namespace scriptfile;
    out.clear();
    ByteReader r(script.data(), script.size());
    TPSHEADER header;
    if (!ReadRecord(r, header)) return Fail(error, "shorter than a script header");
    if (!TagFamilyIs(header, "px") && !TagFamilyIs(header, "ps")) return Fail(error, "not a script");
    const bool px0 = TagIs(header, "px0");
    // Tags of the two families other than px0 and ps3 are returned unchanged, without any count
    // checks.
    if (!px0 && !TagIs(header, "ps3")) {
        out = script;
        return true;
    }
    std::vector<uint8_t> copy(script.begin(), script.begin() + kHeaderBytes);
    // Counts are widened to 64 bits before multiplying, so even the largest count cannot wrap; the
    // text is copied with one byte more than its length.
    if (header.nodeCount < 0 || header.textLength < 0 ||
        !CopyBytes(r, copy, uint64_t(header.nodeCount) * kNodeBytes) ||
        !CopyBytes(r, copy, uint64_t(header.textLength) + 1))
        return Fail(error, "node count or text length past the end of the script");
    if (!px0) {
        // A ps3 script keeps everything after its text; copying exactly what remains cannot fail.
        CopyBytes(r, copy, r.remaining());
        out = std::move(copy);
        return true;
    }
    const size_t keyCountAt = r.offset();
    int32_t keyCount = 0;
    if (!r.i32(keyCount) || keyCount < 0) return Fail(error, "key count missing or negative");
    // Peeks at the count and steps back, so the count itself is copied together with the keys.
    r.seek(keyCountAt);
    if (!CopyBytes(r, copy, 4 + uint64_t(keyCount) * kKeyBytes)) return Fail(error, "key count past the end of the script");
    TPSVOICE voice;
    if (!ReadRecord(r, voice)) return Fail(error, "voice record missing");
    // The voice record goes out re-serialized with its PCM flag cleared; whatever follows the kept
    // voice data, such as the PCM block, is never copied.
    voice.pcmFlag = 0;
    platform::io::ByteWriter w;
    WriteRecord(w, voice);
    copy.insert(copy.end(), w.buffer().begin(), w.buffer().end());
    if (voice.codec == 1 || voice.codec == 2) {
        const size_t paramAt = r.offset();
        TPSVOICEPARAM param;
        if (!ReadRecord(r, param) || param.dataSize < 0) return Fail(error, "voice parameters missing or bad");
        r.seek(paramAt);
        if (!CopyBytes(r, copy, kVoiceParamBytes + uint64_t(param.dataSize)))
            return Fail(error, "voice data size past the end of the script");
    }
    out = std::move(copy);
    return true;
}

bool ExportTPS(const std::string& source, const std::string& dest, std::string* error) {
    if (source.empty() || dest.empty()) return Fail(error, "no script or no destination");
    std::vector<uint8_t> script, slim;
    std::string why;
    if (!platform::io::ReadFileBytes(source, script, &why)) return Fail(error, why);
    if (!SlimScript(script, slim, &why)) return Fail(error, source + ": " + why);
    if (!platform::io::WriteFileReplacing(dest, slim, &why)) return Fail(error, why);
    return true;
}

}  // namespace exportcontrol::pages
