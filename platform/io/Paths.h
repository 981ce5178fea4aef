#pragma once
#include <string>
#include <string_view>

namespace platform::io {

// Parts of a path as the Windows path splitter gives them; both separators are accepted.
// "C:\\a\\b.x\\name.ext" -> drive "C:", dir "\\a\\b.x\\", name "name", ext ".ext".
struct PathParts {
    std::string drive, dir, name, ext;
};
PathParts SplitPath(const std::string& path);

// Backslashes become slashes (paths stored by the original programs use backslashes).
std::string ToNativeSeparators(std::string path);

// The existing file or folder whose path equals `path` but for letter case, one
// component at a time; the path itself when it exists or nothing matches.
std::string FindCaseInsensitive(const std::string& path);

// A name that data files give for a file inside a fixed folder: it holds no folder
// separator (either kind) and no control character, is not ".", and has no "..", so it
// can only name something inside its folder.
bool IsPlainName(std::string_view name);

// A reason about the file at `path` as one message: `why` as it stands when it names the
// file already ("cannot open 'x': ..."), else "path: why". Messages name a file once.
std::string AboutFile(const std::string& path, const std::string& why);

// `text` with every mention of `path` replaced by `by` (a message about a work file told of
// the file the user asked for).
std::string ReplacePathInText(std::string text, const std::string& path, const std::string& by);

// Empty when a file can be made at `path` as far as its name goes; else the reason, naming
// it: its last name passes what its folder's file system takes (255 bytes on most), or the
// whole path passes the system's limit.
std::string WhyNameDoesNotFit(const std::string& path);

// Case-insensitive ASCII comparison.
bool EqualsNoCase(const std::string& a, const std::string& b);

}  // namespace platform::io
