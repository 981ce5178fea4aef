#include "album/data/ItemFileSet.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "album/data/NameCheck.h"
#include "panel/content/BitmapPath.h"
#include "panel/content/ContentFile.h"
#include "platform/io/FileIO.h"
#include "platform/io/IniFile.h"

namespace fs = std::filesystem;

namespace album {

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The last part of a stored name ("sub\\c1.cnt" or "sub/c1.cnt" -> "c1.cnt").
std::string PlainName(const std::string& value) {
    const size_t cut = value.find_last_of("/\\");
    return cut == std::string::npos ? value : value.substr(cut + 1);
}

std::string StemOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The pictures the card page takes from its layout's name, beside the layout.
constexpr const char* kCardPagePictures[] = {"_play.jpg",  "_play_o.jpg",  "_play_d.jpg", "_pause.jpg",
                                             "_pause_o.jpg", "_pause_d.jpg", "_stop.jpg",   "_stop_o.jpg",
                                             "_stop_d.jpg", "_r.jpg"};
constexpr const char* kRecordKeys[] = {"Content", "Thumbnail", "HtmlFile", "Rgn", "Mask"};

// The regular files of a folder (links left out), by lower-case name.
std::map<std::string, std::string> FolderFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_symlink(typeError) || !it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        files.emplace(Lower(name), name);
    }
    return files;
}

// A picture name of a layout as the pages load it: the extension added unless the name has
// one (as the loader does for ".bmp"), blanks before the extension dropped.
std::string LayoutPictureName(const std::string& name, const std::string& ext) {
    if (name.empty()) return {};
    const std::string path = panel::MakeBitmapPath(".", panel::JoinImageExtension(name, ext));
    return path.empty() ? std::string() : PlainName(path);
}

}  // namespace

std::vector<std::string> ItemFileSet(const std::string& folder, const std::string& itemFile, DisplayType type) {
    std::vector<std::string> out;
    if (!IsValidItemName(itemFile)) return out;
    const std::map<std::string, std::string> files = FolderFiles(folder);
    const auto own = files.find(Lower(itemFile));
    if (own == files.end()) return out;
    if (type == DisplayType::Models || type == DisplayType::Scripts) return {own->second};

    std::set<std::string> wanted{own->first};  // lower case
    auto want = [&](const std::string& name) {
        if (IsValidItemName(name)) wanted.insert(Lower(name));
    };
    platform::io::IniFile record;
    record.Load(folder + "/" + own->second);
    const bool card = type == DisplayType::Cards;
    const char* section = card ? "CardInfo" : "FrameInfo";
    for (const char* key : kRecordKeys) want(PlainName(record.GetString(section, key)));

    const std::string content = PlainName(record.GetString(section, "Content"));
    if (IsValidItemName(content)) {
        const std::string stem = StemOf(content);
        // The picture the record's Image extension gives the layout's name.
        const std::string image = record.GetString(section, "Image", ".jpg");
        want(panel::JoinImageExtension(stem, image));
        if (card)
            for (const char* suffix : kCardPagePictures) want(stem + suffix);
        // The layout's own pictures, read from the layout, and their region caches.
        const auto layout = files.find(Lower(content));
        std::vector<uint8_t> bytes;
        panel::ContentFile parsed;
        if (layout != files.end() &&
            platform::io::ReadFileBytes(folder + "/" + layout->second, bytes, nullptr, panel::kMaxContentFileBytes) &&
            panel::ParseContentFile(bytes, parsed) == 0) {
            const std::string ext = card ? "bmp" : image;
            for (const std::string& picture : {parsed.backgroundName, parsed.faceName}) {
                const std::string name = LayoutPictureName(picture, ext);
                want(name);
                if (!name.empty()) want(StemOf(name) + ".rgn");
            }
        }
    }
    for (const std::string& name : wanted) {
        const auto at = files.find(name);
        if (at != files.end()) out.push_back(at->second);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace album
