#pragma once
// The album's texts by resource id. The window side answers from the resource bundle first
// and falls back to DefaultAlbumText; tests and the command-line tool use the defaults.
#include <string>

namespace album {

namespace text {
inline constexpr int kRenameCaption = 13010;
inline constexpr int kFileExists = 13011;
inline constexpr int kCardCopySameCategory = 13012;
inline constexpr int kMoveSameCategory = 13013;
inline constexpr int kOverwriteQuestion = 13014;
inline constexpr int kCannotRename = 13015;
inline constexpr int kRenameFailed = 13016;
inline constexpr int kDeleteCategoryFailed = 13017;
inline constexpr int kDeleteOne = 13018;
inline constexpr int kDeleteMany = 13019;
inline constexpr int kDeleteCategory = 13020;
inline constexpr int kLoadError = 13022;
inline constexpr int kNameEmpty = 13023;
inline constexpr int kNameTooLong = 13024;
inline constexpr int kColumnFilename = 13025;
inline constexpr int kColumnSize = 13026;
inline constexpr int kColumnDescription = 13027;
inline constexpr int kColumnFormat = 13028;
inline constexpr int kColumnDateTime = 13029;
inline constexpr int kColumnLength = 13030;
inline constexpr int kColumnCardName = 13031;
inline constexpr int kColumnFrameName = 13032;
inline constexpr int kNewCategory = 13033;
inline constexpr int kSeconds = 13034;
inline constexpr int kAddFromWeb = 13035;
inline constexpr int kControlName = 13036;
inline constexpr int kPropertyPageName = 13037;
inline constexpr int kGeneralPage = 13038;
// Our own: a file command that failed on one file, "%s" the file's name.
inline constexpr int kOperationFailed = 13039;
// Our own: no trash can be used, so nothing is deleted or overwritten.
inline constexpr int kNoTrash = 13040;
}  // namespace text

// The compiled-in text of an id; empty for an id the album does not have.
const char* DefaultAlbumText(int id);

class AlbumStrings {
public:
    virtual ~AlbumStrings() = default;
    virtual std::string Load(int id) const = 0;
};

// Answers with the compiled-in texts.
class DefaultAlbumStrings : public AlbumStrings {
public:
    std::string Load(int id) const override { return DefaultAlbumText(id); }
};

}  // namespace album
