// Fuzzes the script reader: the input becomes the whole file. A script that reads is also
// probed, decoded (into a bounded buffer) and checked for its origin.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "scriptfile/ScriptFile.h"

namespace {
// An in-memory file, so that every input goes through the real path-based reader.
const std::string& memoryFile() {
    static const std::string path = [] {
        const int fd = memfd_create("script", 0);
        if (fd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        return "/proc/self/fd/" + std::to_string(fd);
    }();
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = memoryFile();
    FILE* f = std::fopen(path.c_str(), "wb");  // truncates the memory file
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    CScriptFile script;
    script.ProbeType(path.c_str());
    CScriptFile::CheckOrigin(path.c_str());
    if (script.Read(path.c_str()) != 0) return 0;
    WAVEFORMATEX format;
    script.GetWaveFormat(&format);
    script.DecodeVoice(nullptr, 0);
    static std::vector<char> out(1 << 16);
    script.DecodeVoice(out.data(), static_cast<int>(out.size()));
    TPSNODE nodes[4];
    script.GetNodes(nodes, 4);
    return 0;
}
