#pragma once
// Importing chosen files into an album category folder, one after the other in the
// dialog's order, with the overwrite question for targets that exist. Window-free: the
// question and the folder memory are the caller's.
#include <functional>
#include <string>
#include <vector>

#include "album/data/DisplayType.h"

namespace filemanager {

// The answers of the overwrite question; Closed when the box was closed without a button.
enum class OverwriteAnswer { Yes = 0, YesAll = 1, No = 2, Cancel = 3, Closed = -1 };

struct ImportOutcome {
    bool refused = false;    // the category folder is empty or missing: nothing was done
    bool cancelled = false;  // "Cancel" stopped the import; the albums stay as they are
    std::vector<std::string> copied;  // targets written
    std::vector<std::string> failed;  // "name: reason", one per file that could not be copied
};

struct ImportCalls {
    // Asked with the file's name when its target exists, until "Yes_All".
    std::function<OverwriteAnswer(const std::string& name)> ask;
    // Told the folder of each file before it is copied.
    std::function<void(const std::string& folder)> rememberFolder;
};

// Only files of the album's `kind` are copied (the files the album shows: "*.tjm" for models,
// "*.tps" for scripts); any other is refused, named in `failed` with the reason.
ImportOutcome ImportFiles(const std::vector<std::string>& files, const std::string& category,
                          const ImportCalls& calls, album::DisplayType kind);

// The paths a file dialog answered in its buffer: one full path, or the folder followed by
// the names, each ended by a NUL, the list by an empty string.
std::vector<std::string> ChosenFiles(const char* buffer, size_t size);

// text with every "%s" replaced by value; nothing else in text is special.
std::string ReplacePlaceholder(const std::string& text, const std::string& value);

// The one message for the files that could not be copied: the heading, then one line each.
std::string FailureMessage(const std::string& heading, const std::vector<std::string>& failed);

// The name a copy is saved under: ".tjm" (".tps" for a script) appended unless the name
// already ends in it, in any case.
std::string SaveCopyTarget(const std::string& chosen, bool model);

}  // namespace filemanager
