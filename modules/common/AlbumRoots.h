#pragma once
// The per-user album roots of the modules: "card", "tjm", "tps", "frame", "music" and
// "effect" in the user data folder. A root is seeded at its first use with a copy of the
// install folder's folder of that name; once it exists nothing in it is replaced, so the
// user's own cards, models and scripts and their album files stay as they are.
#include <string>

namespace modules {

enum class AlbumRoot { Card, Model, Script, Frame, Music, Effect };

// The folder name of a root ("card", "tjm", ...).
const char* AlbumRootName(AlbumRoot root);

// The root's folder (no trailing slash), seeded when missing. Empty with a one-line reason
// when it can neither be found nor made. The copy is made beside it under a temporary
// name and renamed into place, so a failed seed leaves no half root.
std::string AlbumRootFolder(AlbumRoot root, std::string* error = nullptr);

// The root's folder followed by '/' and name (a file or sub-folder of it); empty when the
// root cannot be made.
std::string AlbumRootFile(AlbumRoot root, const std::string& name, std::string* error = nullptr);

}  // namespace modules
