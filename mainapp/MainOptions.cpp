#include "mainapp/MainOptions.h"

#include <charconv>

namespace mainapp {

const char* const kMainUsage =
    "usage: QVZOMain [/f] [options]\n"
    "Starts the program, or hands over to the one already running (\"/f\": open the file manager).\n"
    "  --data-root DIR   all program folders (install data, user files, registry) under DIR\n"
    "  --trace           switches, copy-data, launches and boxes on stderr, one a line\n"
    "  --capture PNG     writes the screen once MS milliseconds have passed, then ends\n"
    "  --at MS           when to capture (default 1000)\n"
    "  --ready FILE      written once the main page has painted\n"
    "  --ui-script FILE  drives the program from the lines of FILE (simulated input), then ends\n";

bool AsksForFileManager(std::string_view commandLine) {
    const size_t slash = commandLine.rfind('/');
    return slash != std::string_view::npos && slash + 1 < commandLine.size() && commandLine[slash + 1] == 'f';
}

bool ParseMainOptions(int argc, char** argv, MainOptions* out, std::string* error) {
    *out = MainOptions{};
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        auto value = [&](std::string* v) {
            if (i + 1 >= argc) {
                if (error) *error = std::string(a) + " needs a value";
                return false;
            }
            *v = argv[++i];
            return true;
        };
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
            const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), ms);
            if (ec != std::errc() || end != number.data() + number.size() || ms < 0) {
                if (error) *error = "--at needs milliseconds, not '" + number + "'";
                return false;
            }
            out->captureAtMs = ms;
        } else if (a.starts_with("--")) {
            if (error) *error = "unknown option " + std::string(a);
            return false;
        } else {
            if (!commandLine.empty()) commandLine += ' ';
            commandLine += a;
        }
    }
    out->openFileManager = AsksForFileManager(commandLine);
    return true;
}

}  // namespace mainapp
