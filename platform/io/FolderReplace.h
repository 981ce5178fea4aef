#pragma once
// A folder that a program writes whole (a render's frames and voice) is made beside the
// folder it replaces and takes its place in one step; the folder it replaced is removed.
// Only a folder that holds nothing but what such a program wrote is replaced so: anything
// else in it would go with it.
#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform::io {

// A plain file of a folder as it was checked: its name and which file it was.
struct CheckedFile {
    std::string name;
    dev_t dev = 0;
    ino_t ino = 0;
};

// Empty when `folder` may be replaced whole: it is empty, or it holds only plain files whose
// names `ownFile` accepts, none of them one of `inputs`. Else the reason, naming the folder
// (as `shown`) and the first thing in the way: another file, a sub-folder or a link, one of
// the inputs (or the folder that holds one), or a mount point (which cannot be replaced).
// A missing folder is not refused here. When the folder may be replaced, `checked` (when
// given) lists the files it holds.
std::string WhyFolderCannotBeReplaced(const std::string& folder, const std::string& shown,
                                      const std::function<bool(std::string_view name)>& ownFile,
                                      std::initializer_list<std::string> inputs,
                                      std::vector<CheckedFile>* checked = nullptr);

// Puts the finished folder `made` in place of `folder` in one step; the folder it replaces
// ends up at `made`. Where the file system cannot swap two names, that folder is moved to
// `aside` first (and stays there), and comes back when `made` cannot take its place. False
// with the system's reason when nothing changed. `replaced` (when given) tells where the
// replaced folder is.
bool ReplaceFolder(const std::string& made, const std::string& folder, const std::string& aside, std::string* why,
                   std::string* replaced = nullptr);

// How RemoveReplacedFolder ended.
enum class ReplacedFolderEnd {
    kRemoved,   // the replaced folder is gone; what was put into it meanwhile is in `folder`
    kRestored,  // the replacement is undone: `folder` is the replaced folder again, `made` what replaced it
    kLeft,      // neither: the replaced folder is left at `replaced` with what it still holds
};

// After ReplaceFolder: the replaced folder (at `replaced`) is emptied and removed. Of what it
// holds only the files in `checked` that are still those files are deleted; anything else
// (put into it since it was checked, by a program working in it) moves into `folder`,
// beside what replaced it. When that cannot be done (a name there is taken), the replacement
// is undone instead. `why` says what was in the way (naming the folder as `shown`) when the
// folder was not removed.
ReplacedFolderEnd RemoveReplacedFolder(const std::string& replaced, const std::string& folder,
                                       const std::string& made, const std::string& shown,
                                       const std::vector<CheckedFile>& checked, std::string* why);

}  // namespace platform::io
