/*
 * Locates the request and reply files in the per-user config folder and reads, clears and splits
 * the values the program and the editors exchange through them.
 */
#include "mainapp/editors/EditorFiles.h"

#include "platform/io/IniFile.h"
#include "platform/io/UserFolders.h"

namespace mainapp::editors {

using platform::io::UserFolderKind;

namespace {

// An existing file of the name in any case wins, so that "QVComm.ini" and "qvcomm.ini" are one.
std::string InSharedFolder(const char* name) {
    const std::string folder = platform::io::UserFolder(UserFolderKind::Config);
    std::string found = platform::io::FindInFolder(folder, name);
    return found.empty() ? folder + "/" + name : found;
}

}  // namespace

std::string RequestFilePath(std::string* error) {
    // Only whether UserFilePath succeeds is used here; the path itself comes from InSharedFolder,
    // so an existing file in another case is kept.
    if (platform::io::UserFilePath(UserFolderKind::Config, kRequestFile, error).empty()) return {};
    return InSharedFolder(kRequestFile);
}

bool ClearRequestKeys(const std::vector<RequestKey>& keys) {
    const std::string file = RequestFilePath();
    if (file.empty()) return false;
    return platform::io::UpdateProfile(file, [&](platform::io::IniFile& ini) {
        for (const RequestKey& k : keys)
            if (ini.HasKey(k.section, k.key) && ini.GetString(k.section, k.key) == k.value) ini.DeleteKey(k.section, k.key);
    });
}

std::string ReplyFilePath() { return InSharedFolder(kReplyFile); }

std::string LastSavedFile(int code) {
    std::string value = platform::io::ProfileGetString(ReplyFilePath(), kReplySection, code == 0 ? "TJM" : "TPS");
    // Values of 1024 characters or more are treated as missing.
    return value.size() < 1024 ? value : std::string();
}

void SplitSavedPath(const std::string& path, std::string* folder, std::string* name) {
    // Example: "C:\a/b.tjm" splits into "C:\a" and "b.tjm".
    const size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos) {
        folder->clear();
        *name = path;
        return;
    }
    *folder = path.substr(0, cut);
    *name = path.substr(cut + 1);
}

}  // namespace mainapp::editors
