#pragma once
// A temporary album tree made by each test, and an album over it with the headless view,
// the compiled-in texts, a folder trash and a notify interface that records what it hears.
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "album/data/FolderTrash.h"
#include "album/logic/AlbumCore.h"
#include "album/logic/AlbumItemReader.h"
#include "album/logic/AlbumNotifyInterface.h"
#include "album/logic/AlbumStrings.h"
#include "album/logic/HeadlessAlbumView.h"

namespace album::testing {

// A private folder removed with everything in it at the end.
class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
    void Write(const std::string& relative, const std::string& content = "x") const;
    void Mkdir(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    std::string Read(const std::string& relative) const;
    // Names in a folder, sorted.
    std::vector<std::string> List(const std::string& relative) const;

private:
    std::string root_;
};

// Records every notification as "Name:argument" and the thread it came on.
class RecordingNotify : public CAlbumNotifyInterface {
public:
    std::vector<std::string> heard;
    std::vector<std::thread::id> threads;
    const ALBUMCARDITEM* lastCard = nullptr;
    const ALBUMFRAMEITEM* lastFrame = nullptr;
    // Runs after a selection was heard, as a host reacting to the event would.
    std::function<void(const std::string&)> afterSelectItem;

    int OnSelectItem(const char* path) override {
        Note("SelectItem", path);
        if (afterSelectItem) afterSelectItem(path);
        return 1;
    }
    int OnSelectCard(const ALBUMCARDITEM* record) override;
    int OnSelectFrame(const ALBUMFRAMEITEM* record) override;
    int OnSelectCategory(const char* path) override { return Note("SelectCategory", path); }
    int OnLaunchExpressionEditor() override { return Note("ExpressionEditor", ""); }
    int OnLaunchDovazozEditor() override { return Note("DovazozEditor", ""); }
    int OnLaunchPageSmith() override { return Note("PageSmith", ""); }
    int OnSendMail() override { return Note("SendMail", ""); }
    int OnGoToInternet() override { return Note("GoToInternet", ""); }
    int OnDoubleClickItem(const char* path) override { return Note("DoubleClickItem", path); }
    // The notices of one kind, in order.
    std::vector<std::string> Of(const std::string& kind) const;

private:
    int Note(const std::string& kind, const std::string& argument);
};

// An album over a TempTree: root "<tree>/album", trash "<tree>/trash".
class AlbumHarness {
public:
    explicit AlbumHarness(bool withTrash = true);
    ~AlbumHarness();

    // Prepares and fills the album of that kind and waits for the listing.
    bool Open(DisplayType type, const std::string& preselectCategory = {}, const std::string& preselectFile = {});
    void WaitListed();
    // Opens category folder `relative` (under the tree) and waits for its listing.
    void OpenCategory(const std::string& relative);
    // The row whose label is `label`; -1 when none.
    int Row(const std::string& label) const;
    // Focuses the item list and selects these rows.
    void SelectItems(const std::vector<std::string>& labels);
    void FocusCategories();
    // The texts of the boxes shown so far.
    std::vector<std::string> Messages() const;

    TempTree tree;
    HeadlessAlbumView view;
    DefaultAlbumStrings strings;
    AlbumItemReader reader{strings};
    FolderTrash trash;
    RecordingNotify notify;
    std::unique_ptr<AlbumCore> core;
    std::string album;  // the root folder
};

}  // namespace album::testing
