// albumtool: lists an album's items and runs its file commands without windows.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "album/data/AlbumCardItem.h"
#include "album/data/AlbumFrameItem.h"
#include "album/data/CategoryInfo.h"
#include "album/data/FileOperation.h"
#include "album/data/FolderTrash.h"
#include "album/data/GioTrash.h"
#include "album/logic/AlbumCore.h"
#include "album/logic/AlbumItemReader.h"
#include "album/logic/AlbumStrings.h"
#include "album/logic/HeadlessAlbumView.h"

namespace {

using namespace album;
namespace fs = std::filesystem;

const char* kUsage =
    "usage: albumtool [options] COMMAND ROOT models|scripts|cards|frames [ARG...] [+ COMMAND [ARG...]]...\n"
    "\n"
    "Works on the album in folder ROOT (its sub-folders are the categories) as the album\n"
    "control does. Steps joined by \"+\" run in order on the same album, so a copy or cut\n"
    "can be pasted:\n"
    "  list                   one tab-separated line per item: the columns, then the joined\n"
    "                         record of a card or frame\n"
    "  copy [ITEM...]         the items to the clipboard; without items the category\n"
    "  cut ITEM...            the items to the clipboard for moving\n"
    "  paste                  the clipboard into the category\n"
    "  delete [ITEM...]       the items, without items the category, to the trash\n"
    "  rename ITEM NAME       a model or script gets a new name\n"
    "  newcat                 a new category \"New Category\"\n"
    "  moveup | movedown      the category one place up or down\n"
    "Items are given by their name, file name or stem. Options, anywhere in a step:\n"
    "  --category DIR         the category to work in (its folder name, its name, or a\n"
    "                         path); the first category when not given\n"
    "  --answer yes|no|yesall|cancel   the answer to every question (default: no)\n"
    "  --trash gio|DIR        where deleted and replaced files go: the desktop trash\n"
    "                         (default) or a folder\n"
    "Messages and questions are printed on stderr. The exit status is 0 only when every\n"
    "step succeeded.\n";

// Prints one line on stderr and gives status 1, which main returns for every runtime failure.
// Usage errors return 2 instead.
int Fail(const std::string& what) {
    std::fprintf(stderr, "albumtool: %s\n", what.c_str());
    return 1;
}

// One command of a "+" chain, with its item words. category is the --category given within that
// step, and is empty when the step stays in the current category.
struct Step {
    std::string command;
    std::vector<std::string> args;
    std::string category;
};

// Whether a step is a command with the arguments it takes; checked for every step before
// the album is touched (opening an album writes its categories' info files).
bool CheckStep(const Step& step, std::string* error) {
    const std::string& c = step.command;
    const size_t n = step.args.size();
    // Each refusal sets *error and returns false in one expression through the comma operator.
    if (c == "list" || c == "paste" || c == "newcat" || c == "moveup" || c == "movedown") {
        if (n == 0) return true;
        return *error = c + " takes no items", false;
    }
    // copy and delete accept any number of items: none means the whole category.
    if (c == "copy" || c == "delete") return true;
    // Returns true when there are items; otherwise the right-hand side sets the error and yields
    // false.
    if (c == "cut") return n > 0 || (*error = "cut needs items", false);
    if (c == "rename") return n == 2 || (*error = "rename takes an item and a new name", false);
    return *error = "unknown command \"" + c + "\"", false;
}

// The word's index is cast straight to DisplayType, so the order here (models 0, scripts 1, cards
// 2, frames 3) must match that enum's values.
bool KindFromText(const std::string& text, DisplayType* out) {
    static const char* names[] = {"models", "scripts", "cards", "frames"};
    for (int i = 0; i < 4; ++i)
        if (text == names[i]) return *out = static_cast<DisplayType>(i), true;
    return false;
}

bool AnswerFromText(const std::string& text, HeadlessAlbumView::Standing* out) {
    using S = HeadlessAlbumView::Standing;
    if (text == "yes") return *out = S::Yes, true;
    if (text == "no") return *out = S::No, true;
    if (text == "yesall") return *out = S::YesAll, true;
    if (text == "cancel") return *out = S::Cancel, true;
    return false;
}

// A box with its own buttons stores a row index into yes, yesall, no, cancel. Otherwise the answer
// is a message-box result, where 6, 7 and 2 read as yes, no and cancel. nullptr marks a plain
// message, which is printed without an arrow.
const char* AnswerText(const HeadlessAlbumView::Shown& box) {
    if (box.buttonCount > 0) {
        static const char* rows[] = {"yes", "yesall", "no", "cancel"};
        return box.answer >= 0 && box.answer < 4 ? rows[box.answer] : "?";
    }
    switch (box.answer) {
    case 6: return "yes";
    case 7: return "no";
    case 2: return "cancel";
    default: return nullptr;
    }
}

// Drives an album core through a headless view with the default strings and item reader. strings_,
// reader_ and view_ are declared before core_, so they are built first and core_ can take them in
// its constructor.
class Tool {
public:
    Tool(DisplayType type, const std::string& root, Trash* trash)
        : reader_(strings_), core_(view_, strings_, reader_, trash) {
        view_.SetToolbar();
        // Every box the album shows becomes one stderr line, followed by the given answer when the
        // box asked a question.
        view_.onMessage = [](const HeadlessAlbumView::Shown& box) {
            const char* answer = AnswerText(box);
            if (answer) std::fprintf(stderr, "albumtool: %s -> %s\n", box.text.c_str(), answer);
            else std::fprintf(stderr, "albumtool: %s\n", box.text.c_str());
        };
        core_.SetDisplayType(type);
        // The album's own settings file is ROOT/_album_.ini.
        core_.SetCategoryIniFile(root + "/_album_.ini");
    }

    HeadlessAlbumView& view() { return view_; }

    // PrepareRoot makes the first category when it is missing, and FillAlbum lists the categories.
    // Start then waits until the current category's items are listed.
    bool Start(std::string* error) {
        if (!core_.PrepareRoot()) return *error = core_.root() + ": the album's first category cannot be made", false;
        if (!core_.FillAlbum()) return *error = core_.root() + ": no category", false;
        return Wait(error);
    }

    // Switches category when the step names one, then drives the sink the way the control's focus
    // and buttons would. The command's result is judged only after the listing it started has
    // finished.
    bool Run(const Step& step, std::string* error) {
        if (!step.category.empty() && !OpenCategory(step.category, error)) return false;
        const std::string& c = step.command;
        CAlbumCommandSink& sink = core_.sink();
        // Clears any reason left by an earlier step, so LastFailure below belongs to this command
        // alone.
        sink.ForgetFailure();
        int result = 0;
        if (c == "list") {
            if (!step.args.empty()) return *error = "list takes no items", false;
            List();
            return true;
        } else if (c == "copy" || c == "cut" || c == "delete") {
            if (step.args.empty()) {
                if (c == "cut") return *error = "cut needs items", false;
                // With no items given, focusing the category list makes copy or delete act on the
                // whole category.
                sink.CategoryListFocused();
            } else if (!SelectItems(step.args, error)) {
                return false;
            }
            result = c == "copy" ? sink.Copy() : c == "cut" ? sink.Cut() : sink.Delete();
        } else if (c == "paste") {
            if (!step.args.empty()) return *error = "paste takes no items", false;
            // The clipboard lives in core_ for the whole run, so a copy or cut in an earlier step
            // is what gets pasted here.
            if (!core_.clipboard().full) return *error = "paste: nothing was copied or cut before it", false;
            // Focus follows what was put on the clipboard: items are pasted through the item list,
            // and a whole category through the category list.
            core_.clipboard().items ? sink.ItemListFocused() : sink.CategoryListFocused();
            result = sink.Paste();
        } else if (c == "rename") {
            if (step.args.size() != 2) return *error = "rename takes an item and a new name", false;
            int row = FindItem(step.args[0]);
            if (row < 0) return *error = "rename: no item \"" + step.args[0] + "\" in " + core_.currentCategoryPath(), false;
            sink.ItemListFocused();
            result = sink.RenameItem(row, 0, step.args[1].c_str());
        } else if (c == "newcat" || c == "moveup" || c == "movedown") {
            if (!step.args.empty()) return *error = c + " takes no items", false;
            sink.CategoryListFocused();
            result = c == "newcat" ? sink.NewCategory() : c == "moveup" ? sink.MoveUp() : sink.MoveDown();
            // A new category's folder path is printed on stdout; in the tests this is ROOT/User0.
            if (result && c == "newcat") std::printf("%s\n", core_.currentCategoryPath().c_str());
        } else {
            return *error = "unknown command \"" + c + "\"", false;
        }
        // Waiting comes before the result check so that the listing started by the command has
        // ended. A listing that never ends fails the step even when the command succeeded.
        if (!Wait(error)) return false;
        if (!result) {
            *error = c + " in " + core_.currentCategoryPath() + " was not done";
            if (!sink.LastFailure().empty()) *error += ": " + sink.LastFailure();
            return false;
        }
        // A delete that was answered other than yes (6) is a failure, even though the sink
        // reported success. With the default --answer no, the last box's answer is 7 and the tool
        // exits with status 1.
        if (c == "delete" && !view_.messages.empty() && view_.messages.back().answer != 6)
            return *error = "delete was not confirmed (give --answer yes)", false;
        return true;
    }

private:
    // Pumps the headless view until the core reports that the listing is complete. If it never
    // completes, the error names the current category.
    bool Wait(std::string* error) {
        if (view_.PumpUntil([&] { return core_.ListingComplete(); })) return true;
        *error = core_.currentCategoryPath() + ": the listing did not end";
        return false;
    }

    // Searches in category order and stops at the first match. A category matches when its
    // folder's last name equals wanted ignoring case, when its display name equals wanted exactly,
    // or when wanted is a path to the same folder.
    bool OpenCategory(const std::string& wanted, std::string* error) {
        const CCategoryInfo& categories = core_.categories();
        int found = -1;
        for (size_t i = 0; i < categories.Count() && found < 0; ++i) {
            const CategoryEntry& e = categories.At(i);
            std::string last = fs::path(e.folder).filename().string();
            if (strcasecmp(last.c_str(), wanted.c_str()) == 0 || e.name == wanted ||
                CFileOperation::SameObject(e.folder, wanted))
                found = static_cast<int>(i);
        }
        if (found < 0) return *error = "no category \"" + wanted + "\" in " + core_.root(), false;
        // The core and the view are both pointed at the found category; the category is then
        // opened and listed.
        core_.SetCurrentCategory(found);
        view_.SelectCategory(found);
        if (!core_.OpenCategory(core_.currentCategoryPath()))
            return *error = core_.currentCategoryPath() + ": cannot be opened", false;
        return Wait(error);
    }

    // Item rows run from 1 to EntryCount, and the first match wins. A name matches the display
    // name, the file name, the stem, or the file name up to its last dot; "a.tjm" matches "a". A
    // file name with no dot is compared whole.
    int FindItem(const std::string& name) const {
        for (int row = 1; row <= core_.EntryCount(); ++row) {
            const AlbumEntry* e = core_.Entry(row);
            std::string fileStem = e->fileName.substr(0, e->fileName.rfind('.'));
            if (e->displayName == name || e->fileName == name || e->stem == name || fileStem == name) return row;
        }
        return -1;
    }

    // Every row is deselected first so that a selection from an earlier step does not carry over.
    // A missing name fails the step before any command runs.
    bool SelectItems(const std::vector<std::string>& names, std::string* error) {
        core_.sink().ItemListFocused();
        for (int row = 0; row < view_.ItemCount(); ++row) view_.SetItemSelected(row, false);
        for (const std::string& name : names) {
            int row = FindItem(name);
            if (row < 0) return *error = "no item \"" + name + "\" in " + core_.currentCategoryPath(), false;
            view_.SetItemSelected(row, true);
        }
        return true;
    }

    // Prints one line per item: its columns joined by tabs, plus the joined record as a last
    // column for a card or a frame.
    void List() {
        for (int row = 1; row <= core_.EntryCount(); ++row) {
            const AlbumEntry* e = core_.Entry(row);
            std::string line;
            for (size_t i = 0; i < e->columns.size(); ++i) line += (i ? "\t" : "") + e->columns[i];
            if (e->card) line += "\t" + e->card->Joined();
            if (e->frame) line += "\t" + e->frame->Joined();
            std::printf("%s\n", line.c_str());
        }
    }

    DefaultAlbumStrings strings_;
    AlbumItemReader reader_;
    HeadlessAlbumView view_;
    AlbumCore core_;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words;
    HeadlessAlbumView::Standing answer = HeadlessAlbumView::Standing::No;
    std::string trashChoice = "gio";
    // --answer and --trash are taken out wherever they appear. Every other word, including
    // --category, stays in order so it can be split into steps below.
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--help" || word == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (word == "--answer" || word == "--trash") {
            if (i + 1 >= argc) return Fail(word + " needs a value");
            std::string value = argv[++i];
            if (word == "--trash") trashChoice = value;
            else if (!AnswerFromText(value, &answer))
                return Fail("--answer " + value + ": expected yes, no, yesall or cancel");
            continue;
        }
        words.push_back(word);
    }
    // The first three words are COMMAND, ROOT and the kind; with fewer, the usage goes to stderr
    // and the status is 2.
    if (words.size() < 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    DisplayType type;
    if (!KindFromText(words[2], &type)) return Fail("\"" + words[2] + "\": expected models, scripts, cards or frames");
    const std::string root = words[1];
    std::error_code ec;
    // The error_code overload reports an unreadable path as a missing folder instead of throwing.
    if (!fs::is_directory(root, ec)) return Fail(root + ": no such folder");

    // words[0] is the first step's command. Each "+" starts a new step whose command is the next
    // word. --category sets the current step's category, and a later one in the same step replaces
    // it.
    std::vector<Step> steps(1);
    steps[0].command = words[0];
    for (size_t i = 3; i < words.size(); ++i) {
        if (words[i] == "+") {
            if (i + 1 >= words.size()) return Fail("a command is missing after \"+\"");
            steps.push_back({words[++i], {}, {}});
        } else if (words[i] == "--category") {
            if (i + 1 >= words.size()) return Fail("--category needs a folder");
            steps.back().category = words[++i];
        } else {
            steps.back().args.push_back(words[i]);
        }
    }

    std::string error;
    // Every step is checked before the Tool exists, because opening the album writes the
    // categories' info files.
    for (const Step& step : steps)
        if (!CheckStep(step, &error)) return Fail(error);

    std::unique_ptr<Trash> trash;
    // "gio" selects the desktop trash; any other value is taken as a folder path.
    if (trashChoice == "gio") trash = std::make_unique<GioTrash>();
    else trash = std::make_unique<FolderTrash>(trashChoice);

    // lexical normalisation removes "." and ".." parts and doubled separators from ROOT before the
    // core sees it.
    Tool tool(type, fs::path(root).lexically_normal().string(), trash.get());
    // The answer is set before Start, so questions raised while the album opens get it too.
    tool.view().standing = answer;
    if (!tool.Start(&error)) return Fail(error);
    // Steps run in order, and the first failure ends the run; changes made by earlier steps stay.
    for (const Step& step : steps)
        if (!tool.Run(step, &error)) return Fail(error);
    return 0;
}
