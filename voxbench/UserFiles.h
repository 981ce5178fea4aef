#pragma once
// The files the editor keeps outside the content: the analysis speed file, the lip-sync
// error log and its temporary wave files.
#include <string>

namespace voxbench {

// The speed file to read: the user's copy, else "OsculaData/ParlamoPer.bin" of the
// library folder (which ends with a slash).
std::string SpeedFileToRead(const std::string& libraryFolder);
// Where the speed file is written (the user's copy; its folders are made). Empty when
// the user folder cannot be made.
std::string SpeedFileToWrite();
// The error log of the lip-sync engine in the user's state folder (folders made), or empty.
std::string ErrorLogPath();
// A new file `name` in the process's private temporary folder: an old one of that name is
// removed, the new one made with O_EXCL | O_NOFOLLOW. The path, or empty with a reason.
std::string MakeTempFile(const std::string& name, int* fd, std::string* error = nullptr);

// Names of the temporary waves: the cut part of an import, and a recorded take.
inline constexpr const char* kCutImportName = "__qvazp.wav";
inline constexpr const char* kRecordedTakeName = "ykrcxtmp.wav";

}  // namespace voxbench
