#pragma once
// A folder that a program writes whole (a render's frames and voice) is made beside the
// folder it replaces and takes its place in one step; the folder it replaced is removed.
// Only a folder that holds nothing but what such a program wrote is replaced so: anything
// else in it would go with it.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform::io {

// Empty when `folder` may be replaced whole: it is empty, or it holds only plain files whose
// names `ownFile` accepts, none of them one of `inputs`. Else the reason, naming the folder
// (as `shown`) and the first thing in the way: another file, a sub-folder or a link, one of
// the inputs (or the folder that holds one), or a mount point (which cannot be replaced).
// A missing folder is not refused here.
std::string WhyFolderCannotBeReplaced(const std::string& folder, const std::string& shown,
                                      const std::function<bool(std::string_view name)>& ownFile,
                                      std::initializer_list<std::string> inputs);

// Puts the finished folder `made` in place of `folder` in one step; the folder it replaces
// ends up at `made`. Where the file system cannot swap two names, that folder is moved to
// `aside` first (and stays there), and comes back when `made` cannot take its place. False
// with the system's reason when nothing changed.
bool ReplaceFolder(const std::string& made, const std::string& folder, const std::string& aside, std::string* why);

}  // namespace platform::io
