#pragma once
// Names that card data may hold, and the stored "folder\file" form of the settings.
// A card can only name files inside the folder its kind lives in.
#include <string>

namespace card::settings {

// A file name with no folder part: not empty, no "/" or "\", not "." or "..", no NUL.
bool IsPlainName(const std::string& name);

// A background extension: a dot and 1 to 8 letters or digits.
bool IsImageType(const std::string& type);

// `name`, a plain name, found (without regard to case) in `folder`; empty otherwise.
std::string FindPlainFile(const std::string& folder, const std::string& name);

// A stored "folder\file" or "file" (either separator) found under `root`: each part is a
// plain name. Empty when it names nothing there.
std::string FindStoredFile(const std::string& root, const std::string& stored);

// The stored form of `path`: the name of its folder, "\", its file name. Empty when the
// path has no folder.
std::string StoredName(const std::string& path);

// The stored form of a model or script the settings name: the path below `root` with "\"
// between its parts ("folder\file", as the card data stores names) when the file lies in
// `root`, else the file's full path, so that a model or script from anywhere (the user's
// documents, a file handed over) is found again. Empty when the path has no folder.
std::string StoredPathName(const std::string& root, const std::string& path);

// A stored model or script name found again: a full path names that file, any other name
// is found as FindStoredFile finds it under `root`. Empty when it names no file.
std::string FindStoredPath(const std::string& root, const std::string& stored);

// Folder (with its trailing "/") and base name without extension of a path.
std::string FolderOf(const std::string& path);
std::string BaseNameOf(const std::string& path);

}  // namespace card::settings
