#pragma once
// A .tps script file in memory: timeline nodes, text, timed mouth and expression keys,
// the encoded voice and optionally the uncompressed recording it was made from. Reads
// "px0" voice scripts and "ps3" speech scripts; writes "PX0" or "PS3".
//
// Results follow the file code's convention: 0 done, small positive codes for failures
// (see ScriptResult). Callers read the counts, the text, the keys and the codec directly
// and fill the key array themselves after SetKeyCount.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/wave/WaveFormat.h"
#include "scriptfile/ScriptRecords.h"

namespace scriptfile {
// Result codes of Read, Write and ProbeType.
enum ScriptResult : int {
    kScriptOk = 0,
    kScriptPs2 = 1,         // ProbeType: a "ps2" speech script
    kScriptPs = 2,          // ProbeType: another "ps" script
    kScriptPx = 3,          // ProbeType: a "px" voice script
    kScriptBadVersion = 4,  // neither "px0" nor "ps3"
    kScriptBadFamily = 5,   // neither "px" nor "ps" (ProbeType: also short file, no path)
    kScriptCannotOpen = 6,  // cannot open, short header (Read); cannot create (Write)
    kScriptBadData = 8,     // short read, count out of range, memory exhausted
    kScriptWriteFailed = 9,
    kScriptBadVoice = 10,   // codec or voice parameters unusable; object not writable
};
// A short text for a result code (tools and messages).
const char* ScriptResultText(int result);

// Receives the percentages of a voice encoding (30, 80, 100 for codec 1).
using VoiceProgress = std::function<void(int percent)>;
}  // namespace scriptfile

class CScriptFile {
public:
    CScriptFile();
    ~CScriptFile();
    CScriptFile(const CScriptFile&) = delete;
    CScriptFile& operator=(const CScriptFile&) = delete;
    CScriptFile(CScriptFile&&) noexcept;
    CScriptFile& operator=(CScriptFile&&) noexcept;

    // Reads the 12-byte header into the object: 1 "ps2", 2 other "ps", 3 "px", 5 other
    // tag, short file or no path, 6 cannot open.
    int ProbeType(const char* path);
    // 1 when the file is a "px0" script whose voice record says a PCM block follows.
    static int CheckOrigin(const char* path);
    // Loads a "px0" or "ps3" script. 0 done; see ScriptResult. After a failure the object
    // keeps what it held before.
    int Read(const char* path);
    // Writes "PX0" (px0 non-zero) or "PS3" (px0 zero) through a temporary file that
    // replaces the target only when complete: a failure leaves an old file untouched.
    int Write(const char* path, int px0);
    // Copies a script without its PCM block (the copy's PCM flag is 0). 1 done, 0 failed
    // (also when target is source). The target is replaced atomically.
    static int Export(const char* source, const char* target);

    int GetNodes(TPSNODE* out, int n) const;
    void SetNodes(const TPSNODE* records, int n);
    void AppendNode(const TPSNODE* record);
    void SortNodes();
    void FreeNodes();
    int NodeListSize() const { return static_cast<int>(m_nodes.size()); }

    int SetText(const char* text, unsigned n);
    int ReserveText(int size);
    int TextCapacity() const { return static_cast<int>(m_text.size()); }
    // The text buffer (zero-terminated; null while nothing is reserved).
    char* Text() { return m_text.empty() ? nullptr : m_text.data(); }
    const char* Text() const { return m_text.empty() ? nullptr : m_text.data(); }

    void SetKeyCount(int n);
    TPSKEY* Keys() { return m_keys.empty() ? nullptr : m_keys.data(); }
    const TPSKEY* Keys() const { return m_keys.empty() ? nullptr : m_keys.data(); }

    // The PCM that DecodeVoice yields: 1 filled, 0 for a null out or no usable codec.
    int GetWaveFormat(WAVEFORMATEX* out) const;
    // With out null: the bytes needed. Otherwise decodes and returns the bytes written.
    int DecodeVoice(char* out, int outBytes) const;
    // The bytes of DecodeVoice handed to `take` in order, in pieces of at most pieceBytes
    // (the adaptive-delta voice; any other in one piece). False when there is nothing to
    // decode, the decoding fails or `take` refuses a piece.
    bool DecodeVoiceInPieces(int pieceBytes, const std::function<bool(const char* pcm, int bytes)>& take) const;
    // Replaces the voice by an encoding of the PCM (8/16-bit, mono/stereo): quality 1 to 3
    // the adaptive-delta codec, above 3 CELP. keepPcm keeps a mono copy of the PCM.
    // 1 done, 0 failed (the object is then unchanged).
    int EncodeVoice(const WAVEFORMATEX* format, const char* pcm, unsigned bytes, int quality, int keepPcm,
                    const scriptfile::VoiceProgress& progress = {});
    // The same with the adaptive-delta codec (quality 1 to 3, no PCM kept) for a voice read
    // as it is encoded, never whole in memory: `read` fills up to `max` bytes of whole
    // sample frames and gives how many, 0 at the end, -1 on a failure (the object is then
    // unchanged). `bytes` is the length of the samples it will give.
    int EncodeVoiceFrom(const WAVEFORMATEX* format, uint64_t bytes, int quality,
                        const std::function<long(char* out, size_t max)>& read);

    // Voice length in milliseconds: sample count x 1000 / sample rate (0 without a rate).
    int64_t VoiceLengthMs() const;

    // Why the last ProbeType, Read or Write refused: the field or the system's error, naming
    // the value found (empty after a success).
    const std::string& Why() const { return m_why; }

    // Public state, read and filled by callers directly.
    TPSHEADER m_header;
    int32_t m_keyCount = 0;
    TPSVOICE m_voice;
    TPSVOICEPARAM m_param;
    std::vector<uint8_t> m_voiceData;  // the encoded voice (m_param.dataSize bytes)
    std::vector<TPSKEY> m_keys;        // at least m_keyCount records
    TPSPCMHEADER m_pcmHeader;
    std::vector<uint8_t> m_pcm;        // the kept PCM block (m_pcmHeader.byteCount bytes)

private:
    int parse(std::span<const uint8_t> bytes);
    bool holdsPcm() const { return m_voice.pcmFlag == 1 && !m_pcm.empty(); }

    // Codec 2 (CELP), in ScriptFileCelp.cpp. DecodeCelpVoice behaves as DecodeVoice for
    // a CELP voice. EncodeCelpVoice encodes the PCM into `param` and `data` (rate 8000,
    // 18 bytes a frame), reports per-frame percentages, and answers 1 done, 0 failed; it
    // does not touch the object.
    int DecodeCelpVoice(char* out, int outBytes) const;
    int EncodeCelpVoice(const WAVEFORMATEX* format, const char* pcm, unsigned bytes,
                        const scriptfile::VoiceProgress& progress, TPSVOICEPARAM& param,
                        std::vector<uint8_t>& data) const;

    std::vector<char> m_text;     // capacity = size; at least text length + 1 when set
    std::vector<TPSNODE> m_nodes; // in list order
    std::string m_why;
};
