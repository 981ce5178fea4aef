// Feeds arbitrary bytes to the weight-file loader as a file; a file it accepts must run a
// network step and encode its outputs.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "lipsync/network/RecurrentNet.h"
#include "lipsync/util/TError.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::io::PrivateTempDir dir;
    if (dir.path().empty() && !dir.Create("lipsync-weights-fuzz-")) std::abort();
    const std::string path = dir.file("w.dat");
    if (!platform::io::WriteFileAtomically(path, std::vector<uint8_t>(data, data + size))) std::abort();
    lipsync::TRecurrentNet net;
    try {
        net.Load(path);
    } catch (const lipsync::TError&) {
        return 0;
    }
    if (net.InputCount() != 13 || net.OutputCount() != 41) std::abort();
    float input[13] = {1, -1, 0.5f};
    net.SetInput(input);
    net.Forward();
    net.Update();
    lipsync::PosteriorRecord record;
    net.EncodeOutputs(0, record);
    if (record.codes.size() != 41) std::abort();
    return 0;
}
