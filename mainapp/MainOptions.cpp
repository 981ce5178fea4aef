/*
 * Turns the command line into MainOptions. ParseMainOptions resets the result and walks the words
 * after the program name. An option that needs a value takes the next word, and an unknown "--"
 * word is refused. Any other word that is not "/f" or "-f" goes to TakeFile, which stores the
 * absolute path of an existing regular file as the model or the script, chosen by its extension.
 * The first failure stops parsing and leaves a one-line reason in error when one is given.
 */
#include "mainapp/MainOptions.h"

#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>

#include <charconv>
#include <climits>

namespace mainapp {

const char* const kMainUsage =
    "usage: QVZOMain [/f] [options] [MODEL.tjm] [SCRIPT.tps]\n"
    "Starts the program, or hands over to the one already running (\"/f\" or \"-f\": open the file\n"
    "manager; a model or a script: open the card page with it).\n"
    "  --data-root DIR   all program folders (install data, user files, registry) under DIR\n"
    "  --trace           switches, copy-data, launches and boxes on stderr, one a line\n"
    "  --capture PNG     writes the screen once MS milliseconds have passed, then ends\n"
    "  --at MS           when to capture (default 1000)\n"
    "  --ready FILE      written once the main page has painted\n"
    "  --ui-script FILE  drives the program from the lines of FILE (simulated input), then ends\n";

// Only the whole word counts, so "-fx" or "/f/card.tjm" is not a match and is treated as a file.
bool AsksForFileManager(std::string_view word) { return word == "/f" || word == "-f"; }

namespace {

// A file to open: its full path into the model or the script slot by its extension.
bool TakeFile(std::string_view word, MainOptions* out, std::string* error) {
    const std::string name(word);
    struct stat st {};
    char full[PATH_MAX];
    // stat refuses missing paths and folders, and realpath gives the absolute path that is stored
    // in the slot.
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !::realpath(name.c_str(), full)) {
        if (error) *error = "cannot open " + name + ": no such file";
        return false;
    }
    const size_t dot = name.rfind('.');
    // The extension runs from the last dot unless a '/' follows that dot: "v1.2/card" has none,
    // while "a/b.TJM" gives ".TJM", which matches regardless of case.
    const std::string extension = dot == std::string::npos || name.find('/', dot) != std::string::npos ? "" : name.substr(dot);
    std::string* slot = ::strcasecmp(extension.c_str(), ".tjm") == 0   ? &out->model
                        : ::strcasecmp(extension.c_str(), ".tps") == 0 ? &out->script
                                                                        : nullptr;
    if (!slot) {
        if (error) *error = "cannot open " + name + ": neither a model (.tjm) nor a script (.tps)";
        return false;
    }
    *slot = full;
    return true;
}

}  // namespace

bool ParseMainOptions(int argc, char** argv, MainOptions* out, std::string* error) {
    *out = MainOptions{};
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Takes the following word by advancing i, so the loop skips it; on the last word it fails
        // with "<option> needs a value".
        auto value = [&](std::string* v) {
            if (i + 1 >= argc) {
                if (error) *error = std::string(a) + " needs a value";
                return false;
            }
            *v = argv[++i];
            return true;
        };
        // Help only sets a flag, so the words after it are still parsed and can still fail.
        if (a == "--help" || a == "-h") {
            out->help = true;
        } else if (a == "--trace") {
            out->trace = true;
        } else if (a == "--capture") {
            if (!value(&out->capture)) return false;
        } else if (a == "--ready") {
            if (!value(&out->ready)) return false;
        } else if (a == "--ui-script") {
            if (!value(&out->uiScript)) return false;
        } else if (a == "--at") {
            std::string number;
            if (!value(&number)) return false;
            int ms = -1;
            // The whole word must parse as a non-negative int: "1500" gives 1500, "15ms" fails the
            // end check, "-5" parses but is refused, and a too-large number fails with
            // result_out_of_range.
            const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), ms);
            if (ec != std::errc() || end != number.data() + number.size() || ms < 0) {
                if (error) *error = "--at needs milliseconds, not '" + number + "'";
                return false;
            }
            out->captureAtMs = ms;
        } else if (a.starts_with("--")) {
            if (error) *error = "unknown option " + std::string(a);
            return false;
        } else if (AsksForFileManager(a)) {
            out->openFileManager = true;
        } else if (!TakeFile(a, out, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace mainapp
