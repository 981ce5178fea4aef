// tpstool's "speak": the render kernel speaks a text script into a voice script. It has a
// file of its own so that the other commands link without the kernel and its libraries.
#include <cstdio>
#include <vector>

#include "kernel/QVRenderKernel.h"
#include "scriptfile/ScriptFile.h"
#include "tools/tpstool/TextCommands.h"

namespace tpstool {

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "tpstool: %s\n", message.c_str());
    return 1;
}

}  // namespace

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
    if (!k.LoadTps(inPath.c_str())) {
        const std::string why = k.GetSourceError();
        return Fail(why.empty() ? "cannot load script '" + inPath + "'" : why);
    }
    // The visual count makes the spoken wave and its keys (at 1000 frames a second it is
    // the last key's time in ms).
    if (!k.SetAnimation(1000, 16, 16, 256, 1)) return Fail("the render kernel refused its settings");
    const int lastMs = k.GetVisualCount();
    if (lastMs <= 0) {
        const std::string why = k.GetSourceError();
        return Fail("no speech for '" + inPath + "': " + (why.empty() ? "it gives no mouth keys" : why));
    }
    if (!k.SaveTps(outPath.c_str())) return Fail("cannot write '" + outPath + "'");
    std::printf("%s: voice script, %.2f s of speech\n", outPath.c_str(), lastMs / 1000.0);
    return 0;
}

}  // namespace tpstool
