#include "album/data/ItemFileSet.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "album/data/NameCheck.h"
#include "platform/io/IniFile.h"

namespace fs = std::filesystem;

namespace album {

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The last part of a stored name ("sub\\c1.cnt" or "sub/c1.cnt" -> "c1.cnt"), trimmed.
std::string PlainName(const std::string& value) {
    const size_t cut = value.find_last_of("/\\");
    return cut == std::string::npos ? value : value.substr(cut + 1);
}

constexpr const char* kCardExtensions[] = {".ini", ".cnt", ".htm", ".html", ".jpg", ".jpeg", ".bmp", ".gif",
                                           ".png", ".rgn", ".mht"};
constexpr const char* kFrameExtensions[] = {".ini", ".cnt", ".jpg", ".jpeg", ".bmp", ".gif", ".png", ".rgn"};
constexpr const char* kSuffixes[] = {"_play",  "_play_o", "_play_d", "_pause", "_pause_o", "_pause_d",
                                     "_stop",  "_stop_o", "_stop_d", "_r",     "_s",       "_m"};
constexpr const char* kSuffixExtensions[] = {".jpg", ".jpeg", ".bmp", ".gif", ".png", ".rgn"};
constexpr const char* kIniKeys[] = {"Content", "Thumbnail", "HtmlFile", "Rgn", "Mask"};

}  // namespace

std::vector<std::string> ItemFileSet(const std::string& folder, const std::string& stem, DisplayType type) {
    std::vector<std::string> out;
    if (!IsValidItemName(stem)) return out;
    std::set<std::string> wanted;  // lower case
    const std::string s = Lower(stem);
    if (type == DisplayType::Models) {
        wanted.insert(s + ".tjm");
    } else if (type == DisplayType::Scripts) {
        wanted.insert(s + ".tps");
    } else {
        const bool card = type == DisplayType::Cards;
        if (card)
            for (const char* ext : kCardExtensions) wanted.insert(s + ext);
        else
            for (const char* ext : kFrameExtensions) wanted.insert(s + ext);
        for (const char* suffix : kSuffixes)
            for (const char* ext : kSuffixExtensions) wanted.insert(s + suffix + ext);
    }
    // Names the ini file gives, when they are files of this folder.
    std::error_code ec;
    std::string ini;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (Lower(it->path().filename().string()) == s + ".ini") ini = it->path().string();
    if (!ini.empty() && (type == DisplayType::Cards || type == DisplayType::Frames)) {
        platform::io::IniFile file;
        file.Load(ini);
        const char* section = type == DisplayType::Cards ? "CardInfo" : "FrameInfo";
        for (const char* key : kIniKeys) {
            const std::string name = PlainName(file.GetString(section, key));
            if (IsValidItemName(name)) wanted.insert(Lower(name));
        }
    }
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
        const std::string name = it->path().filename().string();
        if (wanted.count(Lower(name))) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace album
