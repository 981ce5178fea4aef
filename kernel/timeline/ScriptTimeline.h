#pragma once
// The player's own reader and holder of a script. For speech scripts ("ps2") it keeps the
// text and its nodes and builds the tagged text that the speech engine speaks; it also
// reads voice scripts and turns typed text with inline markup into text and nodes.
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/model/TjmModel.h"
#include "kernel/timeline/TtsVoiceControls.h"
#include "scriptfile/ScriptRecords.h"

namespace kernel {

// A node of a speech script: the seven int32 of the 28-byte record.
struct TimelineNode {
    int32_t start = 0;       // first character, 1-based position in the plain text
    int32_t end = 0;         // last character
    int32_t expression = 0;  // expression index
    uint32_t volume = 0;     // left and right as two 16-bit halves
    int32_t pitch = 0;       // percent of the engine's pitch range (low 16 bits)
    int32_t speed = 0;       // percent of the engine's speed range
    int32_t level = 0;       // expression level in percent 1..100
};

// The highest expression level a node holds, in percent.
inline constexpr int32_t kMaxExpressionLevel = 100;

TimelineNode NodeFromRecord(const TPSNODE& record);
TPSNODE NodeToRecord(const TimelineNode& node);

// Tag switches of BuildTtsText.
enum : unsigned { kTagPitch = 1, kTagSpeed = 2, kTagVolume = 4 };

class CScriptTimeline {
public:
    struct Cell {
        int32_t outStart = 0;  // range of the node in the tagged text, set by BuildTtsText
        int32_t outEnd = 0;
        TimelineNode node;
    };

    // Reads a "ps2", "ps3" or "px0" script (tag without regard to case). An empty path
    // succeeds and only clears the key flags. False leaves the timeline as it was; a node
    // whose expression level is outside 0 to kMaxExpressionLevel, or a key whose level is
    // outside 0 to scriptfile::kMaxKeyLevel, says so in `why`.
    bool Read(const std::string& path, std::string* why = nullptr);

    // The node whose tagged-text range holds `position` (start <= position <= end); the
    // search stops at the first node that starts after it.
    const TimelineNode* FindNodeAt(int32_t position) const;
    // The expression for a word at `position` of the tagged text: a node gives its
    // expression and level x 255 / 100, no node 0 and 0. False (nothing changes) when the
    // timeline holds keys.
    bool ExpressionAt(int32_t position, int32_t& expression, int32_t& level) const;

    // Builds the tagged text for the plain text up to `endPosition` (1-based, inclusive)
    // and sets the engine to the model's defaults. wordLimit 0: no limit. False when the
    // output would not fit its buffer (text length x 8 + 1024 bytes).
    bool BuildTtsText(TtsVoiceControls& engine, const tjm::TjmHeader& model, int32_t endPosition, int32_t wordLimit,
                      unsigned flags);

    // Typed text with "<...>" markup becomes the plain text and its nodes.
    void ParseTaggedText(const TtsVoiceControls& engine, const tjm::TjmHeader& model, const char* text, size_t length,
                         size_t* outLength = nullptr);

    // Node list operations.
    void AppendNode(const TimelineNode* node);  // a copy, or zeros
    void FreeNodes() { nodes_.clear(); }
    void SortNodes();

    const TPSHEADER& Header() const { return header_; }
    const std::string& Text() const { return text_; }
    const std::vector<Cell>& Nodes() const { return nodes_; }
    const std::string& TaggedText() const { return tagged_; }
    const TPSVOICE& Voice() const { return voice_; }
    const TPSVOICEPARAM& VoiceParam() const { return param_; }
    const std::vector<uint8_t>& VoiceData() const { return voiceData_; }
    const std::vector<TPSKEY>& Keys() const { return keys_; }
    bool HasKeys() const { return hasKeys_; }
    bool IsPx0() const { return px0_; }

private:
    void WriteTags(int32_t pitch, int32_t speed, uint32_t volume, unsigned flags);
    bool Copy(int32_t from, int32_t to, int32_t wordLimit);  // false once the word limit is reached

    TPSHEADER header_;
    std::string text_;
    std::vector<Cell> nodes_;  // sorted by start
    std::string tagged_;
    size_t taggedCapacity_ = 0;
    int32_t words_ = 0;
    bool inWord_ = false;
    TPSVOICE voice_;
    TPSVOICEPARAM param_;
    std::vector<uint8_t> voiceData_;
    std::vector<TPSKEY> keys_;
    bool hasKeys_ = false;
    bool px0_ = false;
    int32_t lastPitch_ = 0, lastSpeed_ = 0;
    uint32_t lastVolume_ = 0;
    int32_t pitchMin_ = 0, pitchMax_ = 0, speedMin_ = 0, speedMax_ = 0;
};

// The model's default voice settings in engine units, each pitch and speed rounded to a
// whole percent of the engine's range, and the volume in both halves.
struct TtsDefaults {
    int32_t pitchPercent, speedPercent;
    int32_t pitch, speed;
    uint32_t volume;
};
TtsDefaults DefaultsFor(const TtsVoiceControls& engine, const tjm::TjmHeader& model);

}  // namespace kernel
