#include "tools/tpstool/TextCommands.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/QVRenderKernel.h"
#include "kernel/model/TjmReader.h"
#include "kernel/timeline/ScriptTimeline.h"
#include "platform/io/ByteWriter.h"
#include "platform/io/FileIO.h"
#include "platform/speech/espeak/EspeakInput.h"
#include "scriptfile/ScriptFile.h"
#include "scriptfile/ScriptRecordIO.h"

namespace tpstool {

namespace {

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
    tjm::TjmHeader header;
    std::string error;
    if (!ModelHeader(modelPath, header, error)) return Fail("cannot read model '" + modelPath + "': " + error);
    kernel::CScriptTimeline timeline;
    timeline.ParseTaggedText(AdapterRanges{}, header, typed.data(), typed.size());
    platform::io::ByteWriter w;
    TPSHEADER h;
    std::memcpy(h.tag, "ps2", 4);
    h.nodeCount = int32_t(timeline.Nodes().size());
    h.textLength = int32_t(timeline.Text().size());
    scriptfile::WriteRecord(w, h);
    for (const auto& cell : timeline.Nodes()) scriptfile::WriteRecord(w, kernel::NodeToRecord(cell.node));
    w.bytes(timeline.Text().data(), timeline.Text().size());
    w.u8(0);
    if (!platform::io::WriteFileAtomically(outPath, w.buffer(), &error))
        return Fail("cannot write '" + outPath + "': " + error);
    std::printf("%s: text script, %zu characters, %zu nodes\n", outPath.c_str(), timeline.Text().size(),
                timeline.Nodes().size());
    return 0;
}

int SpeakTextScript(const std::string& inPath, const std::string& modelPath, const std::string& outPath) {
    CScriptFile probe;
    if (probe.ProbeType(inPath.c_str()) != scriptfile::kScriptPs2)
        return Fail("'" + inPath + "' is not a text script (\"ps2\")");
    CQVRenderKernel k;
    if (!k.Init(nullptr, nullptr)) return Fail("the render kernel did not start");
    if (!modelPath.empty()) {
        std::vector<char> path(modelPath.begin(), modelPath.end());
        path.push_back('\0');
        if (!k.LoadTjm(path.data())) return Fail("cannot load model '" + modelPath + "'");
    }
    if (!k.LoadTps(inPath.c_str())) return Fail("cannot load script '" + inPath + "'");
    // The visual count makes the spoken wave and its keys (at 1000 frames a second it is
    // the last key's time in ms).
    if (!k.SetAnimation(1000, 16, 16, 256, 1)) return Fail("the render kernel refused its settings");
    const int lastMs = k.GetVisualCount();
    if (lastMs <= 0) return Fail("no speech for '" + inPath + "' (see the diagnostics above)");
    if (!k.SaveTps(outPath.c_str())) return Fail("cannot write '" + outPath + "'");
    std::printf("%s: voice script, %.2f s of speech\n", outPath.c_str(), lastMs / 1000.0);
    return 0;
}

}  // namespace tpstool
