/*
 * Builds the card page's music list from Music.ini and makes the file from its template when none
 * is found. It then picks the entry that matches the stored MusicFile. A middle line is kept only
 * when its file is found by plain name in the music folder; the first and last lines of the count
 * are always kept. A full path to an existing file outside the folder selects the last entry.
 * StoredValue turns the selection back into the form the settings store.
 */
#include "modules/card/settings/MusicList.h"

#include "modules/card/settings/CardDesign.h"
#include "modules/card/settings/CardNames.h"
#include "modules/card/settings/SettingsText.h"

#include "platform/io/FileIO.h"
#include "platform/io/IniFile.h"
#include "platform/io/Paths.h"
#include "platform/io/UserFolders.h"

#include <sys/stat.h>

namespace card::settings {
namespace {

bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void AddEnds(MusicList& list) {
    list.entries = {{kNoneEntry, kNoneEntry, 0}, {kOthersEntry, kOthersEntry, 1}};
}

}  // namespace

std::string MusicIniTemplate() {
    return "[Main]\r\nMusicCount=2\r\nMusic0=\"None||None\"\r\nMusic1=\"Others||Others\"\r\n";
}

MusicList MusicList::Load(const std::string& musicFolder, const std::string& current) {
    MusicList list;
    const std::string iniPath = platform::io::FindInFolder(musicFolder, "Music.ini");
    // An index into the kept entries, not the line number n, so it stays right after skipped
    // lines.
    int matched = -1;  // index into entries
    if (!iniPath.empty()) {
        platform::io::IniFile ini;
        ini.Load(iniPath);
        const int count = ini.GetInt("Main", "MusicCount", 1);
        for (int n = 0; n < count && n < 4096; ++n) {
            const std::string value = ini.GetString("Main", "Music" + std::to_string(n), kNotFound);
            if (platform::io::EqualsNoCase(value, kNotFound)) continue;
            std::vector<std::string> pieces;
            std::string title = value, file;
            // Only the first and last pieces are used; a value without "||" serves as the title
            // and leaves the file empty.
            if (SplitString(value, "||", pieces)) title = pieces.front(), file = pieces.back();
            const bool end = n == 0 || n == count - 1;
            const bool listed = end || !FindPlainFile(musicFolder, file).empty();
            if (!listed) continue;  // a missing file: left out, and never selected
            if (platform::io::EqualsNoCase(file, current)) matched = int(list.entries.size());
            list.entries.push_back({title, file, n});
        }
    } else {
        std::string error;
        const std::string text = MusicIniTemplate();
        platform::io::WriteFileAtomically(musicFolder + "/Music.ini",
                                          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                                          &error);
    }
    // With no ini, or none of its lines kept, the list is just the two ends and nothing can match.
    if (list.entries.empty()) AddEnds(list), matched = -1;
    // Only a middle entry is selected by a match. A match on "None" or on the last entry falls
    // through to the reset.
    if (matched > 0 && size_t(matched) + 1 < list.entries.size()) {
        list.selection = size_t(matched);
        // The path is looked up again in the folder, so "TUNE2.mid" gives ".../tune2.mid".
        list.musicPath = FindPlainFile(musicFolder, list.entries[size_t(matched)].file);
    } else if (matched < 0 && !current.empty() && current[0] == '/' && IsFile(current)) {
        // A file chosen outside the folder ("Others").
        list.selection = list.entries.size() - 1;
        list.musicPath = current;
    } else {
        // Anything else, such as a name that is not plain like "../../x.mid", resets to None.
        list.selection = 0;
        list.musicPath = kNoneEntry;
        list.resetToNone = true;
    }
    return list;
}

std::string MusicList::StoredValue() const {
    if (selection == 0) return kNoneEntry;
    // The last entry stores the whole path; a middle one stores only the file name after the last
    // slash or backslash.
    if (selection + 1 == entries.size()) return musicPath;
    const size_t slash = musicPath.find_last_of("/\\");
    return slash == std::string::npos ? musicPath : musicPath.substr(slash + 1);
}

}  // namespace card::settings
