/*
 * Reads speech and voice script files into a timeline of nodes, text, voice data and keys, builds
 * the tagged text a speech engine speaks from that text, and parses typed text with "<...>" markup
 * into the same plain text and nodes. Read and ParseTaggedText each replace the text and nodes.
 * BuildTtsText then walks the nodes in start order, writes voice tags and records each node's
 * range in the tagged text, and FindNodeAt and ExpressionAt search those ranges afterwards. Pitch
 * and speed are held as percents of the engine's range and are converted with the engine's bounds
 * only when tags are written.
 */
#include "kernel/timeline/ScriptTimeline.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/io/ByteReader.h"
#include "platform/io/FileIO.h"
#include "scriptfile/ScriptRecordIO.h"
#include "scriptfile/ScriptRetime.h"

using platform::io::ByteReader;

namespace kernel {

// Record fields map in order: time to start, then values 0 to 5 to end, expression, volume
// (reinterpreted as unsigned), pitch, speed and level. NodeToRecord maps them straight back.
TimelineNode NodeFromRecord(const TPSNODE& r) {
    return TimelineNode{r.time, r.values[0], r.values[1], uint32_t(r.values[2]), r.values[3], r.values[4], r.values[5]};
}

TPSNODE NodeToRecord(const TimelineNode& n) {
    TPSNODE r;
    r.time = n.start;
    r.values[0] = n.end, r.values[1] = n.expression, r.values[2] = int32_t(n.volume);
    r.values[3] = n.pitch, r.values[4] = n.speed, r.values[5] = n.level;
    return r;
}

namespace {

// Maps a percent onto min..max and truncates, computing in 64 bits so the product cannot overflow.
// For example, 50 % of 0..200 gives 100, and 40 % of 100..300 gives 180.
int32_t ToEngine(int64_t percent, int32_t min, int32_t max) {
    return static_cast<int32_t>(percent * (int64_t(max) - min) / 100 + min);
}

int32_t ToPercent(int64_t value, int32_t min, int32_t max) {
    const int64_t range = int64_t(max) - min;
    if (range <= 0) return 0;
    const int64_t p = ((value - min) * 100 + range / 2) / range;
    return static_cast<int32_t>(std::clamp<int64_t>(p, 0, 100));
}

// Clamps the percent to 0..100, scales it to 0..65535 and puts the result in both 16-bit halves;
// 80 gives 52428 in each half.
uint32_t BothHalves(int64_t percent) {
    const uint32_t v = static_cast<uint32_t>(std::clamp<int64_t>(percent, 0, 100) * 65535 / 100);
    return v | v << 16;
}

bool Separator(char c) { return c == ' ' || c == '\r' || c == '\n'; }

}  // namespace

int32_t ModelSpeed(const TtsVoiceControls& engine, int32_t headerSpeed) {
    int32_t min, max;
    engine.SpeedRange(min, max);
    return headerSpeed < min || headerSpeed > max ? engine.DefaultSpeed() : headerSpeed;
}

TtsDefaults DefaultsFor(const TtsVoiceControls& engine, const tjm::TjmHeader& model) {
    int32_t pMin, pMax, sMin, sMax;
    engine.PitchRange(pMin, pMax);
    engine.SpeedRange(sMin, sMax);
    // Going to a percent and back rounds each default to a whole percent of the range, so it
    // matches what a node at that percent would give. A model speed of 250 in 100..300 becomes 75
    // % and then 250 again.
    TtsDefaults d;
    d.pitchPercent = ToPercent(model.pitch, pMin, pMax);
    d.speedPercent = ToPercent(ModelSpeed(engine, model.speed), sMin, sMax);
    d.pitch = ToEngine(d.pitchPercent, pMin, pMax);
    d.speed = ToEngine(d.speedPercent, sMin, sMax);
    d.volume = BothHalves(model.volume);
    return d;
}

// ---- reading ---------------------------------------------------------------------------

bool CScriptTimeline::Read(const std::string& path, std::string* why) {
    // Only the level checks give a reason; every other failure returns false and leaves `why`
    // untouched.
    const auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    if (path.empty()) {
        hasKeys_ = px0_ = false;
        return true;
    }
    // Everything is parsed into locals and committed only at the end, so every false return,
    // including a caught bad_alloc, keeps the previous script.
    try {
        std::vector<uint8_t> bytes;
        if (!platform::io::ReadFileBytes(path, bytes)) return false;
        ByteReader r(bytes);
        TPSHEADER h;
        if (!scriptfile::ReadRecord(r, h)) return false;
        const bool ps2 = scriptfile::TagIs(h, "ps2"), ps3 = scriptfile::TagIs(h, "ps3"), px0 = scriptfile::TagIs(h, "px0");
        if (!ps2 && !ps3 && !px0) return false;
        // The node count is checked against the bytes left before the vector is allocated, so a
        // negative or oversized count fails without allocating.
        if (h.nodeCount < 0 || uint64_t(h.nodeCount) * scriptfile::kNodeBytes > r.remaining()) return false;
        std::vector<Cell> nodes(size_t(h.nodeCount));
        for (size_t i = 0; i < nodes.size(); ++i) {
            TPSNODE record;
            scriptfile::ReadRecord(r, record);
            nodes[i].node = NodeFromRecord(record);
            // A text script's levels drive the expression; a voice script's keys do.
            const int32_t level = nodes[i].node.level;
            // Only ps2 node levels are checked here; the keys of ps3 and px0 are checked with
            // KeyLevelRefusal further down.
            if (ps2 && (level < 0 || level > kMaxExpressionLevel))
                return fail("node " + std::to_string(i) + " has the expression level " + std::to_string(level) +
                            " (0 to " + std::to_string(kMaxExpressionLevel) + " %)");
        }
        // One terminating byte follows the text. It must be present and is skipped, not copied.
        if (h.textLength < 0 || uint64_t(h.textLength) + 1 > r.remaining()) return false;
        std::string text(reinterpret_cast<const char*>(r.current()), size_t(h.textLength));
        r.skip(uint64_t(h.textLength) + 1);

        TPSVOICE voice;
        TPSVOICEPARAM param;
        std::vector<uint8_t> data;
        std::vector<TPSKEY> keys;
        // Codecs 1 and 2 carry a parameter record and dataSize bytes of data. Any other codec is a
        // bare voice record and leaves param and data at their defaults.
        auto readVoice = [&]() {
            if (!scriptfile::ReadRecord(r, voice)) return false;
            if (voice.codec != 1 && voice.codec != 2) return true;  // no parameters or data follow
            if (!scriptfile::ReadRecord(r, param)) return false;
            if (param.dataSize < 0 || uint64_t(param.dataSize) > r.remaining()) return false;
            data.assign(r.current(), r.current() + param.dataSize);
            r.skip(uint64_t(param.dataSize));
            return true;
        };
        // A count of zero or less fails, so a voice script needs at least one key. The count times
        // the record size is checked against the remaining bytes before any key is read.
        auto readCount = [&](size_t recordBytes, int32_t& n) {
            return r.i32(n) && n > 0 && uint64_t(n) * recordBytes <= r.remaining();
        };
        // ps3 puts the voice before its 20-byte keys, and px0 puts its full keys before the voice.
        // ps2 reads neither and commits default voice records with no keys.
        if (ps3) {
            int32_t n = 0;
            if (!readVoice() || !readCount(scriptfile::kKey20Bytes, n)) return false;
            keys.reserve(size_t(n) + 1);
            for (int32_t i = 0; i < n; ++i) {
                TPSKEY20 k20;
                scriptfile::ReadRecord(r, k20);
                if (std::string level = scriptfile::KeyLevelRefusal(size_t(i), k20.expressionLevel); !level.empty())
                    return fail(level);
                TPSKEY k;
                // The 20-byte key is widened field by field. Every converted key gets mouthPresent
                // 1, and the rest of the fields keep the TPSKEY defaults.
                k.time = k20.time, k.mouthHeight = k20.mouthHeight, k.mouthWidth = k20.mouthWidth;
                k.expression = k20.expression, k.expressionLevel = k20.expressionLevel, k.aux = k20.aux;
                k.mouthPresent = 1;
                keys.push_back(k);
            }
            // The voice length in milliseconds is passed to RetimeKeys. 8000 samples at 8000 Hz
            // give 1000 ms; without codec data, or with a zero rate or count, it stays 0.
            uint64_t voiceMs = 0;
            if ((voice.codec == 1 || voice.codec == 2) && param.sampleRate > 0 && param.sampleCount > 0)
                voiceMs = uint64_t(param.sampleCount) * 1000 / uint64_t(param.sampleRate);
            scriptfile::RetimeKeys(keys, voiceMs);
        } else if (px0) {
            int32_t n = 0;
            if (!readCount(scriptfile::kKeyBytes, n)) return false;
            keys.resize(size_t(n));
            for (size_t i = 0; i < keys.size(); ++i) {
                scriptfile::ReadRecord(r, keys[i]);
                if (std::string level = scriptfile::KeyLevelRefusal(i, keys[i].expressionLevel); !level.empty())
                    return fail(level);
                keys[i].tensionFlag = 1;
            }
            if (!readVoice()) return false;
        }

        header_ = h;
        text_ = std::move(text);
        nodes_ = std::move(nodes);
        // The sort is stable, so nodes sharing a start keep their file order.
        SortNodes();
        voice_ = voice, param_ = param;
        voiceData_ = std::move(data);
        keys_ = std::move(keys);
        hasKeys_ = ps3 || px0;
        px0_ = px0;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The appended cell has the tagged-text range 0..0, and the list is not re-sorted.
void CScriptTimeline::AppendNode(const TimelineNode* node) { nodes_.push_back(Cell{0, 0, node ? *node : TimelineNode{}}); }

void CScriptTimeline::SortNodes() {
    std::stable_sort(nodes_.begin(), nodes_.end(), [](const Cell& a, const Cell& b) { return a.node.start < b.node.start; });
}

// ---- lookups ---------------------------------------------------------------------------

const TimelineNode* CScriptTimeline::FindNodeAt(int32_t position) const {
    // Linear scan in sorted order. outStart grows along the list, so the first cell starting past
    // position ends the search. Before BuildTtsText every range is 0..0, which matches only
    // position 0.
    for (const Cell& cell : nodes_) {
        if (cell.outStart > position) break;
        if (position <= cell.outEnd) return &cell.node;
    }
    return nullptr;
}

bool CScriptTimeline::ExpressionAt(int32_t position, int32_t& expression, int32_t& level) const {
    if (hasKeys_) return false;
    const TimelineNode* node = FindNodeAt(position);
    expression = node ? node->expression : 0;
    // The level is clamped in 64 bits before scaling. Appended levels that skipped Read's check
    // therefore give 0 or 255 instead of overflowing, and 60 gives 60 x 255 / 100 = 153.
    level = node ? int32_t(std::clamp<int64_t>(node->level, 0, kMaxExpressionLevel) * 255 / kMaxExpressionLevel) : 0;
    return true;
}

// ---- tagged text -----------------------------------------------------------------------

void CScriptTimeline::WriteTags(int32_t pitch, int32_t speed, uint32_t volume, unsigned flags) {
    char tag[32];
    // A tag is written only when its flag is set and its value differs from the last one written.
    // The last value changes only then, so a disabled tag never updates it. Tags come in the order
    // pitch, volume, speed.
    if (pitch != lastPitch_ && (flags & kTagPitch)) {
        std::snprintf(tag, sizeof tag, "\\pit=%u\\", unsigned(pitch));
        tagged_ += tag;
        lastPitch_ = pitch;
    }
    if (volume != lastVolume_ && (flags & kTagVolume)) {
        std::snprintf(tag, sizeof tag, "\\vol=%u\\", volume);
        tagged_ += tag;
        lastVolume_ = volume;
    }
    if (speed != lastSpeed_ && (flags & kTagSpeed)) {
        std::snprintf(tag, sizeof tag, "\\spd=%u\\", unsigned(speed));
        tagged_ += tag;
        lastSpeed_ = speed;
    }
}

bool CScriptTimeline::Copy(int32_t from, int32_t to, int32_t wordLimit) {
    // The bounds are 1-based and inclusive. A word begins at a non-separator that follows a
    // separator or the start. inWord_ and words_ persist across calls, so a word split by a node
    // boundary counts once. With a limit of 3, "one two three four" stops just before the f.
    for (int32_t p = from; p <= to; ++p) {
        const char c = text_[size_t(p - 1)];
        if (!Separator(c) && !inWord_) {
            if (wordLimit > 0 && words_ >= wordLimit) return false;
            ++words_;
        }
        inWord_ = !Separator(c);
        tagged_ += c;
    }
    return true;
}

bool CScriptTimeline::BuildTtsText(TtsVoiceControls& engine, const tjm::TjmHeader& model, int32_t endPosition,
                                   int32_t wordLimit, unsigned flags) {
    // The ranges are kept for converting node percents. The last-written values start at the
    // defaults the engine was just given, so text at the default settings gets no tags.
    engine.PitchRange(pitchMin_, pitchMax_);
    engine.SpeedRange(speedMin_, speedMax_);
    const TtsDefaults d = DefaultsFor(engine, model);
    engine.SetPitch(d.pitch);
    engine.SetSpeed(d.speed);
    engine.SetVolume(d.volume);
    lastPitch_ = d.pitch, lastSpeed_ = d.speed, lastVolume_ = d.volume;
    tagged_.clear();
    // Exceeding this capacity makes the build return false, with the partial tagged text left in
    // place.
    taggedCapacity_ = text_.size() * 8 + 1024;
    words_ = 0;
    inWord_ = false;
    // Nodes beyond endPosition or the word limit keep the range 0..0.
    for (Cell& cell : nodes_) cell.outStart = cell.outEnd = 0;

    const int32_t last = std::min<int32_t>(endPosition, int32_t(text_.size()));
    size_t next = 0;  // first node not yet passed
    int32_t pos = 1;
    while (pos <= last) {
        while (next < nodes_.size() && nodes_[next].node.end < pos) ++next;  // nodes already behind
        // Inside a node, its range starts at the offset before its tags. outEnd is the offset past
        // its last character, which is that character's 1-based position. Only the low 16 bits of
        // pitch are used.
        if (next < nodes_.size() && nodes_[next].node.start <= pos) {
            Cell& cell = nodes_[next];
            const TimelineNode& n = cell.node;
            cell.outStart = int32_t(tagged_.size());
            WriteTags(ToEngine(n.pitch & 0xFFFF, pitchMin_, pitchMax_), ToEngine(n.speed, speedMin_, speedMax_),
                      n.volume, flags);
            const int32_t stop = std::min(n.end, last);
            const bool more = Copy(pos, stop, wordLimit);
            cell.outEnd = int32_t(tagged_.size());
            // When the word limit stops the copy, the node still gets its outEnd, and no tags back
            // to the defaults follow.
            if (!more) break;
            pos = stop + 1;
            ++next;
        } else {
            // Between nodes, or after the last one, the text up to the next node's start is copied
            // after the default tags, which also restores the defaults once a node ends.
            const int32_t stop = next < nodes_.size() ? std::min(nodes_[next].node.start - 1, last) : last;
            WriteTags(d.pitch, d.speed, d.volume, flags);
            if (!Copy(pos, stop, wordLimit)) break;
            pos = stop + 1;
        }
        if (tagged_.size() + 1 > taggedCapacity_) return false;
    }
    return tagged_.size() + 1 <= taggedCapacity_;
}

// ---- typed text ------------------------------------------------------------------------

void CScriptTimeline::ParseTaggedText(const TtsVoiceControls& engine, const tjm::TjmHeader& model, const char* text,
                                      size_t length, size_t* outLength) {
    // The defaults are the model's settings as percents with level 100, so the first changing
    // group starts a node that carries them. "R" resets to them with level 0.
    const TtsDefaults d = DefaultsFor(engine, model);
    const TimelineNode defaults{0, 0, 0, d.volume, d.pitchPercent, d.speedPercent, 100};
    TimelineNode current = defaults;
    std::string plain;
    std::vector<Cell> nodes;
    size_t i = 0;
    // Reads at most 99 digits and saturates at INT32_MAX; no digits gives 0. Any digits after the
    // 99th stay in the input and reach the switch as an unknown character, which drops the rest of
    // the group.
    auto number = [&]() {
        int64_t v = 0;
        for (int digits = 0; i < length && digits < 99 && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
            v = std::min<int64_t>(v * 10 + (text[i] - '0'), INT32_MAX);
        return static_cast<int32_t>(v);
    };
    while (i < length) {
        // Characters outside a group, including a stray '>', go to the plain text unchanged. A
        // group without a closing '>' runs to the end of the input.
        if (text[i] != '<') {
            plain += text[i++];
            continue;
        }
        ++i;
        const TimelineNode before = current;
        bool open = true;
        while (open && i < length) {
            const char c = text[i++];
            switch (c) {
            // The character after ':' picks the expression: ')' gives 1, '{' gives 2 and '(' gives
            // 3. Anything else sets 0, and only '|' is consumed.
            case ':': {
                const char n = i < length ? text[i] : 0;
                if (n == ')') current.expression = 1, ++i;
                else if (n == '(') current.expression = 3, ++i;
                else if (n == '{') current.expression = 2, ++i;
                else {
                    current.expression = 0;
                    if (n == '|') ++i;
                }
                break;
            }
            // E counts expressions from 1, so E3 sets expression 2 and E0 is ignored. An L value
            // outside 1..kMaxExpressionLevel is ignored. P and S take raw percents without
            // clamping, and V50 gives 32767 in each half.
            case 'E': case 'e': if (int32_t n = number(); n > 0) current.expression = n - 1; break;
            case 'L': case 'l': if (int32_t n = number(); n > 0 && n <= kMaxExpressionLevel) current.level = n; break;
            case 'P': case 'p': current.pitch = number(); break;
            case 'S': case 's': current.speed = number(); break;
            case 'V': case 'v': current.volume = BothHalves(number()); break;
            case 'R': case 'r': current = defaults, current.level = 0; break;
            case '>': open = false; break;
            default:
                // An unknown character ends the group; the rest of it up to ">" is dropped.
                while (i < length && text[i] != '>') ++i;
                if (i < length) ++i;
                open = false;
                break;
            }
        }
        // Only a group that changes a setting starts a node. "<>", or a group that repeats the
        // current values, adds none.
        const bool changed = current.expression != before.expression || current.level != before.level ||
                             current.pitch != before.pitch || current.speed != before.speed ||
                             current.volume != before.volume;
        if (changed) {
            // A node starts at the 1-based position of the next plain character and closes the
            // previous node just before it. A change after the last character gives a node whose
            // start is one past its end.
            const int32_t at = int32_t(plain.size()) + 1;
            if (!nodes.empty()) nodes.back().node.end = at - 1;
            Cell cell;
            cell.node = current;
            cell.node.start = at;
            cell.node.end = INT32_MAX;
            nodes.push_back(cell);
        }
    }
    for (Cell& cell : nodes)
        if (cell.node.end == INT32_MAX) cell.node.end = int32_t(plain.size());
    text_ = std::move(plain);
    nodes_ = std::move(nodes);
    // The result is stored as a ps2 script whose counts match the new text and nodes.
    header_ = TPSHEADER{};
    header_.tag[0] = 'p', header_.tag[1] = 's', header_.tag[2] = '2';
    header_.nodeCount = int32_t(nodes_.size());
    header_.textLength = int32_t(text_.size());
    hasKeys_ = px0_ = false;
    if (outLength) *outLength = text_.size();
}

}  // namespace kernel
