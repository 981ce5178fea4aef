/*
 * Builds the CardState the card page starts from. It makes sure the settings file exists, reads
 * it, and resolves the stored card, model and script names against the installed folders. When the
 * stored layout or template cannot be found, RepairCard points the settings at the first complete
 * card and writes those keys back. A missing model or script is replaced by the first file of its
 * extension under its folder, and that choice is written back too. Availability starts as Ready
 * and records only the first thing found missing.
 */
#include "modules/card/settings/CardState.h"

#include "modules/card/settings/CardDesign.h"
#include "modules/card/settings/CardNames.h"
#include "modules/card/settings/FileSearch.h"
#include "modules/card/settings/SettingsText.h"

namespace card::settings {
namespace {

// Points the settings at the first complete card: CardCnt its layout, HtmlFile the same
// name with "htm". False when there is none.
bool RepairCard(const CardFolders& folders, const std::string& settingsPath, CardState& state) {
    // FileCheck::Card skips layouts whose page, pictures or loading picture are missing, so the
    // repaired settings name a design that can be shown.
    const std::string first = FindFirstFileOfType(folders.Cards(), "cnt", FileCheck::Card);
    if (first.empty()) return false;
    const std::string stored = StoredName(first);
    // The template name is derived from the stored layout name: "cat1\sunny.cnt" gives
    // "cat1\sunny.htm".
    std::string html = stored.substr(0, stored.rfind('.')) + ".htm";
    // Both keys are written before the template is looked up, so the settings change even when
    // this function then answers false.
    WriteCardSetting(settingsPath, "CardCnt", Quoted(stored));
    WriteCardSetting(settingsPath, "HtmlFile", Quoted(html));
    state.contentPath = first;
    state.templatePath = FindStoredFile(folders.Cards(), html);
    // The answer is true only when the template is found as well; contentPath stays set either
    // way.
    return !state.templatePath.empty();
}

}  // namespace

// The ini shares the layout's base name in the same folder: ".../sunny.cnt" looks for "sunny.ini",
// matched as FindPlainFile matches names.
std::string CardIniOf(const std::string& contentPath) {
    return FindPlainFile(FolderOf(contentPath), BaseNameOf(contentPath) + ".ini");
}

CardState LoadCardState(const CardFolders& folders, const std::string& settingsPath, bool handedOver) {
    CardState state;
    // The result is not checked; ReadCardSettings falls back to its defaults for whatever it
    // cannot read.
    EnsureCardSettingsFile(settingsPath);
    const CardSettings s = ReadCardSettings(settingsPath);

    state.contentPath = FindStoredFile(folders.Cards(), s.cardCnt);
    state.templatePath = FindStoredFile(folders.Cards(), s.htmlFile);
    // Either missing name triggers the repair, which replaces both the layout and the template, so
    // a layout that was found is not kept when only its template is lost.
    if ((state.contentPath.empty() || state.templatePath.empty()) && !RepairCard(folders, settingsPath, state)) {
        state.availability = CardAvailability::NoCard;
        return state;
    }
    state.imageType = IsImageType(s.imageType) ? s.imageType : ".jpg";

    if (!handedOver) {
        // One row per kind, reached through a pointer to member, lets the model and the script
        // share one loop; `stored` refers into `s`, which outlives the table.
        const struct {
            std::string CardState::*path;
            const std::string& stored;
            std::string root, ext, key;
            bool quoted;
            CardAvailability missing;
        } kinds[] = {
            {&CardState::modelPath, s.tjmFile, folders.Models(), "tjm", "TjmFile", true, CardAvailability::NoModel},
            {&CardState::scriptPath, s.tpsFile, folders.Scripts(), "tps", "TpsFile", false, CardAvailability::NoScript},
        };
        for (const auto& k : kinds) {
            std::string path = FindStoredPath(k.root, k.stored);
            if (path.empty()) {
                path = FindFirstFileOfType(k.root, k.ext, FileCheck::None);
                if (path.empty()) {
                    // Only the first missing kind is recorded: with neither a model nor a script
                    // the state says NoModel.
                    if (state.availability == CardAvailability::Ready) state.availability = k.missing;
                } else {
                    // The replacement is written back so that the next load finds it by its stored
                    // name; a path that was found from the settings is not rewritten.
                    const std::string stored = StoredPathName(k.root, path);
                    WriteCardSetting(settingsPath, k.key, k.quoted ? Quoted(stored) : stored);
                }
            }
            // Set even when empty, so a missing kind leaves an empty path.
            state.*k.path = path;
        }
    }
    state.musicFile = s.musicFile;
    state.effect = s.effect;
    state.loop = s.loop;
    state.autoPlay = s.autoPlay;
    for (int i = 0; i < 3; ++i) state.texts[i] = s.texts[i], state.fonts[i] = s.fonts[i];
    return state;
}

}  // namespace card::settings
