/*
 * Fills one AlbumEntry from a file of the given kind. The file must be a regular file, or nothing
 * is filled. Models and scripts take their names from the file item and read their headers for a
 * picture format or length. Cards and frames take theirs from the record read from the file, and
 * keep that record in a shared pointer.
 */
#include "album/logic/AlbumItemReader.h"

#include <sys/stat.h>

#include "album/data/AlbumCardItem.h"
#include "album/data/AlbumFileItem.h"
#include "album/data/AlbumFrameItem.h"
#include "album/data/ColumnTexts.h"
#include "album/data/FileSource.h"
#include "album/data/ModelHeaderReader.h"
#include "album/data/ScriptHeaderReader.h"
#include "album/logic/AlbumStrings.h"

namespace album {

namespace {

std::string WithoutExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string WithoutSlash(const std::string& folder) {
    // A lone "/" is kept; otherwise one trailing slash is dropped.
    return folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
}

}  // namespace

// The seconds word is loaded once here, so Read does not need the strings again.
AlbumItemReader::AlbumItemReader(const AlbumStrings& strings) : secondsWord_(strings.Load(13034)) {}

bool AlbumItemReader::Read(DisplayType type, const std::string& folder, const std::string& fileName,
                           AlbumEntry* out) {
    const std::string path = folder + fileName;
    struct stat st {};
    // A missing path or a folder fails before out is written.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out->fileName = fileName;
    out->folder = folder;
    switch (type) {
    case DisplayType::Models:
    case DisplayType::Scripts: {
        ALBUMFILEITEM item = MakeFileItem(folder, fileName);
        out->displayName = item.displayName;
        out->stem = item.displayName;
        out->thumbnailKey = item.fileName;
        std::string third;
        FileSource source(path);
        if (type == DisplayType::Models) {
            ModelInfo info;
            bool ok = source.IsOpen() && ReadModelInfo(source, info);
            // An unreadable header counts as not JPEG rather than failing the entry.
            third = FormatColumnText(ok && info.pictureFormat == ModelInfo::Jpeg);
        } else {
            ScriptInfo info;
            bool ok = source.IsOpen() && ReadScriptInfo(source, info);
            // -1 marks a length that could not be read.
            third = LengthColumnText(ok ? info.lengthMs : -1, secondsWord_);
        }
        out->columns = {item.displayName, SizeColumnText(static_cast<uint64_t>(st.st_size)), third,
                        DateColumnText(static_cast<std::time_t>(st.st_mtime))};
        return true;
    }
    case DisplayType::Cards: {
        // The record gets the category folder without its trailing slash.
        auto card = std::make_shared<ALBUMCARDITEM>(ReadCardItem(path, WithoutSlash(folder)));
        out->displayName = card->name;
        out->stem = WithoutExtension(card->content);
        out->thumbnailKey = card->thumbnail;
        out->columns = {card->name, card->description};
        out->card = std::move(card);
        return true;
    }
    case DisplayType::Frames: {
        auto frame = std::make_shared<ALBUMFRAMEITEM>(ReadFrameItem(path, WithoutSlash(folder)));
        out->displayName = frame->name;
        out->stem = WithoutExtension(frame->content);
        out->thumbnailKey = frame->thumbnail;
        out->columns = {frame->name, frame->description};
        out->frame = std::move(frame);
        return true;
    }
    }
    // Reached only for a DisplayType outside the four handled kinds.
    return false;
}

}  // namespace album
