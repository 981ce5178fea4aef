/*
 * Reads the main program's pending fitting request and picks the file a new model is written to.
 * TakeFitRequest reads the function and category keys and passes both, with the values just read,
 * to ClearRequestKeys. FreeModelName then takes that category and returns the first unused
 * numbered ".tjm" path.
 */
#include "tools/qvfit/FitRequest.h"

#include <filesystem>

#include "mainapp/editors/EditorFiles.h"
#include "platform/io/IniFile.h"
#include "platform/io/UserFolders.h"

namespace fs = std::filesystem;

namespace qvfit {

FitRequest TakeFitRequest() {
    using namespace mainapp::editors;
    const std::string file = RequestFilePath();
    // With no request file, the request is empty: no function and no category.
    if (file.empty()) return {};
    // (the main program writes the category of a fitting request beside the script editor's)
    const std::string function = platform::io::ProfileGetString(file, kFittingSection, "Function");
    const std::string category = platform::io::ProfileGetString(file, kScriptSection, "Category");
    ClearRequestKeys({{kFittingSection, "Function", function}, {kScriptSection, "Category", category}});
    // A category of "-" means none, so FreeModelName falls back to the documents folder.
    return {function, category == "-" ? std::string() : category};
}

std::string FreeModelName(const std::string& picture, const std::string& category, std::string* error) {
    std::error_code ec;
    fs::path folder;
    // A category that is not an existing folder, or that cannot be checked, is ignored.
    if (!category.empty() && fs::is_directory(category, ec)) {
        folder = category;
    } else {
        folder = fs::path(platform::io::DocumentsFolder()) / "Parlamo Model";
        fs::create_directories(folder, ec);
        // The comma expression fills `error` and returns an empty name.
        if (ec) return *error = folder.string() + ": " + ec.message(), std::string();
    }
    const std::string stem = fs::path(picture).stem().string();
    // The names tried are stem.tjm, stem-1.tjm and so on up to stem-999.tjm. For "face.jpg" with
    // face.tjm taken, the result is face-1.tjm.
    for (int n = 0; n < 1000; ++n) {
        fs::path p = folder / (stem + (n ? "-" + std::to_string(n) : std::string()) + ".tjm");
        if (!fs::exists(p, ec)) return p.string();
    }
    *error = folder.string() + ": no free model name";
    return {};
}

}  // namespace qvfit
