/*
 * Locates the data folders and two fixed files under the program folder; a folder that cannot be
 * found falls back to the name as given, and a missing file to empty.
 */
#include "modules/card/settings/CardFolders.h"

#include "modules/card/settings/CardNames.h"

#include "platform/io/UserFolders.h"

namespace card::settings {

std::string CardFolders::Sub(const std::string& name) const {
    std::string found = platform::io::FindInFolder(programFolder, name);
    return found.empty() ? programFolder + "/" + name : found;
}

std::string CardFolders::Loading() const { return FindPlainFile(programFolder, "loading.gif"); }

std::string CardFolders::MhtHeader() const { return FindPlainFile(programFolder, "header.ini"); }

}  // namespace card::settings
