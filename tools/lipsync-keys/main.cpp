// lipsync-keys: prints the speech-target keys that a list of timed phonemes gives.
//   lipsync-keys [--alt-onset] SEGMENTS.tsv [MAPPING.ini]
// SEGMENTS.tsv holds one phoneme a line: lower-case name, start ms, end ms (tabs or spaces);
// "#" comment lines and blank lines are skipped. Without MAPPING.ini the built-in mapping
// is used. Output: one line per key: column, time (ms), value, in-slope, out-slope (per ms).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lipsync/ResultCodes.h"
#include "lipsync/TrackManager.h"
#include "lipsync/mapping/MappingReader.h"
#include "lipsync/util/SFile.h"
#include "lipsync/util/Strings.h"
#include "platform/io/DataRootOption.h"

namespace {
// Printed to stdout with exit status 0 for --help or -h, and to stderr with exit status 2 when the
// number of files is wrong.
const char* kUsage =
    "usage: lipsync-keys [--alt-onset] SEGMENTS.tsv [MAPPING.ini]\n"
    "Prints the speech-target keys of a phoneme segment list (name, start ms, end ms a line):\n"
    "one line per key with column, time ms, value, in-slope and out-slope.\n"
    "  --alt-onset  use the alternative (short) onset lead\n";

// Reports an input or build failure on stderr and returns 1, which main passes on as its exit
// status; usage errors use 2 instead.
int fail(const std::string& message) {
    std::fprintf(stderr, "lipsync-keys: %s\n", message.c_str());
    return 1;
}

// Accepts only a whole decimal number: "12x" leaves end at 'x' and fails, and an empty field
// fails. The range check also rejects -2147483648.
bool parseInt(const std::string& s, int32_t& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v < -2147483647L || v > 2147483647L) return false;
    out = static_cast<int32_t>(v);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    // Handled before the other arguments are read; if it fails, the program exits with status 2
    // and its message.
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "lipsync-keys: %s\n", e.c_str()), 2;
    using namespace lipsync;
    bool alt = false;
    std::vector<std::string> files;
    // --help stops the program wherever it appears. Every argument other than the three flags
    // counts as a file, including unknown dashed options.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--alt-onset")) alt = true;
        else files.push_back(argv[i]);
    }
    if (files.empty() || files.size() > 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    // The segments go into the manager's own list rather than a local one, so that the later build
    // call uses the same manager.
    TrackManager& manager = TrackManager::Instance();
    PhonemeSegmentList& segments = manager.Segments();
    std::ifstream in(files[0], std::ios::binary);
    if (!in) return fail(files[0] + ": cannot be read");
    std::string line;
    // The line number counts skipped lines too, so messages point at the real line of the file.
    for (int number = 1; std::getline(in, line); ++number) {
        // The file is opened in binary mode, so a CRLF line ending leaves a '\r' that would
        // otherwise stay in the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> f = Ssplit(line);
        if (f.empty() || SisComment(line.c_str())) continue;
        const std::string where = files[0] + ":" + std::to_string(number) + ": ";
        int32_t start = 0, end = 0;
        // Anything other than exactly three fields is rejected, for example a line with an extra
        // column.
        if (f.size() != 3 || !parseInt(f[1], start) || !parseInt(f[2], end))
            return fail(where + "expected a name, a start and an end in ms");
        PhonemeSegment segment(f[0].c_str(), start, end);
        // A negative id marks a name outside the phoneme set.
        if (segment.GetPhonemeId() < 0) return fail(where + "unknown phoneme \"" + f[0] + "\"");
        // Append's nonzero result is reported with both possible reasons, so segments must be at
        // least 16 ms and follow each other without gaps.
        if (segments.Append(segment) != 0)
            return fail(where + "segment shorter than 16 ms or not starting where the one before ends");
    }
    segments.SetUnaligned(false);

    if (files.size() == 2) {
        std::unique_ptr<SpeechTargetMapping> mapping;
        int32_t id = 0;
        // The mapping is read into manager.Mappings(). An invalid file and an unreadable one give
        // different messages.
        int32_t rc = ReadSpeechTargetMapping(&mapping, &id, files[1].c_str(), manager.Mappings());
        if (rc == kMurmexInvalidConfigFile) return fail(files[1] + ": not a valid speech-target mapping file");
        if (rc != 0) return fail(files[1] + ": cannot be read");
    }
    // The onset choice is set before the tracks are built.
    manager.SetOnsetFlag(alt);
    if (int32_t rc = manager.BuildSpeechTargetTracks()) return fail("building the keys failed (error kind " + std::to_string(rc) + ")");

    std::printf("# column\ttime_ms\tvalue\tin_slope\tout_slope\n");
    // Each track prints one line per key, with its slopes taken from the curve at the same index.
    for (const SpeechTargetTrack& track : manager.Tracks())
        for (int32_t k = 0; k < track.curve.GetCount(); ++k) {
            const SpeechTargetKey& key = track.curve.Key(k);
            std::printf("%d\t%d\t%.9g\t%.9g\t%.9g\n", track.column, key.GetTime(), key.GetValue(), track.curve.InSlope(k),
                        track.curve.OutSlope(k));
        }
    // A failed flush of stdout, such as a write error, turns a finished run into exit status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
