/*
 * Reads, writes and copies speech and voice script files. Each holds a tagged header, nodes,
 * zero-terminated text, keys and an encoded voice, in the px0 layout (keys, voice, then an
 * optional PCM block) or the ps3 layout (voice, then 20-byte keys that are widened on reading and
 * retimed to the voice's length). ProbeType, Read, parse and Write return a result code and put
 * the reason for a refusal in m_why; CheckOrigin and Export answer only 1 or 0. parse fills a
 * fresh object and moves it in only on success, and Write builds the whole file in memory before
 * opening the target.
 */
#include "scriptfile/ScriptFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/io/FileIO.h"
#include "platform/io/InputFile.h"
#include "platform/wave/WavFile.h"
#include "scriptfile/ScriptRecordIO.h"
#include "scriptfile/ScriptRetime.h"

using platform::io::ByteReader;
using platform::io::ByteWriter;
using namespace scriptfile;

namespace scriptfile {
// The three type results come from ProbeType; the others come from reading and writing.
const char* ScriptResultText(int result) {
    switch (result) {
    case kScriptOk: return "done";
    case kScriptPs2: return "a \"ps2\" speech script";
    case kScriptPs: return "a \"ps\" speech script";
    case kScriptPx: return "a \"px\" voice script";
    case kScriptBadVersion: return "script version neither \"px0\" nor \"ps3\"";
    case kScriptBadFamily: return "not a script file";
    case kScriptCannotOpen: return "cannot open the file";
    case kScriptBadData: return "truncated file or count out of range";
    case kScriptWriteFailed: return "write failed";
    case kScriptBadVoice: return "voice codec or parameters unusable";
    default: return "unknown result";
    }
}
}  // namespace scriptfile

namespace {

bool emptyPath(const char* path) { return !path || !*path; }

std::string num(int64_t v) { return std::to_string(v); }

// A count or size that does not fit in what is left of the file, named with both.
std::string beyondEnd(const char* field, int64_t value, size_t remaining) {
    // beyondEnd("node count", 5, 40) gives "node count 5 goes past the end of the file (40 bytes
    // left)".
    return std::string(field) + " " + num(value) + (value < 0 ? " is negative" : " goes past the end of the file") +
           " (" + num(static_cast<int64_t>(remaining)) + " bytes left)";
}

// The tag as text, up to its first zero byte: printable characters as they are, others
// as \xNN.
std::string tagText(const TPSHEADER& h) {
    // A tag holding 'p', 'x', 0x01, 0 becomes 'px\x01'. Without a zero byte, the whole tag array
    // is shown.
    std::string t;
    for (char c : h.tag) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u == 0) break;
        if (u >= 0x20 && u < 0x7F) {
            t += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            t += hex;
        }
    }
    return "'" + t + "'";
}

// Checks a voice parameter record against the bytes left before its data is read.
int checkParam(const TPSVOICE& voice, const TPSVOICEPARAM& p, size_t remaining, std::string& why) {
    // The comma expression stores the reason in why and yields the code.
    const auto refuse = [&](int code, std::string text) { return why = std::move(text), code; };
    // Bounding dataSize by the bytes left lets the caller take a view of that many bytes without a
    // further check.
    if (p.dataSize < 0 || static_cast<uint64_t>(p.dataSize) > remaining)
        return refuse(kScriptBadData, beyondEnd("voice data size", p.dataSize, remaining));
    if (p.sampleCount < 0) return refuse(kScriptBadData, "voice sample count " + num(p.sampleCount) + " is negative");
    const int64_t count = p.sampleCount;
    // Codec 2 rounds 2 bytes a sample up to whole 480-byte blocks: 1000 samples give (2000 + 479)
    // / 480 * 480 = 2400 bytes. Otherwise the size is bytes per sample times the count.
    const int64_t decoded = voice.codec == 2 ? (2 * count + 479) / 480 * 480 : int64_t(p.bitsPerSample / 8) * count;
    if (decoded > INT_MAX)
        return refuse(kScriptBadData, "voice sample count " + num(count) + " decodes to more than " + num(INT_MAX) + " bytes");
    // The sample count is still checked when the size is zero; only the rate and the widths are
    // skipped.
    if (p.dataSize == 0) return kScriptOk;  // no voice: nothing will be decoded
    if (!platform::wave::IsWaveRate(p.sampleRate))
        return refuse(kScriptBadVoice, "voice sample rate " + num(p.sampleRate) + " Hz is outside 8000 to 48000 Hz");
    if (p.bitsPerSample != 8 && p.bitsPerSample != 16)
        return refuse(kScriptBadVoice, "voice bits per sample " + num(p.bitsPerSample) + " is neither 8 nor 16");
    // Bits per code are checked only for codec 1, whose codes carry them.
    if (voice.codec == 1 && (p.bitsPerCode < 1 || p.bitsPerCode > 5))
        return refuse(kScriptBadVoice, "voice bits per code " + num(p.bitsPerCode) + " is outside 1 to 5");
    return kScriptOk;
}

bool codecKnown(uint16_t codec) { return codec == 1 || codec == 2; }

// A count of records of `size` bytes that must fit in the bytes left.
bool countFits(int32_t count, size_t size, const ByteReader& r) {
    // A negative count is refused before the cast, and the product is taken in 64 bits.
    return count >= 0 && static_cast<uint64_t>(count) * size <= r.remaining();
}

}  // namespace

CScriptFile::CScriptFile() = default;
CScriptFile::~CScriptFile() = default;
CScriptFile::CScriptFile(CScriptFile&&) noexcept = default;
CScriptFile& CScriptFile::operator=(CScriptFile&&) noexcept = default;

// ---- header probes -----------------------------------------------------------------

int CScriptFile::ProbeType(const char* path) {
    // Cleared first, so m_why speaks only of this probe.
    m_why.clear();
    const auto refuse = [&](int code, std::string text) { return m_why = std::move(text), code; };
    if (emptyPath(path)) return refuse(kScriptBadFamily, "no file name");
    // Regular files only: a FIFO is refused without waiting for a writer.
    std::string why;
    const int fd = platform::io::OpenInputFile(path, why);
    if (fd < 0) return refuse(kScriptCannotOpen, why);
    uint8_t raw[kHeaderBytes];
    size_t got = 0;
    // Reads until the header is full, carrying on after short reads.
    while (got < sizeof raw) {
        ssize_t n = ::read(fd, raw + got, sizeof raw - got);
        // End of file and a read error both end the loop and are reported as a short file.
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got < sizeof raw)
        return refuse(kScriptBadFamily, "the file holds " + num(static_cast<int64_t>(got)) + " bytes, less than the " +
                                            num(kHeaderBytes) + "-byte script header");
    ByteReader r(raw, sizeof raw);
    // m_header keeps the header even when the tag is then refused.
    ReadRecord(r, m_header);
    // The exact ps2 tag is tried first; only other tags reach the family tests.
    if (TagIs(m_header, "ps2")) return kScriptPs2;
    if (TagFamilyIs(m_header, "ps")) return kScriptPs;
    if (TagFamilyIs(m_header, "px")) return kScriptPx;
    return refuse(kScriptBadFamily, "tag " + tagText(m_header) + " is not a script's (px or ps)");
}

// Walks a px0 file up to its voice record and answers 1 only when that record's pcmFlag is 1; an
// empty path, an unreadable file, another tag or a cut-short file gives 0.
int CScriptFile::CheckOrigin(const char* path) {
    if (emptyPath(path)) return 0;
    ByteBuffer bytes;
    if (!platform::io::ReadFileBytes(path, bytes)) return 0;
    ByteReader r(bytes);
    TPSHEADER h;
    if (!ReadRecord(r, h) || !TagFamilyIs(h, "px")) return 0;
    if (!countFits(h.nodeCount, kNodeBytes, r) || !r.skip(uint64_t(h.nodeCount) * kNodeBytes)) return 0;
    // The extra byte is the text's terminator.
    if (h.textLength < 0 || !r.skip(uint64_t(h.textLength) + 1)) return 0;
    if (!TagIs(h, "px0")) return 0;
    int32_t keys = 0;
    if (!r.i32(keys) || !countFits(keys, kKeyBytes, r) || !r.skip(uint64_t(keys) * kKeyBytes)) return 0;
    TPSVOICE voice;
    if (!ReadRecord(r, voice)) return 0;
    return voice.pcmFlag == 1 ? 1 : 0;
}

// ---- reading -----------------------------------------------------------------------

int CScriptFile::Read(const char* path) {
    m_why.clear();
    // An empty or null path reads nothing and still reports success.
    if (emptyPath(path)) return kScriptOk;
    ByteBuffer bytes;
    if (std::string error; !platform::io::ReadFileBytes(path, bytes, &error)) {
        m_why = error;
        return kScriptCannotOpen;
    }
    return parse(bytes);
}

int CScriptFile::parse(std::span<const uint8_t> bytes) {
    m_why.clear();
    const auto refuse = [&](int code, std::string text) { return m_why = std::move(text), code; };
    try {
        // Everything is read into a fresh object, which replaces this one on success.
        CScriptFile next;
        ByteReader r(bytes);
        // A file shorter than the header is reported as unopenable, not as bad data.
        if (!ReadRecord(r, next.m_header))
            return refuse(kScriptCannotOpen, "the file holds " + num(static_cast<int64_t>(bytes.size())) +
                                                 " bytes, less than the " + num(kHeaderBytes) + "-byte script header");
        const TPSHEADER& h = next.m_header;
        if (!TagFamilyIs(h, "px") && !TagFamilyIs(h, "ps"))
            return refuse(kScriptBadFamily, "tag " + tagText(h) + " is not a script's (px or ps)");
        const bool ps3 = TagIs(h, "ps3");
        if (!ps3 && !TagIs(h, "px0"))
            return refuse(kScriptBadVersion, "tag " + tagText(h) + ": the version is neither px0 nor ps3");

        if (!countFits(h.nodeCount, kNodeBytes, r))
            return refuse(kScriptBadData, beyondEnd("node count", h.nodeCount, r.remaining()));
        // The resize comes after countFits, so the allocation is bounded by the file's size.
        next.m_nodes.resize(static_cast<size_t>(h.nodeCount));
        // ReadRecord's result is not needed here: countFits has already proved that the bytes are
        // there.
        for (auto& node : next.m_nodes) ReadRecord(r, node);
        // The text and its terminator must both fit, so a length of 10 needs 11 bytes left.
        if (h.textLength < 0 || uint64_t(h.textLength) + 1 > r.remaining())
            return refuse(kScriptBadData, beyondEnd("text length", h.textLength, r.remaining()));
        // Text, terminator and one more zero byte, so the text always ends in the buffer.
        next.m_text.assign(static_cast<size_t>(h.textLength) + 2, 0);
        // Only textLength + 1 bytes are read; the extra zero byte from the assign stays as the end
        // of the buffer.
        r.bytes(next.m_text.data(), static_cast<size_t>(h.textLength) + 1);
        // A stable sort by time: nodes with equal times keep their order in the file.
        next.SortNodes();

        // The steps run in order: voice record, codec check, parameters, checkParam against the
        // bytes left, then the data. Each step relies on the one before it.
        auto readVoice = [&]() -> int {
            if (!ReadRecord(r, next.m_voice)) return refuse(kScriptBadData, "the voice record is cut short");
            if (!codecKnown(next.m_voice.codec))
                return refuse(kScriptBadVoice, "voice codec " + num(next.m_voice.codec) + " is unknown (1 or 2)");
            if (!ReadRecord(r, next.m_param)) return refuse(kScriptBadData, "the voice parameters are cut short");
            // checkParam writes its reason straight into m_why and returns the code.
            if (int c = checkParam(next.m_voice, next.m_param, r.remaining(), m_why)) return c;
            std::span<const uint8_t> data;
            // The view cannot fail, because checkParam has bounded dataSize by the bytes left.
            r.view(static_cast<size_t>(next.m_param.dataSize), data);
            next.m_voiceData.assign(data.begin(), data.end());
            return kScriptOk;
        };

        // In ps3 the voice comes before the keys, so VoiceLengthMs can use its parameters when the
        // keys are retimed.
        if (ps3) {
            if (int c = readVoice()) return c;
            int32_t K = 0;
            if (!r.i32(K)) return refuse(kScriptBadData, "the key count is cut short");
            // Write refuses a ps3 script without keys for the same reason.
            if (K < 1) return refuse(kScriptBadData, "key count " + num(K) + ": a speech script needs at least one key");
            if (!countFits(K, kKey20Bytes, r)) return refuse(kScriptBadData, beyondEnd("key count", K, r.remaining()));
            next.m_keys.reserve(static_cast<size_t>(K) + 1);
            // Each key's tensionFlag is set when its expression or level differs from the previous
            // key's. The first key is compared with expression 0 and level 50, so a first key at
            // expression 3 gets 1.
            int32_t prevExpression = 0, prevLevel = 50;
            for (int32_t i = 0; i < K; ++i) {
                TPSKEY20 k20;
                ReadRecord(r, k20);
                if (std::string why = KeyLevelRefusal(size_t(i), k20.expressionLevel); !why.empty())
                    return refuse(kScriptBadData, why);
                TPSKEY k;
                k.time = k20.time;
                k.mouthHeight = k20.mouthHeight;
                k.mouthWidth = k20.mouthWidth;
                k.expression = k20.expression;
                k.expressionLevel = k20.expressionLevel;
                k.aux = k20.aux;
                // Fields the 20-byte record lacks get fixed values; Write drops them again when
                // narrowing.
                k.mouthTension = 0;
                k.mouthPresent = 1;
                k.closeMouth = 0;
                k.tensionFlag = (k20.expression != prevExpression || k20.expressionLevel != prevLevel) ? 1 : 0;
                prevExpression = k20.expression;
                prevLevel = k20.expressionLevel;
                next.m_keys.push_back(k);
            }
            RetimeKeys(next.m_keys, static_cast<uint64_t>(next.VoiceLengthMs()));
            // The count is taken from the keys after retiming, not from K.
            next.m_keyCount = static_cast<int32_t>(next.m_keys.size());
            // A PCM block after the keys belongs to the writer; readers leave it.
        } else {
            int32_t K = 0;
            if (!r.i32(K)) return refuse(kScriptBadData, "the key count is cut short");
            if (!countFits(K, kKeyBytes, r)) return refuse(kScriptBadData, beyondEnd("key count", K, r.remaining()));
            next.m_keys.reserve(static_cast<size_t>(K) + 1);
            next.m_keys.resize(static_cast<size_t>(K));
            for (size_t i = 0; i < next.m_keys.size(); ++i) {
                ReadRecord(r, next.m_keys[i]);
                if (std::string why = KeyLevelRefusal(i, next.m_keys[i].expressionLevel); !why.empty())
                    return refuse(kScriptBadData, why);
            }
            next.m_keyCount = K;
            if (int c = readVoice()) return c;
            // Only pcmFlag 1 announces a PCM header after the voice data.
            if (next.m_voice.pcmFlag == 1) {
                TPSPCMHEADER& ph = next.m_pcmHeader;
                if (!ReadRecord(r, ph)) return refuse(kScriptBadData, "the PCM block's header is cut short");
                // The byte count is checked against the bytes left before the resize, which bounds
                // the allocation.
                if (ph.byteCount < 0 || uint64_t(ph.byteCount) > r.remaining())
                    return refuse(kScriptBadData, beyondEnd("PCM byte count", ph.byteCount, r.remaining()));
                if (!platform::wave::IsWaveRate(ph.sampleRate))
                    return refuse(kScriptBadVoice, "PCM sample rate " + num(ph.sampleRate) + " Hz is outside 8000 to 48000 Hz");
                if (ph.bitsPerSample != 8 && ph.bitsPerSample != 16)
                    return refuse(kScriptBadVoice, "PCM bits per sample " + num(ph.bitsPerSample) + " is neither 8 nor 16");
                next.m_pcm.resize(static_cast<size_t>(ph.byteCount));
                r.bytes(next.m_pcm.data(), next.m_pcm.size());
            }
        }
        *this = std::move(next);
        return kScriptOk;
    } catch (const std::bad_alloc&) {
        return refuse(kScriptBadData, "out of memory for its contents");
    }
}

// ---- writing -----------------------------------------------------------------------

int CScriptFile::Write(const char* path, int px0) {
    m_why.clear();
    const auto refuse = [&](int code, std::string text) { return m_why = std::move(text), code; };
    // An empty or null path writes nothing and still reports success.
    if (emptyPath(path)) return kScriptOk;

    // Everything is checked before the disk is touched.
    if (!codecKnown(m_voice.codec)) return refuse(kScriptBadVoice, "no voice encoded (codec " + num(m_voice.codec) + ")");
    if (m_keyCount < 0 || m_keys.size() < static_cast<size_t>(m_keyCount))
        return refuse(kScriptBadVoice, "key count " + num(m_keyCount) + " does not match the keys held");
    // A ps3 reader refuses a key count below one, so such a script is not written.
    if (!px0 && m_keyCount < 1) return refuse(kScriptBadVoice, "a speech script needs at least one key");
    // (a level the readers refuse would make the saved script unreadable)
    for (int32_t i = 0; i < m_keyCount; ++i)
        if (std::string why = KeyLevelRefusal(size_t(i), m_keys[size_t(i)].expressionLevel); !why.empty())
            return refuse(kScriptBadVoice, why);
    if (m_param.dataSize < 0 || m_voiceData.size() < static_cast<size_t>(m_param.dataSize))
        return refuse(kScriptBadVoice, "voice data size " + num(m_param.dataSize) + " does not match the voice held");
    const int32_t T = m_header.textLength;
    // A positive length needs T + 1 bytes held, so 5 needs at least 6. Length 0 writes one zero
    // byte even when no text is held.
    if (T < 0 || (T > 0 && static_cast<size_t>(T) >= m_text.size()))
        return refuse(kScriptBadVoice, "text length " + num(T) + " does not match the text held");
    // Node counts and PCM sizes are stored in int32 fields.
    if (m_nodes.size() > INT32_MAX) return refuse(kScriptBadVoice, "more than " + num(INT32_MAX) + " nodes");
    const bool pcm = holdsPcm();
    if (pcm && m_pcm.size() > INT32_MAX) return refuse(kScriptBadVoice, "a PCM block over " + num(INT32_MAX) + " bytes");

    ByteWriter w;
    try {
        TPSHEADER h = m_header;
        // Four bytes: the three tag letters and the literal's terminating zero.
        std::memcpy(h.tag, px0 ? "PX0" : "PS3", 4);
        // The node count is taken from the vector, not from the stored header.
        h.nodeCount = static_cast<int32_t>(m_nodes.size());
        h.textLength = T;
        WriteRecord(w, h);
        for (const auto& node : m_nodes) WriteRecord(w, node);
        if (m_text.empty()) w.u8(0);
        else w.bytes(m_text.data(), static_cast<size_t>(T) + 1);

        // Readers look for a PCM header only when pcmFlag is 1.
        TPSVOICE voice = m_voice;
        if (voice.pcmFlag == 1 && !pcm) voice.pcmFlag = 0;  // no block to follow
        auto writeVoice = [&] {
            WriteRecord(w, voice);
            WriteRecord(w, m_param);
            w.bytes(m_voiceData.data(), static_cast<size_t>(m_param.dataSize));
        };
        // px0 puts the keys before the voice. ps3 puts the voice first, then keys narrowed to 20
        // bytes; mouthTension, mouthPresent, closeMouth and tensionFlag are not written.
        if (px0) {
            w.i32(m_keyCount);
            for (int32_t i = 0; i < m_keyCount; ++i) WriteRecord(w, m_keys[static_cast<size_t>(i)]);
            writeVoice();
        } else {
            writeVoice();
            w.i32(m_keyCount);
            for (int32_t i = 0; i < m_keyCount; ++i) {
                const TPSKEY& k = m_keys[static_cast<size_t>(i)];
                TPSKEY20 k20;
                k20.time = k.time;
                k20.mouthHeight = k.mouthHeight;
                k20.mouthWidth = k.mouthWidth;
                k20.expression = k.expression;
                k20.expressionLevel = k.expressionLevel;
                k20.aux = k.aux;
                WriteRecord(w, k20);
            }
        }
        // Under both layouts the block follows everything else, and its byte count comes from the
        // bytes held.
        if (pcm) {
            TPSPCMHEADER ph = m_pcmHeader;
            ph.byteCount = static_cast<int32_t>(m_pcm.size());
            WriteRecord(w, ph);
            w.bytes(m_pcm.data(), m_pcm.size());
        }
    } catch (const std::bad_alloc&) {
        return refuse(kScriptWriteFailed, "out of memory for its contents");
    }

    platform::io::AtomicFileWriter out;
    std::string error;
    // Open failures are reported as unopenable; commit failures are reported as failed writes.
    if (!out.Open(path, &error)) return refuse(kScriptCannotOpen, error);
    out.Write(w.buffer().data(), w.size());
    if (!out.Commit(&error)) return refuse(kScriptWriteFailed, error);
    // The held header is updated only after a successful commit, so a failed write leaves it
    // unchanged.
    std::memcpy(m_header.tag, px0 ? "PX0" : "PS3", 4);
    m_header.nodeCount = static_cast<int32_t>(m_nodes.size());
    return kScriptOk;
}

// Copies a px0 file to target without its PCM block, clearing pcmFlag. Other px or ps tags are
// copied whole after the header, and ps3 is copied whole after the text. Returns 1 only when the
// target was written.
int CScriptFile::Export(const char* source, const char* target) {
    if (emptyPath(source) || emptyPath(target)) return 0;
    // A file is never exported onto itself, whether the same name or another path to it.
    if (std::strcmp(source, target) == 0 || platform::io::SameFile(source, target)) return 0;
    ByteBuffer bytes;
    if (!platform::io::ReadFileBytes(source, bytes)) return 0;
    ByteReader r(bytes);
    ByteWriter w;
    // n is compared with the bytes left before it is narrowed to size_t.
    auto copy = [&](uint64_t n) {
        std::span<const uint8_t> s;
        if (n > r.remaining() || !r.view(static_cast<size_t>(n), s)) return false;
        w.bytes(s);
        return true;
    };
    auto finish = [&] { return platform::io::WriteFileAtomically(target, w.buffer()) ? 1 : 0; };

    TPSHEADER h;
    if (!ReadRecord(r, h)) return 0;
    WriteRecord(w, h);
    if (!TagFamilyIs(h, "px") && !TagFamilyIs(h, "ps")) return 0;
    const bool px0 = TagIs(h, "px0");
    // Tags of the family other than px0 and ps3 are copied byte for byte.
    if (!px0 && !TagIs(h, "ps3")) return copy(r.remaining()) ? finish() : 0;

    if (!countFits(h.nodeCount, kNodeBytes, r) || !copy(uint64_t(h.nodeCount) * kNodeBytes)) return 0;
    if (h.textLength < 0 || !copy(uint64_t(h.textLength) + 1)) return 0;
    if (!px0) return copy(r.remaining()) ? finish() : 0;

    int32_t K = 0;
    if (!r.i32(K) || !countFits(K, kKeyBytes, r)) return 0;
    w.i32(K);
    if (!copy(uint64_t(K) * kKeyBytes)) return 0;
    TPSVOICE voice;
    if (!ReadRecord(r, voice)) return 0;
    voice.pcmFlag = 0;  // the PCM block stays behind
    WriteRecord(w, voice);
    // With an unknown codec only the voice record is written. Anything after the voice data, such
    // as the PCM block, is left out of the copy.
    if (codecKnown(voice.codec)) {
        TPSVOICEPARAM p;
        if (!ReadRecord(r, p) || p.dataSize < 0) return 0;
        WriteRecord(w, p);
        if (!copy(uint64_t(p.dataSize))) return 0;
    }
    return finish();
}

// ---- nodes, text and keys ------------------------------------------------------------

int CScriptFile::GetNodes(TPSNODE* out, int n) const {
    // A count of zero or less is returned unchanged; a null buffer gives 0.
    if (n < 1) return n;
    if (!out) return 0;
    const int copied = std::min(n, NodeListSize());
    std::copy_n(m_nodes.begin(), copied, out);
    return copied;
}

// A null array or a count of zero or less leaves no nodes. The header's count follows the vector.
void CScriptFile::SetNodes(const TPSNODE* records, int n) {
    FreeNodes();
    if (records && n > 0) m_nodes.assign(records, records + n);
    m_header.nodeCount = NodeListSize();
}

// A null record appends a default node. m_header.nodeCount is left as it is, and Write takes the
// count from the vector.
void CScriptFile::AppendNode(const TPSNODE* record) { m_nodes.push_back(record ? *record : TPSNODE{}); }

void CScriptFile::SortNodes() {
    // Nodes with equal times keep their relative order.
    std::stable_sort(m_nodes.begin(), m_nodes.end(), [](const TPSNODE& a, const TPSNODE& b) { return a.time < b.time; });
}

void CScriptFile::FreeNodes() {
    m_nodes.clear();
    m_nodes.shrink_to_fit();
}

// A buffer already large enough is kept with its contents. Otherwise the old buffer is released
// before the new zero-filled one is allocated, so both are never held at once; on failure the text
// is left empty and 0 is returned.
int CScriptFile::ReserveText(int size) {
    if (size <= 0) return 0;
    if (static_cast<size_t>(size) <= m_text.size()) return 1;
    m_text.clear();
    m_text.shrink_to_fit();
    try {
        m_text.assign(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int CScriptFile::SetText(const char* text, unsigned n) {
    // The cap keeps n + 1 within int.
    if (n > static_cast<unsigned>(INT32_MAX) - 2) return 0;
    // "abc" with n = 3 reserves 4 bytes, copies 3, puts the zero at index 3 and sets textLength to
    // 3. Bytes past the terminator in a larger buffer keep their old contents.
    const int r = ReserveText(static_cast<int>(n) + 1);
    if (!r) {
        // After a failed reservation the length is 0, which Write accepts with no text held.
        m_header.textLength = 0;
        return 0;
    }
    if (text && n) std::memcpy(m_text.data(), text, n);
    m_text[n] = 0;
    m_header.textLength = static_cast<int32_t>(n);
    return r;
}

// Replaces all keys with n default keys. A failed allocation leaves a count of 0, and a negative n
// is stored as given, which Write refuses.
void CScriptFile::SetKeyCount(int n) {
    m_keys.clear();
    m_keys.shrink_to_fit();
    m_keyCount = n;
    if (n > 0) {
        try {
            m_keys.assign(static_cast<size_t>(n), TPSKEY{});
        } catch (const std::bad_alloc&) {
            m_keyCount = 0;
        }
    }
}

int64_t CScriptFile::VoiceLengthMs() const {
    if (m_param.sampleRate <= 0 || m_param.sampleCount <= 0) return 0;
    // 16000 samples at 8000 Hz give 2000 ms, truncated. The product is taken in 64 bits, so a
    // large sample count times 1000 does not overflow.
    return int64_t(m_param.sampleCount) * 1000 / m_param.sampleRate;
}
