/*
 * Maps a page's editor request to a LaunchRequest. MapLaunch picks the editor, function number,
 * files and dialog from a fixed table keyed by type and target, and uses NamesModelOrScript to
 * decide whether the request's own path replaces the page's model or script.
 */
#include "modules/common/LaunchRequest.h"

#include <cstring>

#include "platform/io/Paths.h"

namespace modules {

bool NamesModelOrScript(const char* path) {
    if (!path) return false;
    const size_t n = std::strlen(path);
    // A path shorter than a dot and three letters cannot match, while a path of exactly ".tjm"
    // does.
    if (n < 4) return false;
    const std::string tail(path + n - 4);
    return platform::io::EqualsNoCase(tail, ".tjm") || platform::io::EqualsNoCase(tail, ".tps");
}

LaunchRequest MapLaunch(int target, int type, const char* path, const char* category, const LaunchPagePaths& page) {
    LaunchRequest r;
    r.category = category ? category : "";
    const bool named = NamesModelOrScript(path);
    // Both helpers write into r. The expression helper copies the page's model only when asked, so
    // type 2 gives no model.
    auto fitting = [&](int function) {
        r.editor = LaunchEditor::Fitting;
        r.function = function;
    };
    auto expression = [&](int function, bool withModel) {
        r.editor = LaunchEditor::Expression;
        r.function = function;
        if (withModel) r.model = page.model;
    };
    switch (type) {
    case 1:
        if (target == 0) fitting(3);
        break;
    case 2:
        if (target == 1) expression(4, false);
        break;
    case 4:
        if (target == 0) {
            fitting(3);
            // For example, target 0, type 4 and path "a.TJM" give the fitting editor, function 3
            // and model "a.TJM"; any other path falls back to the page's model.
            r.model = named ? path : page.model;
        }
        break;
    case 5:
        if (target == 1) {
            expression(4, true);
            r.script = named ? path : page.script;
        }
        break;
    case 7:
        if (target == 1) expression(6, true);
        break;
    case 8:
        // The dialog shows whatever the target; only the script editor takes a wave.
        r.dialog = LaunchDialog::Wave;
        if (target == 1) expression(7, true);
        break;
    case 9:
        r.dialog = LaunchDialog::Image;
        if (target == 0) fitting(8);
        break;
    case 10:
        if (target == 0) fitting(10);
        if (target == 1) expression(10, true);
        break;
    case 11:
        if (target == 0) fitting(11);
        break;
    case 12:
        if (target == 1) expression(9, true);
        break;
    default:
        break;
    }
    // The category is kept only when something is launched or asked. Type 8 with target 0 keeps
    // it, because its dialog is still set.
    if (r.dialog == LaunchDialog::None && r.editor == LaunchEditor::None) r.category.clear();
    return r;
}

}  // namespace modules
