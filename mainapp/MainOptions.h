#pragma once
// The command line of QVZOMain: "/f" (or "-f") alone as a word asks for the file manager;
// any other word that is not an option is a file to open: a model (.tjm) or a script (.tps)
// is handed to the card page, which opens with it. Our own options (--data-root is taken
// earlier by TakeDataRootOption):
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
    std::string model, script;  // full paths of the files to open; empty when none
    bool trace = false;
    std::string capture;
    int captureAtMs = 1000;
    std::string ready;
    std::string uiScript;
    bool help = false;
};

// The file manager is asked for by "/f" or "-f" as a word of its own; a path is a file, even
// when it holds "/f".
bool AsksForFileManager(std::string_view word);

// Our options and the files to open out. False with a one-line reason for a malformed
// option, a file that does not exist, or one that is neither a model nor a script.
bool ParseMainOptions(int argc, char** argv, MainOptions* out, std::string* error);

extern const char* const kMainUsage;

}  // namespace mainapp
