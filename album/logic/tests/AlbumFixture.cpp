/*
 * Builds the tests' scaffolding. TempTree owns a fresh folder under the system temp directory and
 * removes it with all it holds; RecordingNotify logs each notification as "kind:argument" with the
 * calling thread; AlbumHarness wires an AlbumCore to a HeadlessAlbumView, the recording sink, a
 * reader, strings and an optional trash folder. Open sets the display type, ini file and
 * preselection before PrepareRoot and FillAlbum, then pumps the view until the listing is
 * complete, so tests see the rows at once. Helpers that cannot find what they are asked for throw
 * runtime_error, failing the test.
 */
#include "album/logic/tests/AlbumFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>

#include "album/data/AlbumCardItem.h"
#include "album/data/AlbumFrameItem.h"

namespace album::testing {

namespace fs = std::filesystem;

TempTree::TempTree() {
    std::string pattern = (fs::temp_directory_path() / "album-logic-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place and creates the folder; failure throws so no test runs
    // without its tree.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
}

TempTree::~TempTree() {
    std::error_code ec;
    // Read-only folders made by a test must not keep their files.
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_directory() && !it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    // The error_code overload reports failures in ec instead of throwing from the destructor.
    fs::remove_all(root_, ec);
}

void TempTree::Write(const std::string& relative, const std::string& content) const {
    fs::path p = Path(relative);
    // Parents are created first, so a test can write a deep path in one call.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

void TempTree::Mkdir(const std::string& relative) const { fs::create_directories(Path(relative)); }

bool TempTree::Exists(const std::string& relative) const {
    std::error_code ec;
    // symlink_status makes a dangling link count as existing.
    return fs::exists(fs::symlink_status(Path(relative), ec));
}

std::string TempTree::Read(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> TempTree::List(const std::string& relative) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(Path(relative), ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        names.push_back(it->path().filename().string());
    // Sorted bytewise, so the result does not depend on the file system's order.
    std::sort(names.begin(), names.end());
    return names;
}

int RecordingNotify::Note(const std::string& kind, const std::string& argument) {
    heard.push_back(kind + ":" + argument);
    threads.push_back(std::this_thread::get_id());
    // Always answers 1 to the album.
    return 1;
}

int RecordingNotify::OnSelectCard(const ALBUMCARDITEM* record) {
    lastCard = record;
    // A null record is logged as "(none)".
    return Note("SelectCard", record ? record->Joined() : "(none)");
}

int RecordingNotify::OnSelectFrame(const ALBUMFRAMEITEM* record) {
    lastFrame = record;
    return Note("SelectFrame", record ? record->Joined() : "(none)");
}

std::vector<std::string> RecordingNotify::Of(const std::string& kind) const {
    std::vector<std::string> out;
    for (const std::string& h : heard)
        if (h.compare(0, kind.size() + 1, kind + ":") == 0) out.push_back(h.substr(kind.size() + 1));
    return out;
}

AlbumHarness::AlbumHarness(bool withTrash)
    : trash(withTrash ? tree.Path("trash") : std::string()), album(tree.Path("album")) {
    if (withTrash) tree.Mkdir("trash");
    // Without trash the core gets a null pointer, and trash holds an empty path.
    core = std::make_unique<AlbumCore>(view, strings, reader, withTrash ? &trash : nullptr);
    core->SetNotify(&notify);
    // The toolbar is set up so the core's EnableButton calls find their buttons.
    view.SetToolbar();
}

// The core is reset in the body, before any member it was given references to is destroyed.
AlbumHarness::~AlbumHarness() { core.reset(); }

bool AlbumHarness::Open(DisplayType type, const std::string& preselectCategory, const std::string& preselectFile) {
    core->SetDisplayType(type);
    core->SetCategoryIniFile(album + "/album.ini");
    core->SetPreSelectInfo(preselectCategory, preselectFile);
    // Stops at the first failing step, and then no pumping is done.
    if (!core->PrepareRoot() || !core->FillAlbum()) return false;
    WaitListed();
    return true;
}

void AlbumHarness::WaitListed() {
    // Pumps for the default ten seconds; a listing that never completes throws instead of hanging
    // the test.
    if (!view.PumpUntil([&] { return core->ListingComplete(); })) throw std::runtime_error("listing did not end");
}

void AlbumHarness::OpenCategory(const std::string& relative) {
    if (!core->OpenCategory(tree.Path(relative))) throw std::runtime_error("no category " + relative);
    WaitListed();
}

int AlbumHarness::Row(const std::string& label) const {
    std::vector<std::string> labels = view.Labels();
    // The search starts after row 0, so the web entry is never matched; -1 when no row has the
    // label.
    auto it = std::find(labels.begin() + (labels.empty() ? 0 : 1), labels.end(), label);
    return it == labels.end() ? -1 : static_cast<int>(it - labels.begin());
}

void AlbumHarness::SelectItems(const std::vector<std::string>& labels) {
    // Tells the core the item list has focus before the selection is changed.
    core->sink().ItemListFocused();
    // Selections are cleared directly on the view, not through the core.
    for (size_t i = 0; i < view.selected.size(); ++i) view.selected[i] = false;
    for (const std::string& label : labels) {
        int row = Row(label);
        if (row < 0) throw std::runtime_error("no item " + label);
        view.SetItemSelected(row, true);
    }
}

void AlbumHarness::FocusCategories() { core->sink().CategoryListFocused(); }

std::vector<std::string> AlbumHarness::Messages() const {
    std::vector<std::string> texts;
    for (const auto& m : view.messages) texts.push_back(m.text);
    return texts;
}

}  // namespace album::testing
