#pragma once
// The editors' side of the reply: the saved file goes into the reply file, then the main
// program's communication window hears the code (EditorNotifyCode), in this process or
// in another of the user's processes.
#include <string>

namespace mainapp::editors {

// Writes "TJM" (code 0) or "TPS" (any other code) of the reply file. False when the shared
// folder or the file cannot be written.
bool WriteSavedReply(int code, const std::string& path);
// Sends WM_COPYDATA with `code` to the "QVZOCommuClass" window; false when none answers.
bool NotifyMainProgram(int code, int timeoutMs = 1000);

}  // namespace mainapp::editors
