/*
 * Copies chosen files into an album's category folder and builds the texts around that import.
 * ImportFiles takes the files in order. It refuses names the album does not show and skips files
 * that already are their target. It asks before overwriting, copies through CopyFileInto, and
 * collects the written targets and the failure lines. ChosenFiles turns a file dialog's buffer
 * into paths.
 */
#include "modules/filemanager/main/ImportFiles.h"

#include <sys/stat.h>

#include <cctype>

#include "modules/filemanager/main/FileCopy.h"
#include "platform/io/FileIO.h"

namespace filemanager {

namespace {

// "b.tps" gives ".", "/b.tps" gives "/", and "/a/b.tps" gives "/a".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

ImportOutcome ImportFiles(const std::vector<std::string>& files, const std::string& category,
                          const ImportCalls& calls, album::DisplayType kind) {
    ImportOutcome outcome;
    if (!IsFolder(category)) {
        outcome.refused = true;
        return outcome;
    }
    // Trailing slashes are dropped but a lone "/" is kept. So "/cat/" becomes "/cat", and the root
    // gives targets such as "/x.tps" below.
    std::string folder = category;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    bool ask = true;
    for (const std::string& file : files) {
        // The folder is remembered before the kind check, so a refused file still counts.
        if (calls.rememberFolder) calls.rememberFolder(FolderOf(file));
        const std::string name = NameOf(file);
        if (!album::IsItemFileName(name, kind)) {
            outcome.failed.push_back(name + ": not a file of this album (it shows only " + album::ItemPattern(kind) +
                                     " files)");
            continue;
        }
        const std::string target = (folder == "/" ? "" : folder) + "/" + name;
        if (platform::io::SameFile(file, target)) continue;
        // After a "Yes_All" answer, ask is false and existing targets are overwritten without a
        // question. With no ask call the answer is No. No and Closed skip the file. Cancel returns
        // at once, and the copied list keeps what was already written.
        if (ask && Exists(target)) {
            const OverwriteAnswer answer = calls.ask ? calls.ask(name) : OverwriteAnswer::No;
            if (answer == OverwriteAnswer::Cancel) {
                outcome.cancelled = true;
                return outcome;
            }
            if (answer == OverwriteAnswer::YesAll) ask = false;
            if (answer != OverwriteAnswer::Yes && answer != OverwriteAnswer::YesAll) continue;
        }
        const CopyOutcome copy = CopyFileInto(file, target);
        if (copy.result == CopyResult::Copied) outcome.copied.push_back(target);
        if (copy.result == CopyResult::Failed) outcome.failed.push_back(name + ": " + copy.reason);
    }
    return outcome;
}

std::vector<std::string> ChosenFiles(const char* buffer, size_t size) {
    std::vector<std::string> parts;
    size_t at = 0;
    // Parsing stops at the first empty string or at size. Example: "/a", "x.tps", "y.tps", ""
    // gives "/a/x.tps" and "/a/y.tps". A single part is already a full path and is returned as it
    // is.
    while (at < size && buffer[at]) {
        size_t end = at;
        while (end < size && buffer[end]) ++end;
        parts.emplace_back(buffer + at, end - at);
        at = end + 1;
    }
    if (parts.size() <= 1) return parts;
    std::vector<std::string> paths;
    const std::string folder = parts.front() == "/" ? "" : parts.front();
    for (size_t i = 1; i < parts.size(); ++i) paths.push_back(folder + "/" + parts[i]);
    return paths;
}

std::string ReplacePlaceholder(const std::string& text, const std::string& value) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
            out += value;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string FailureMessage(const std::string& heading, const std::vector<std::string>& failed) {
    std::string text = heading;
    for (const std::string& line : failed) text += "\n" + line;
    return text;
}

std::string SaveCopyTarget(const std::string& chosen, bool model) {
    const char* wanted = model ? ".TJM" : ".TPS";
    // Compares the last four characters, upper-cased, against ".TJM" or ".TPS". With model,
    // "a.Tjm" stays "a.Tjm", while "a.tps" becomes "a.tps.tjm".
    bool ends = chosen.size() >= 4;
    for (size_t i = 0; ends && i < 4; ++i)
        ends = std::toupper(static_cast<unsigned char>(chosen[chosen.size() - 4 + i])) == wanted[i];
    return ends ? chosen : chosen + (model ? ".tjm" : ".tps");
}

}  // namespace filemanager
