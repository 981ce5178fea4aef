#pragma once
// The music list of the card page from "Music.ini" ([Main] MusicCount, Music<n> =
// title "||" file) in the music folder. Entry 0 is "None", the last one "Others" (a file
// the user chose anywhere). An entry whose file is missing, or names a file outside the
// folder, is left out; the lines, the files and the selection stay in step.
#include <string>
#include <vector>

namespace card::settings {

struct MusicEntry {
    std::string title;
    std::string file;  // a name in the music folder ("None", "Others" for the ends)
    int number = 0;    // n of Music<n>
};

struct MusicList {
    std::vector<MusicEntry> entries;
    size_t selection = 0;   // index into entries
    std::string musicPath;  // "None", or the file chosen
    bool resetToNone = false;  // the settings' MusicFile is to become "None"

    // Reads (and, when missing, makes) "Music.ini" in `musicFolder`; `current` is the
    // settings' MusicFile (a name in the folder, or a full path for "Others").
    static MusicList Load(const std::string& musicFolder, const std::string& current);
    // The settings' MusicFile for the selection: the file name, or the whole path for
    // the last entry.
    std::string StoredValue() const;
};

std::string MusicIniTemplate();

}  // namespace card::settings
