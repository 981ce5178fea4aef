/*
 * Reads a script file's header from front to back through a walk that checks every length against
 * the bytes left, and fills a ScriptInfo only when every step succeeds. The tag sets the layout:
 * "ps2" ends after the text, "ps3" has a voice record after the text, and "px0" has a key count
 * and keys before its voice. Counts are checked for sign before they become byte lengths, so a
 * negative field fails with a reason and never becomes a huge skip.
 */
#include "album/data/ScriptHeaderReader.h"

#include "album/data/SourceWalk.h"
#include "platform/io/ByteReader.h"
#include "scriptfile/ScriptRecordIO.h"

using platform::io::ByteReader;

namespace album {

namespace {

class Walk : public SourceWalk {
public:
    using SourceWalk::SourceWalk;
    // n records of `size` bytes, n checked first.
    bool SkipRecords(int32_t n, size_t size, const char* what) {
        if (n < 0) return Fail(std::string("negative count of ") + what);
        // n is known to be non-negative here, so the cast cannot wrap. The product is then
        // compared with the bytes left inside Skip.
        return Skip(uint64_t(n) * size, what);
    }
    template <class Record>
    bool Record_(Record& v, size_t size, const char* what) {
        // The size passed in must not exceed these 32 bytes.
        uint8_t raw[32];
        if (!Read(raw, size, what)) return false;
        ByteReader r(raw, size);
        return scriptfile::ReadRecord(r, v);
    }
};

int64_t LengthOf(const TPSVOICEPARAM& p) {
    if (p.sampleRate <= 0 || p.bitsPerSample < 8 || p.sampleCount < 0) return -1;
    // The sample count is widened to 64 bits before it is multiplied by 1000. Example: 8000
    // samples at 8000 Hz gives 8000 * 1000 / 8000 = 1000 ms.
    return int64_t(p.sampleCount) * 1000 / p.sampleRate;
}

// The voice record and, for a known codec, its parameters and the length.
bool ReadVoice(Walk& w, ScriptInfo& info, bool px0) {
    TPSVOICE voice;
    if (!w.Record_(voice, scriptfile::kVoiceBytes, "the voice record")) return false;
    // Only a "px0" header takes its kind from the PCM flag; "ps3" keeps kind 1.
    if (px0) info.kind = voice.pcmFlag ? 2 : 3;
    // For any other codec no parameter record is read, so codec stays -1 and the length stays
    // unknown.
    if (voice.codec != 1 && voice.codec != 2) return true;
    info.codec = voice.codec;
    TPSVOICEPARAM param;
    if (!w.Record_(param, scriptfile::kVoiceParamBytes, "the voice parameters")) return false;
    info.lengthMs = LengthOf(param);
    return true;
}

}  // namespace

bool ReadScriptInfo(const ByteSource& source, ScriptInfo& info, std::string* error) {
    Walk w(source, error);
    TPSHEADER h;
    if (!w.Record_(h, scriptfile::kHeaderBytes, "the header")) return false;
    if (!scriptfile::TagFamilyIs(h, "px") && !scriptfile::TagFamilyIs(h, "ps")) return w.Fail("not a script file");
    // Results collect in `next`, so the caller's `info` is left untouched on every failure path.
    ScriptInfo next;
    if (!w.SkipRecords(h.nodeCount, scriptfile::kNodeBytes, "the nodes")) return false;
    if (h.textLength < 0) return w.Fail("negative text length");
    // The text occupies textLength bytes plus one more.
    if (!w.Skip(uint64_t(h.textLength) + 1, "the text")) return false;
    next.textLength = h.textLength;
    if (scriptfile::TagIs(h, "ps2")) {
        next.kind = 0;
    } else if (scriptfile::TagIs(h, "ps3")) {
        next.kind = 1;
        if (!ReadVoice(w, next, false)) return false;
    } else if (scriptfile::TagIs(h, "px0")) {
        int32_t keys = 0;
        uint8_t raw[4];
        if (!w.Read(raw, 4, "the key count")) return false;
        ByteReader(raw, 4).i32(keys);
        if (!w.SkipRecords(keys, scriptfile::kKeyBytes, "the keys")) return false;
        if (!ReadVoice(w, next, true)) return false;
    } else {
        return w.Fail("unknown script version");
    }
    // On success the error string is cleared rather than left holding an earlier message.
    if (error) error->clear();
    info = next;
    return true;
}

}  // namespace album
