/*
 * Helpers for the media tests. Run executes a shell command through popen and returns its exit
 * status and standard output, and HaveTool and Probe are built on it to find and query ffmpeg and
 * ffprobe. Quote wraps paths for splicing into those commands. Pattern fills deterministic test
 * pictures, and TopDownRows flattens a DIB into ffmpeg's raw frame layout.
 */
#include "MediaTestSupport.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace mediatest {

// Output is read to the end before pclose; the result is the exit code, or -1 when popen fails or
// the command did not exit normally.
int Run(const std::string& command, std::string* output) {
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        if (output) output->append(buf.data(), n);
    int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveTool(const char* name) { return Run(std::string("command -v ") + name + " >/dev/null 2>&1") == 0; }

// Wraps the path in single quotes; each embedded quote becomes '\'' (close, escaped quote,
// reopen), so it's turns into 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

// Channel values wrap at 256; for x = 2, y = 1 and seed 1 the bytes are 27, 8 and 4, so frames
// made with different seeds differ.
platform::media::Dib24 Pattern(int32_t width, int32_t height, int seed) {
    auto d = platform::media::MakeDib24(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = d.bits.data() + size_t(d.stride) * size_t(y) + size_t(x) * 3;
            p[0] = static_cast<uint8_t>(x * 7 + seed * 13);
            p[1] = static_cast<uint8_t>(y * 5 + seed * 3);
            p[2] = static_cast<uint8_t>((x ^ y) + seed);
        }
    return d;
}

std::vector<uint8_t> TopDownRows(const platform::media::Dib24& dib) {
    std::vector<uint8_t> out;
    for (int32_t y = dib.height - 1; y >= 0; --y) {
        const uint8_t* row = dib.bits.data() + size_t(dib.stride) * size_t(y);
        out.insert(out.end(), row, row + size_t(dib.width) * 3);
    }
    return out;
}

// Standard error is merged into the output, so a failure returns ffprobe's message instead of a
// value; trailing line ends are stripped, and the exit status is not checked.
std::string Probe(const std::string& file, const std::string& stream, const std::string& entry, bool countFrames) {
    std::string out;
    Run("ffprobe -v error " + std::string(countFrames ? "-count_frames " : "") + "-select_streams " + stream +
            " -show_entries stream=" + entry + " -of default=nw=1:nk=1 " + Quote(file) + " 2>&1",
        &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace mediatest
