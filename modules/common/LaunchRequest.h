#pragma once
// What a page's editor request (LaunchQV) turns into: which outside editor is asked, with
// which files and function, and whether a file dialog comes first. Window-free, so that
// every row of the table can be checked on its own.
#include <string>

namespace modules {

enum class LaunchEditor { None, Fitting, Expression };
enum class LaunchDialog { None, Wave, Image };

struct LaunchRequest {
    // Asked first when set; its chosen file becomes `import`. A cancelled dialog launches
    // nothing.
    LaunchDialog dialog = LaunchDialog::None;
    // The editor asked once the dialog (if any) is answered; None: nothing is launched.
    LaunchEditor editor = LaunchEditor::None;
    // Empty means none.
    std::string model, script, import, category;
    int function = 0;

    bool operator==(const LaunchRequest&) const = default;
};

// The page's current model and script, used where the request names no file of its own.
struct LaunchPagePaths {
    std::string model;
    std::string script;
};

// True when the last four characters of path are ".tjm" or ".tps" in any case.
bool NamesModelOrScript(const char* path);

// The request for target (0 fitting editor, 1 script editor) and type; path and category
// may be null. Combinations outside the table give a request with no dialog and no editor.
LaunchRequest MapLaunch(int target, int type, const char* path, const char* category, const LaunchPagePaths& page);

}  // namespace modules
