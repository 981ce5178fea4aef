#pragma once
// The files the main program and the outside editors talk through, in the per-user folder
// they share: the request file "qvcomm.ini" (also written as "QVComm.ini": one file, names
// are found without regard to case) and the reply file "qvfile.ini".
#include <string>
#include <vector>

namespace mainapp::editors {

inline constexpr const char* kRequestFile = "qvcomm.ini";
inline constexpr const char* kReplyFile = "qvfile.ini";

inline constexpr const char* kFittingSection = "QVZO fitting communication";
inline constexpr const char* kScriptSection = "QVZO expression communication";
inline constexpr const char* kWebSection = "Parlamo PageSmith And Expression Communication";
inline constexpr const char* kReplySection = "LastSavedFileName";

// The request file's path; its folder is made when missing. Empty when it cannot be.
std::string RequestFilePath(std::string* error = nullptr);
// A key of the request file with the value an editor read from it.
struct RequestKey {
    std::string section, key, value;
};
// An editor takes the request it carried out off the request file, so that no later start
// carries it out again: each key goes when it still holds the value read (a request written
// meanwhile stays). False when the file cannot be changed.
bool ClearRequestKeys(const std::vector<RequestKey>& keys);
// The reply file's path (it may not exist).
std::string ReplyFilePath();
// The last saved model (code 0: key "TJM") or script (any other code: key "TPS") of the
// reply file; empty when the file or key is missing or the value is 1024 characters or more.
std::string LastSavedFile(int code);
// Splits a path at its last '/' or '\': the folder without the separator and the name;
// without a separator the folder is empty and the name is the whole text.
void SplitSavedPath(const std::string& path, std::string* folder, std::string* name);

}  // namespace mainapp::editors
