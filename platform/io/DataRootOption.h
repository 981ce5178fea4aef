#pragma once
// The --data-root option every program takes: "--data-root DIR" or "--data-root=DIR"
// anywhere before a "--" points all of the program's folders at DIR (see UserFolders.h).
#include <string>

namespace platform::io {

// Takes the option out of argv (argc shrinks) and sets the data root. False with a
// one-line reason when the folder is missing or empty; argv is then left as it was.
bool TakeDataRootOption(int& argc, char** argv, std::string* error);

}  // namespace platform::io
