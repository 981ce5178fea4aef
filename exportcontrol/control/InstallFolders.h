#pragma once
// The folders the export control reads from and proposes: the install folder (of the
// program registered to open script files, else the install data folder), the data
// folder of the registry, the user's documents folder and the default export folder.
#include <string>

namespace exportcontrol {

// The folder of the program registered to open ".tps" files (the ".tps" class key's
// program identifier, then its "shell\Open\Command"), with a trailing '/'. Nothing when a
// key is missing or the command's folder does not exist (a command beginning with a quote
// does not).
bool ResolveInstallFolder(std::string* out);
// The install folder without a trailing '/': the resolved folder, else the install data
// folder.
std::string InstallFolderPath();
// `name` in the install folder (found without regard to case when it exists): the
// resolved folder, else the install data folder.
std::string MakeInstallPath(const std::string& name);
// The registry's data folder ("Parlamo Data Directory"), without a trailing slash; `path`
// is left as it is when it cannot be read.
void GetDataFolder(std::string* path);
// True when `path` names an existing folder; when it does not exist and `create` is set
// it is made (the answer is still false).
bool FolderExists(const std::string& path, bool create);
// `path` unless it names an existing folder: then the user's documents folder (which the
// caller makes when it is missing; the install folder is never written).
void GetDocumentsFolder(std::string* path);

}  // namespace exportcontrol
