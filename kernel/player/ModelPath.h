#pragma once
// How a model path given by a caller becomes the file that is opened.
#include <optional>
#include <string>
#include <vector>

namespace kernel {

// Normalises a path of the "file:" and "outbind:" schemes: "file:" is removed (with the
// slashes that follow it when a drive letter comes next) and its %XX escapes decoded
// ("%00" refused); "outbind:" is removed with the character after it. "http:", "ftp:" and
// "gopher:" are refused. Anything else is kept.
std::optional<std::string> NormaliseModelPath(const std::string& path);

// The files tried for a model, in order: the stem of the path with ".TJM", with ".tjm",
// then an existing file whose name is the stem with ".tjm" in any letter case. The
// extension given is always replaced (a path without one gets ".TJM" appended).
std::vector<std::string> ModelPathCandidates(const std::string& path);

// The files tried for a script: the stem with ".TPS", then with ".tps", then the path as
// given.
std::vector<std::string> ScriptPathCandidates(const std::string& path);

}  // namespace kernel
