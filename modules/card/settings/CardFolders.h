#pragma once
// The folders of the card data under one program folder: "card", "tjm", "tps", "music",
// "effect" (found without regard to case), the loading picture and the MHT header.
#include <string>
#include <utility>

namespace card::settings {

struct CardFolders {
    CardFolders() = default;
    explicit CardFolders(std::string program, std::string models = {}, std::string scripts = {})
        : programFolder(std::move(program)), userModels(std::move(models)), userScripts(std::move(scripts)) {}

    std::string programFolder;
    // The user's own model and script albums, where stored names are looked up first
    // (empty: only the program folder's).
    std::string userModels, userScripts;

    std::string Sub(const std::string& name) const;  // existing spelling, else the lower-case name
    std::string Cards() const { return Sub("card"); }
    std::string Models() const { return Sub("tjm"); }
    std::string Scripts() const { return Sub("tps"); }
    std::string Music() const { return Sub("music"); }
    std::string Effects() const { return Sub("effect"); }
    std::string Loading() const;    // "loading.gif", or empty when missing
    std::string MhtHeader() const;  // "header.ini", or empty when missing
};

}  // namespace card::settings
