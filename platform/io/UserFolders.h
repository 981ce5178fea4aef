#pragma once
// Where the program's files live. The install folder holds the read-only program data
// (share/talkinghead beside the programs' bin/, staged the same way in the build tree);
// everything the program writes goes to the per-user folders (XDG base folders, each with
// a "talkinghead" sub-folder). Reading takes the user copy first and falls back to the
// install folder. A data root (QV_DATA_ROOT, or --data-root through SetDataRoot) moves all
// of it into one tree:
//   <root>/share/talkinghead  install folder
//   <root>/config, <root>/data, <root>/cache, <root>/state  user folders
//   <root>/documents  documents folder
#include <string>

namespace platform::io {

// The name of the program's folder under share/ and under each user folder.
inline constexpr const char* kAppFolderName = "talkinghead";

enum class UserFolderKind { Config, Data, Cache, State };

// Sets the data root: QV_DATA_ROOT of this process, so that every library of it and the
// programs it starts see the same one (call it before starting threads); empty unsets it.
void SetDataRoot(const std::string& root);
// The data root in force ($QV_DATA_ROOT), or empty.
std::string DataRoot();

// The install folder: under the data root when one is set; else the nearest
// share/talkinghead above the running program (or the library holding this code); else the
// one under the configured install prefix. Never ends with a slash.
std::string InstallFolder();
// A name typed for a file as the desktop's file dialogs take it: "~" is the home folder
// ($HOME when it is an absolute path, else the password entry's) and "~/..." lies in it; any
// other name is returned as it is.
std::string ExpandHomeFolder(const std::string& name);
// A per-user folder (not made here).
std::string UserFolder(UserFolderKind kind);
// The user's documents folder: XDG_DOCUMENTS_DIR of user-dirs.dirs (what xdg-user-dir
// DOCUMENTS answers), else ~/Documents.
std::string DocumentsFolder();
// The same, made (with its parents) when missing. The caller tests it: a folder that cannot
// be made is still named.
std::string MakeDocumentsFolder();
// The last resort for documents when the documents folder cannot be made: a "documents"
// folder in the user data folder (made when missing); never the install folder.
std::string OwnDocumentsFolder();

// `name` relative to the folder, matched without regard to case; backslashes are accepted.
// Empty when it does not exist, or when `name` is absolute or climbs out with "..".
std::string FindInFolder(const std::string& folder, const std::string& name);
// The install folder's copy of `name` (file or folder), or empty.
std::string FindInstallFile(const std::string& name);
// The user copy in the user folder of `kind` first, else the install folder's; empty when
// neither exists.
std::string FindDataFile(const std::string& name, UserFolderKind kind = UserFolderKind::Data);

// Where to write `name` in the user folder of `kind`: the path, with its parent folders
// made (0700). Empty with a one-line reason in `error` when they cannot be made or the name
// is not a plain relative one; callers of cache writes go on without the cache.
std::string UserFilePath(UserFolderKind kind, const std::string& name, std::string* error = nullptr);

}  // namespace platform::io
