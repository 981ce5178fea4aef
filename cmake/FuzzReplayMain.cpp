// Replays a fuzzer corpus (files or folders given on the command line) through
// LLVMFuzzerTestOneInput, so every normal build keeps the corpus passing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Reads the whole file and feeds it once; the callee's return value is ignored, so only a crash
// stops the replay, and an unreadable file counts as one failure.
static int replay(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 0;
}

int main(int argc, char** argv) {
    int files = 0, failures = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            std::vector<std::filesystem::path> all;
            for (auto& e : std::filesystem::recursive_directory_iterator(p))
                if (e.is_regular_file()) all.push_back(e.path());
            // Sorting fixes the replay order regardless of the order the folder walk returns.
            std::sort(all.begin(), all.end());
            for (auto& f : all) { failures += replay(f); ++files; }
        } else {
            failures += replay(p);
            ++files;
        }
    }
    std::printf("replayed %d inputs\n", files);
    // Exits with 1 on any unreadable file and also when no input was given at all, so an empty
    // corpus never passes.
    return failures == 0 && files > 0 ? 0 : 1;
}
