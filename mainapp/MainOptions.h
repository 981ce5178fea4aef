#pragma once
// The command line of QVZOMain: the original "/f" request for the file manager, and our
// own options (--data-root is taken earlier by TakeDataRootOption).
//   --trace          switches, copy-data, launches and boxes on stderr, one a line
//   --capture PNG    writes the composed screen once MS ms have passed, then ends (0)
//   --at MS          when to capture (default 1000)
//   --ready FILE     written (with the presenter's name) once the main page has painted
//   --ui-script FILE drives the program from a script of simulated input (mainapp/uiscript)
#include <string>
#include <string_view>

namespace mainapp {

struct MainOptions {
    bool openFileManager = false;
    bool trace = false;
    std::string capture;
    int captureAtMs = 1000;
    std::string ready;
    std::string uiScript;
    bool help = false;
};

// The file manager is asked for when the character after the last "/" of the command line
// is "f" (lower case only).
bool AsksForFileManager(std::string_view commandLine);

// Our options out, the rest joined with blanks as the command line. False with a one-line
// reason for a malformed option.
bool ParseMainOptions(int argc, char** argv, MainOptions* out, std::string* error);

extern const char* const kMainUsage;

}  // namespace mainapp
