/*
 * Resolves an album's card choice into real file paths. It accepts only a card folder inside the
 * cards' folder, with plain names found there or in the music and effect folders.
 */
#include "modules/card/settings/CardChoice.h"

#include "modules/card/settings/CardNames.h"

#include <climits>
#include <cstdlib>

namespace card::settings {
namespace {

std::string RealPath(const std::string& path) {
    char buffer[PATH_MAX];
    // Empty when the path does not exist or cannot be resolved, which the caller refuses.
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

}  // namespace

bool ResolveCardChoice(const CardFolders& folders, const CardChoice& choice, ResolvedCard& out) {
    out = ResolvedCard();
    std::string folder = choice.cardFolder;
    for (char& c : folder)
        if (c == '\\') c = '/';
    const std::string root = RealPath(folders.Cards()), real = RealPath(folder);
    // The canonical folder must lie strictly below the cards' folder: with root /p/card, both
    // /p/card itself and /p/cardx are refused.
    if (root.empty() || real.empty() || real.size() <= root.size() || real.compare(0, root.size(), root) != 0 ||
        real[root.size()] != '/')
        return false;
    out.contentPath = FindPlainFile(real, choice.layout);
    out.templatePath = FindPlainFile(real, choice.htmlFile);
    if (out.contentPath.empty() || out.templatePath.empty()) {
        out = ResolvedCard();
        return false;
    }
    if (IsImageType(choice.imageType)) out.imageType = choice.imageType;
    if (const std::string tune = FindPlainFile(folders.Music(), choice.music); !tune.empty()) out.musicPath = tune;
    if (!FindPlainFile(folders.Effects(), choice.effect).empty()) out.effect = choice.effect;
    return true;
}

}  // namespace card::settings
