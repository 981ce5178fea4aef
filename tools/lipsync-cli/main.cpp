// lipsync-cli: runs the lip-sync analysis on one sound file and prints the phonemes found
// and the speech-target keys.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lipsync/PhonemeTable.h"
#include "lipsync/ResultCodes.h"
#include "lipsync/api/Murmex.h"
#include "lipsync/api/SoundFormat.h"
#include "lipsync/core/CoreDataFiles.h"
#include "lipsync/network/EnergyNetwork.h"
#include "platform/io/DataRootOption.h"

namespace {

// main sends this text to stdout for --help and to stderr for a bad command line, which exits with
// 2.
void usage(FILE* out) {
    std::fputs(
        "usage: lipsync-cli analyze FILE [--text TEXT] --data DIR [--json]\n"
        "       lipsync-cli energy-data DIR [--state-units N]\n"
        "  analyze      find the phonemes of FILE (WAV, AIFF or NIST SPHERE) with the engine's data\n"
        "               folder DIR and print them with the speech-target keys; DIR/WimboMapping.ini\n"
        "               is used as the mapping when it exists\n"
        "  energy-data  write a test data folder whose networks follow the signal energy only\n"
        "               (silence when quiet, the open vowel when loud): a fixture, not trained data\n",
        out);
}

// Asks the engine for the text of code; when that call fails, the buffer is rewritten with the
// code in hexadecimal.
std::string errorText(int32_t code) {
    char buffer[256] = {};
    if (MurmexGetErrorString(code, sizeof buffer, buffer) != 0) std::snprintf(buffer, sizeof buffer, "error 0x%08x", code);
    return buffer;
}

// Quotes and backslashes get a backslash before them; every other byte is copied as it is.
std::string jsonString(const char* text) {
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        if (*p == '"' || *p == '\\') out += '\\';
        out += *p;
    }
    return out + "\"";
}

// Returns 0 on success and 1 when the engine cannot start or the analysis fails. Once startup
// succeeds, each path shuts the library down again, and the analysis is freed before that.
int analyze(const std::string& file, const char* text, const std::string& data, bool json) {
    int32_t code = MurmexStartupLibrary(data.c_str());
    if (code != 0) {
        // The engine tells that a file is missing; the folder's list tells which.
        lipsync::CoreDataFiles files;
        files.SetFolder(data);
        const std::string missing = files.FirstMissing();
        // With a missing file the message reads "DIR: engine text It cannot read FILE."; with
        // none, only the engine's text follows the folder.
        std::fprintf(stderr, "lipsync-cli: %s: %s%s%s\n", data.c_str(), errorText(code).c_str(),
                     missing.empty() ? "" : " It cannot read ", missing.empty() ? "" : (missing + ".").c_str());
        return 1;
    }
    std::string mapping = data + "/WimboMapping.ini";
    struct stat st{};
    // The mapping path is passed only when stat finds it, and null otherwise. Its c_str stays
    // valid because mapping lives until analyze returns.
    MurmexAnalysisSettings settings{sizeof(MurmexAnalysisSettings), 30, 0, -1,
                                    ::stat(mapping.c_str(), &st) == 0 ? mapping.c_str() : nullptr};
    MurmexAnalysis* analysis = nullptr;
    // text is null when --text was not given.
    code = MurmexAnalyzeSoundFile(&analysis, file.c_str(), text, &settings);
    if (code != 0) {
        std::fprintf(stderr, "lipsync-cli: %s: %s\n", file.c_str(),
                     lipsync::AnalysisFailureText(errorText(code), code, file.c_str()).c_str());
        MurmexShutdownLibrary();
        return 1;
    }
    int32_t phonemes = 0, targets = 0;
    MurmexGetNumPhonemes(analysis, &phonemes);
    MurmexGetNumSpeechTargets(analysis, &targets);
    // In JSON mode the output has the shape {"phonemes": [...], "targets": [[keys], ...]}, with a
    // comma written before every item but the first.
    if (json) std::printf("{\"phonemes\": [");
    for (int32_t i = 0; i < phonemes; ++i) {
        int32_t id = 0;
        double start = 0, end = 0;
        MurmexGetPhonemeId(analysis, i, &id);
        MurmexGetPhonemeStartTime(analysis, i, &start);
        MurmexGetPhonemeEndTime(analysis, i, &end);
        const char* name = lipsync::PhonemeName(id);
        if (json)
            std::printf("%s\n  {\"id\": %d, \"name\": %s, \"start\": %.3f, \"end\": %.3f}", i ? "," : "", id,
                        jsonString(name).c_str(), start, end);
        else
            std::printf("phoneme %8.3f %8.3f %2d %s\n", start, end, id, name);
    }
    if (json) std::printf("],\n \"targets\": [");
    // Each speech target is printed as its own list of keys, each with time, value, in and out.
    for (int32_t t = 0; t < targets; ++t) {
        int32_t keys = 0;
        MurmexGetNumSpeechTargetKeys(analysis, t, &keys);
        if (json) std::printf("%s\n  [", t ? "," : "");
        for (int32_t k = 0; k < keys; ++k) {
            double time = 0, value = 0, in = 0, out = 0;
            MurmexGetSpeechTargetKey(analysis, t, k, &time, &value, &in, &out);
            if (json)
                std::printf("%s{\"time\": %.3f, \"value\": %.6f, \"in\": %.6g, \"out\": %.6g}", k ? ", " : "", time,
                            value, in, out);
            else
                std::printf("key %2d %8.3f %.6f %.6g %.6g\n", t, time, value, in, out);
        }
        if (json) std::printf("]");
    }
    if (json) std::printf("]}\n");
    MurmexFreeAnalysis(&analysis);
    MurmexShutdownLibrary();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The data-root option is handled first; a bad one exits with 2 before any other argument is
    // read.
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "lipsync-cli: %s\n", e.c_str()), 2;
    std::vector<std::string> args(argv + 1, argv + argc);
    // No arguments is an error, with usage on stderr and exit 2; --help or -h is not, with usage
    // on stdout and exit 0.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        usage(args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    // energy-data takes exactly a folder, or a folder followed by --state-units N. Any other shape
    // falls through to the usage error below.
    if (args[0] == "energy-data" && (args.size() == 2 || (args.size() == 4 && args[2] == "--state-units"))) {
        // The unit count defaults to 8. atoi gives 0 for text that is not a number, and the range
        // check then turns it away.
        int units = args.size() == 4 ? std::atoi(args[3].c_str()) : 8;
        if (units < 4 || units > 4096) {
            std::fprintf(stderr, "lipsync-cli: --state-units must be 4 to 4096\n");
            return 2;
        }
        std::string error;
        if (!lipsync::WriteEnergyDataFolder(args[1], units, &error)) {
            std::fprintf(stderr, "lipsync-cli: %s: %s\n", args[1].c_str(), error.c_str());
            return 1;
        }
        return 0;
    }
    if (args[0] != "analyze" || args.size() < 2) {
        usage(stderr);
        return 2;
    }
    std::string file = args[1], data;
    const char* text = nullptr;
    bool json = false;
    // Options after FILE may come in any order, and a later --text or --data overrides an earlier
    // one. A flag given without its value is reported as an unknown argument.
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--json") {
            json = true;
        } else if ((args[i] == "--text" || args[i] == "--data") && i + 1 < args.size()) {
            // args starts at argv[1], so args[i + 1] is the same string as argv[i + 2], and that
            // pointer stays valid for the rest of the run.
            if (args[i] == "--text") text = argv[i + 2];
            else data = args[i + 1];
            ++i;
        } else {
            std::fprintf(stderr, "lipsync-cli: unknown argument: %s\n", args[i].c_str());
            return 2;
        }
    }
    if (data.empty()) {
        std::fprintf(stderr, "lipsync-cli: --data DIR is required\n");
        return 2;
    }
    return analyze(file, text, data, json);
}
