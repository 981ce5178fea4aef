/*
 * Turns typed tagged text into a text script file. Settings come from a model's header, or the
 * defaults when no model is given; the timeline parses the text into nodes against the speech
 * adapter's ranges. The result is written as a "ps2" header, one record per node, then the text
 * and a closing zero byte. The output is refused when it names the model file, and it is written
 * atomically, so a failed write leaves no partial file.
 */
#include "tools/tpstool/TextCommands.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/model/TjmReader.h"
#include "kernel/timeline/ScriptTimeline.h"
#include "platform/io/ByteWriter.h"
#include "platform/io/FileIO.h"
#include "platform/speech/espeak/EspeakInput.h"
#include "scriptfile/ScriptFile.h"
#include "scriptfile/ScriptRecordIO.h"

namespace tpstool {

namespace {

// Prints the message with the tool's prefix and gives exit status 1.
int Fail(const std::string& message) {
    std::fprintf(stderr, "tpstool: %s\n", message.c_str());
    return 1;
}

// The speech adapter's ranges: the node settings of typed text are percents of them.
struct AdapterRanges final : kernel::TtsVoiceControls {
    void PitchRange(int32_t& lo, int32_t& hi) const override {
        lo = int32_t(platform::speech::kPitchMin), hi = int32_t(platform::speech::kPitchMax);
    }
    void SpeedRange(int32_t& lo, int32_t& hi) const override {
        lo = int32_t(platform::speech::kSpeedMin), hi = int32_t(platform::speech::kSpeedMax);
    }
    int32_t DefaultSpeed() const override { return int32_t(platform::speech::kSpeedDefault); }
    void SetPitch(int32_t) override {}
    void SetSpeed(int32_t) override {}
    void SetVolume(uint32_t) override {}
};

bool ModelHeader(const std::string& path, tjm::TjmHeader& header, std::string& error) {
    if (path.empty()) return true;  // the defaults of a model without settings
    tjm::TjmModel model;
    if (tjm::ReadTjmFile(path, model, &error) != tjm::kStatusOk) return false;
    header = model.header;
    return true;
}

}  // namespace

int WriteTextScript(const std::string& typed, const std::string& modelPath, const std::string& outPath) {
    // OutputIsInput gives a non-empty message when outPath names the model.
    if (const std::string same = platform::io::OutputIsInput(outPath, {modelPath}); !same.empty()) return Fail(same);
    tjm::TjmHeader header;
    std::string error;
    if (!ModelHeader(modelPath, header, error)) return Fail("cannot read model '" + modelPath + "': " + error);
    kernel::CScriptTimeline timeline;
    timeline.ParseTaggedText(AdapterRanges{}, header, typed.data(), typed.size());
    platform::io::ByteWriter w;
    TPSHEADER h;
    // "ps2" with its closing zero fills the 4-byte tag.
    std::memcpy(h.tag, "ps2", 4);
    h.nodeCount = int32_t(timeline.Nodes().size());
    h.textLength = int32_t(timeline.Text().size());
    scriptfile::WriteRecord(w, h);
    for (const auto& cell : timeline.Nodes()) scriptfile::WriteRecord(w, kernel::NodeToRecord(cell.node));
    w.bytes(timeline.Text().data(), timeline.Text().size());
    // The zero byte ends the text and is not counted in textLength.
    w.u8(0);
    if (!platform::io::WriteFileAtomically(outPath, w.buffer(), &error))
        return Fail("cannot write '" + outPath + "': " + error);
    std::printf("%s: text script, %zu characters, %zu nodes\n", outPath.c_str(), timeline.Text().size(),
                timeline.Nodes().size());
    return 0;
}

}  // namespace tpstool
