// The album panel on the headless screen over a fixture root made by the test: the lists
// filled by the lister, the preselection chosen on the UI thread, selections with the mouse
// and keys, the toolbar by name, a refresh, the views drawn (compared with committed
// captures; QV_UPDATE_GOLDEN=1 rewrites them) and the panel destroyed while it lists.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <time.h>
#include <utime.h>

#include "album/data/FolderTrash.h"
#include "album/logic/AlbumNotifyInterface.h"
#include "album/window/AlbumContent.h"
#include "kernel/model/TjmReader.h"
#include "kernel/model/TjmWriter.h"
#include "platform/image/ImageLibrary.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/Png.h"
#include "platform/win/headless/HeadlessPresenter.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace album;
using namespace platform::win;
namespace fs = std::filesystem;

namespace {

// Builds a path under the source tree from QV_SOURCE_DIR, or from "../.." when that variable is
// unset. For example, Source("data/models/astronaut.tjm") with no variable gives
// "../../data/models/astronaut.tjm", which is resolved against the working directory.
std::string Source(const std::string& relative) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root ? root : "../..") + "/" + relative;
}

// One callback as heard: its kind, its path argument ("" when it has none) and whether it ran on
// the thread that built the Recorder.
struct Heard {
    std::string what, text;
    bool onUiThread = false;
};

// Records every notification in arrival order and answers each with 1. Tests compare either the
// whole sequence (Names) or the newest entry of one kind (Last).
class Recorder : public CAlbumNotifyInterface {
public:
    std::vector<Heard> heard;
    // Set when the Recorder is constructed. As a fixture member it is built on the test's thread,
    // the one that pumps messages, so onUiThread tells a call from that thread apart from a call
    // made on the lister's thread.
    std::thread::id ui = std::this_thread::get_id();
    void Add(const char* what, const char* text = "") {
        // A null text is stored as "", so std::string is never built from a null pointer.
        heard.push_back({what, text ? text : "", std::this_thread::get_id() == ui});
    }
    // The comma operator records first and then yields 1 as the callback's result; the same form
    // is used in each override below.
    int OnSelectItem(const char* path) override { return Add("SelectItem", path), 1; }
    int OnSelectCategory(const char* path) override { return Add("SelectCategory", path), 1; }
    int OnLaunchExpressionEditor() override { return Add("LaunchExpressionEditor"), 1; }
    int OnLaunchDovazozEditor() override { return Add("LaunchDovazozEditor"), 1; }
    int OnGoToInternet() override { return Add("GoToInternet"), 1; }
    int OnClickToolbar() override { return Add("ClickToolbar"), 1; }
    // The kinds only, in order, so a test can expect an exact sequence of callbacks.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const Heard& h : heard) out.push_back(h.what);
        return out;
    }
    // Searches from the newest end and returns a pointer into heard, or nullptr when that kind was
    // never heard. A later push_back or clear can leave the pointer dangling, so it is read at
    // once.
    const Heard* Last(const std::string& what) const {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (it->what == what) return &*it;
        return nullptr;
    }
};

// Each test gets a fresh private temp folder holding the data root, a copy of the skins, a model
// root with the categories "Faces" (two models, with fixed times) and "empty", and a trash folder.
// It also gets a 660x440 host window on a 720x480 headless screen.
class AlbumWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before any window is created here. TearDown removes it last, after the album
        // and host windows are gone.
        SetPresenter(std::make_unique<HeadlessPresenter>(720, 480));
        ASSERT_TRUE(dir_.Create("album-window-"));
        // Points the program's folders at the temp folder. The message box test relies on this
        // when it expects the install folder's qvzoui.ini at dir_/share/talkinghead.
        platform::io::SetDataRoot(dir_.path());
        // Every message box is answered 1 without being shown and logged as "caption|text". Tests
        // check that boxes_ is empty to prove none appeared.
        SetMessageBoxResponder([this](const MessageBoxRecord& r) {
            boxes_.push_back(r.caption + "|" + r.text);
            return 1;
        });
        skins_ = dir_.file("skins");
        fs::create_directories(skins_);
        // Copies each entry of the skin folder into skins_ under the same file name. The album
        // then loads its skin, toolbar and bitmaps from there.
        for (const auto& e : fs::directory_iterator(QV_ALBUM_SKINS)) fs::copy_file(e.path(), skins_ + "/" + e.path().filename().string());
        // The album root lies one level below dir_/albums. The message box test relies on that
        // when it puts a qvzoui.ini "above the root".
        root_ = dir_.file("albums/models");
        fs::create_directories(root_ + "/Faces");
        fs::create_directories(root_ + "/empty");
        fs::copy_file(Source("data/models/astronaut.tjm"), root_ + "/Faces/astronaut.tjm");
        fs::copy_file(Source("data/models/synthetic.tjm"), root_ + "/Faces/synthetic.tjm");
        // Dates the drawn lists show: fixed, in UTC.
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        for (const char* name : {"astronaut.tjm", "synthetic.tjm"}) {
            // utime sets both the access and the modification time. The modification time is the
            // one a date column would show.
            const utimbuf when{1709210096, 1709210096};  // 2024-02-29 12:34:56
            ::utime((root_ + "/Faces/" + name).c_str(), &when);
        }
        fs::create_directories(dir_.file("trash"));
        // Handed to each CAlbumContent the fixture builds; it lives until the fixture is
        // destroyed, after album_.
        trash_ = std::make_unique<FolderTrash>(dir_.file("trash"));
        wintest::EnsureClass("AlbumTestHost", DefWindowProc);
        // A visible popup at the screen origin that fits inside the 720x480 presenter. The album's
        // windows are created as its children, so composing it captures the whole album.
        host_ = CreateWindowEx(0, "AlbumTestHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 660, 440, nullptr, nullptr, nullptr,
                               nullptr);
        ASSERT_NE(host_, nullptr);
    }
    void TearDown() override {
        // The album goes first, while its parent still exists; resetting it also joins its lister
        // (see the last test). The host follows, and Pump then handles the messages the
        // destruction queued. This order also copes with a test that already destroyed the host,
        // since IsWindow guards the DestroyWindow.
        album_.reset();
        if (IsWindow(host_)) DestroyWindow(host_);
        wintest::Pump();
        SetMessageBoxResponder(nullptr);
        platform::io::SetDataRoot({});
        SetPresenter(nullptr);
    }

    // The album shown as its control shows it; true once its first listing is in.
    bool Show(int type, const std::string& skin, const std::string& toolbar, const std::string& preCategory = {},
              const std::string& preFile = {}) {
        // Assigning a new album destroys any earlier one, so a test may call Show twice, as the
        // message box test does.
        album_ = std::make_unique<CAlbumContent>(nullptr, trash_.get(), &resources_);
        if (!album_->Create(host_, 0, 0, WS_CHILD, skins_.c_str(), skin.c_str(), skins_.c_str(), ".bmp",
                            panel::kNoWindowRegion))
            return false;
        album_->ShowContent(SW_SHOW);
        album_->SetMessageBoxContent(skins_, "message.cnt", skins_, ".bmp");
        album_->SetToolbarContent(skins_, toolbar, ".bmp");
        album_->SetCategoryBkImage(skins_ + "/catbg_bg.bmp");
        album_->SetThumbnailBkImage(skins_ + "/thumbbg_bg.bmp");
        album_->SetCategoryIniFile(root_ + "/album.ini");
        // The tests pass 0 for the model categories, 1 for the script album and 3 for the frames.
        album_->SetDisplayType(type);
        // Only when a category is given; preFile may be empty, in which case only the category is
        // preselected.
        if (!preCategory.empty()) album_->SetPreSelectInfo(preCategory, preFile);
        album_->SetupSkins();
        // Set before FillAlbum, so the SelectItem the preselection causes is recorded.
        album_->SetNotify(&heard_);
        // FillAlbum starts the listing without waiting for it. Show therefore returns true only
        // after WaitListed sees the listing complete, and false if root preparation, filling or
        // the wait fails.
        if (!album_->PrepareRoot() || !album_->FillAlbum()) return false;
        return WaitListed();
    }
    // Pumps the UI thread's messages every 2 ms for up to 20 s until the core reports the listing
    // complete. It then pumps once more, so work queued up to completion (rows, the preselection)
    // has run before the test looks.
    bool WaitListed() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            wintest::Pump();
            if (album_->core().ListingComplete()) {
                wintest::Pump();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Win32 reads LVIR_ICON from r.left as the part of the item to measure. The centre of that
    // icon rectangle is returned in screen coordinates, as input::Click expects. For example, an
    // icon at 10,4 to 86,80 in the list gives 48,42 before conversion.
    POINT ItemCentre(HWND list, int item) {
        RECT r{LVIR_ICON, 0, 0, 0};
        SendMessage(list, LVM_GETITEMRECT, WPARAM(item), reinterpret_cast<LPARAM>(&r));
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(list, &p);
        return p;
    }
    // The labels of all items in list order, each cut to at most 127 characters by the 128-byte
    // buffer.
    std::vector<std::string> Texts(HWND list) {
        std::vector<std::string> out;
        const int n = int(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char buf[128] = {};
            LVITEM it;
            it.pszText = buf;
            it.cchTextMax = sizeof buf;
            SendMessage(list, LVM_GETITEMTEXT, WPARAM(i), reinterpret_cast<LPARAM>(&it));
            out.push_back(buf);
        }
        return out;
    }
    // UpdateWindow paints anything pending before the host and its children are composed. When
    // QV_UPDATE_GOLDEN is set to any value, even "0", the capture overwrites the committed PNG and
    // the check passes. Otherwise the sizes must match and then every pixel is compared.
    void ExpectMatchesGolden(const std::string& name) {
        UpdateWindow(host_);
        auto got = ComposeWindow(host_);
        ASSERT_TRUE(got);
        const std::string path = std::string(QV_ALBUM_GOLDEN) + "/" + name;
        if (std::getenv("QV_UPDATE_GOLDEN")) {
            ASSERT_TRUE(WritePng(path, *got, true));
            return;
        }
        std::string err;
        auto want = ReadPng(path, &err);
        ASSERT_TRUE(want) << path << ": " << err;
        ASSERT_EQ(want->width(), got->width());
        ASSERT_EQ(want->height(), got->height());
        int differ = 0;
        for (int y = 0; y < got->height(); ++y)
            for (int x = 0; x < got->width(); ++x)
                if ((want->at(x, y) | 0xFF000000u) != (got->at(x, y) | 0xFF000000u) && differ++ < 3)
                    ADD_FAILURE() << name << " differs at " << x << "," << y;
        // The full count of differing pixels, so one failure says how much of the view changed.
        EXPECT_EQ(differ, 0) << name;
    }

    platform::io::PrivateTempDir dir_;
    std::string skins_, root_;
    std::unique_ptr<FolderTrash> trash_;
    CResourceDll resources_{""};  // no bundle: the album's own texts, menu and pictures
    Recorder heard_;
    std::vector<std::string> boxes_;
    HWND host_ = nullptr;
    std::unique_ptr<CAlbumContent> album_;
};

// The message boxes' texts (the overwrite question's caption among them) come from the
// qvzoui.ini above the root, and from the install folder's when the root is one of the
// user's own folders with none above it.
TEST_F(AlbumWindow, MessageBoxTextsComeFromAboveTheRootOrTheInstall) {
    // Both candidate files live under the temp data root. "albums" is the parent of root_.
    const std::string install = dir_.file("share/talkinghead"), above = dir_.file("albums");
    fs::create_directories(install);
    std::ofstream(install + "/qvzoui.ini") << "[MessageBox]\ncTBody=Installed\n";
    ASSERT_TRUE(Show(0, "album-3.cnt", "toolbar3.cnt"));
    // The first Show runs while only the install folder has a qvzoui.ini, so that file is chosen.
    EXPECT_EQ(std::string(album_->m_messageProfile), install + "/qvzoui.ini");
    // Written only after the first check. The second Show then finds a file above the root and
    // must prefer it over the install folder's.
    std::ofstream(above + "/qvzoui.ini") << "[MessageBox]\ncTBody=Beside\n";
    ASSERT_TRUE(Show(0, "album-3.cnt", "toolbar3.cnt"));
    EXPECT_EQ(std::string(album_->m_messageProfile), above + "/qvzoui.ini");
}

TEST_F(AlbumWindow, FillsTheListsAndSelectsThePreselectionOnTheUiThread) {
    // The category is given as "FACES" although the folder is "Faces".
    ASSERT_TRUE(Show(0, "album-3.cnt", "toolbar3.cnt", root_ + "/FACES", "synthetic.tjm"));
    // In plain byte order "Faces" would come before "empty", so the categories are ordered without
    // regard to case.
    EXPECT_EQ(Texts(album_->categoryList()), (std::vector<std::string>{"empty", "Faces"}));
    // Row 0 is the album's web entry, labelled with the album's own text because the fixture has
    // no bundle. The models follow, named without their extension.
    EXPECT_EQ(Texts(album_->itemList()), (std::vector<std::string>{"Add from Web", "astronaut", "synthetic"}));
    EXPECT_EQ(album_->CurrentCategory(), 1);  // found without regard to case
    // Row 2 is synthetic, the preselected file.
    EXPECT_EQ(album_->SelectedItems(), std::vector<int>{2});
    const Heard* selected = heard_.Last("SelectItem");
    ASSERT_NE(selected, nullptr);
    // The notification carries the file's full path under the folder as it is spelled on disk, not
    // the "FACES" the test passed.
    EXPECT_EQ(selected->text, root_ + "/Faces/synthetic.tjm");
    EXPECT_TRUE(selected->onUiThread);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(AlbumWindow, CtrlANeverSelectsTheWebEntryAndTwoItemsSelectNothing) {
    // Only the category is preselected, so no item starts selected.
    ASSERT_TRUE(Show(0, "album-3.cnt", "toolbar3.cnt", root_ + "/Faces"));
    HWND items = album_->itemList();
    // Focus first, so the Ctrl+A key events reach the item list.
    SetFocus(items);
    input::KeyDown(VK_CONTROL);
    input::KeyPress('A');
    input::KeyUp(VK_CONTROL);
    wintest::Pump();
    // Both models are selected, but not row 0, the web entry.
    EXPECT_EQ(album_->SelectedItems(), (std::vector<int>{1, 2}));
    // A click on one item, then a Control click on the other.
    const POINT a = ItemCentre(items, 1), b = ItemCentre(items, 2);
    input::Click(input::Button::Left, a.x, a.y);
    wintest::Pump();
    // A plain click replaces the Ctrl+A selection with the one clicked model.
    EXPECT_EQ(album_->SelectedItems(), std::vector<int>{1});
    EXPECT_EQ(heard_.Last("SelectItem")->text, root_ + "/Faces/astronaut.tjm");
    EXPECT_FALSE(album_->IsMultiSelected());
    input::KeyDown(VK_CONTROL);
    input::Click(input::Button::Left, b.x, b.y);
    input::KeyUp(VK_CONTROL);
    wintest::Pump();
    EXPECT_EQ(album_->SelectedItems(), (std::vector<int>{1, 2}));
    // With two models selected, the newest SelectItem carries an empty path, and IsMultiSelected
    // reports the multiple selection.
    EXPECT_EQ(heard_.Last("SelectItem")->text, "");
    EXPECT_TRUE(album_->IsMultiSelected());
    // The web entry does not stay selected.
    const POINT web = ItemCentre(items, 0);
    input::Click(input::Button::Left, web.x, web.y);
    wintest::Pump();
    // The click on the web entry leaves no item selected, not the entry and not the earlier two.
    EXPECT_TRUE(album_->SelectedItems().empty());
}

TEST_F(AlbumWindow, ToolbarButtonsByNameAndFitOfAScriptAlbum) {
    fs::create_directories(root_ + "/Talks");
    fs::copy_file(Source("data/samples/greeting.tps"), root_ + "/Talks/greeting.tps");
    // Display type 1 with a .tps script, preselected so the toolbar shows its script state.
    ASSERT_TRUE(Show(1, "album-3.cnt", "toolbar3.cnt", root_ + "/Talks", "greeting.tps"));
    // An unknown name is reported as false rather than ignored.
    EXPECT_FALSE(album_->EnableToolbarButton("nope", false));
    EXPECT_TRUE(album_->EnableToolbarButton("FIT", true));  // names without regard to case
    EXPECT_TRUE(album_->toolbar()->IsButtonEnabled("fit"));
    EXPECT_FALSE(album_->toolbar()->IsButtonEnabled("Cut"));  // the first states
    EXPECT_TRUE(album_->toolbar()->IsButtonEnabled("View"));
    // GetChildByName gives the index; GetChild gives the button's record. The record is kept and
    // read again after the enabling calls below.
    const panel::CNTCHILD* fit = album_->toolbar()->GetChild(album_->toolbar()->GetChildByName("Fit"));
    ASSERT_NE(fit, nullptr);
    // Its second face, enabled and disabled: a cell of the face strip, never the transparent
    // colour the strip has around its cells.
    const Surface* strip = BitmapSurface(album_->toolbar()->m_face);
    ASSERT_NE(strip, nullptr);
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        ASSERT_TRUE(album_->EnableToolbarButton("Fit", enabled));
        const panel::ImageLook look = album_->toolbar()->ChooseImageLook(album_->toolbar()->GetChildByName("Fit"));
        ASSERT_EQ(look.kind, panel::ImageLook::Cell);
        // The centre of the chosen cell: the cells are stacked vertically, one image height apart.
        // For example, faceX 0, faceY 0, a 20x20 image and cell 1 give x = 10 and y = 0 + 20 + 10
        // = 30.
        const int x = fit->faceX + fit->image.cx / 2, y = fit->faceY + look.cell * fit->image.cy + fit->image.cy / 2;
        // Keeps the read inside the strip. A cell index past the strip's height fails here, not at
        // at().
        ASSERT_LT(y, strip->height());
        // The low 24 bits drop alpha before the comparison with the transparent colour.
        EXPECT_NE(strip->at(x, y) & 0xFFFFFF, 0xFF00FFu);
    }
    // The centre of the button's own response window, taken in that window's client coordinates
    // and then moved to the screen.
    POINT p{fit->resp.cx / 2, fit->resp.cy / 2};
    ClientToScreen(fit->hResp, &p);
    // Cleared so the SelectItem from the preselection does not count.
    heard_.heard.clear();
    // Moving the mouse before clicking mirrors a real click on the button.
    input::MouseMove(p.x, p.y);
    input::Click(input::Button::Left, p.x, p.y);
    wintest::Pump();
    // The click produces exactly these two callbacks, in this order.
    EXPECT_EQ(heard_.Names(), (std::vector<std::string>{"ClickToolbar", "LaunchExpressionEditor"}));
}

// The script album's enabled "Fit" shows its second face in the same colour as the other
// enabled buttons' faces ("View" on the background), not in a pressed-looking colour.
TEST_F(AlbumWindow, TheFitOfAScriptAlbumLooksLikeTheOtherEnabledButtons) {
    fs::create_directories(root_ + "/Talks");
    fs::copy_file(Source("data/samples/greeting.tps"), root_ + "/Talks/greeting.tps");
    ASSERT_TRUE(Show(1, "album-3.cnt", "toolbar3.cnt", root_ + "/Talks", "greeting.tps"));
    auto* bar = album_->toolbar();
    ASSERT_TRUE(album_->EnableToolbarButton("Fit", true));
    const int fitIndex = bar->GetChildByName("Fit"), viewIndex = bar->GetChildByName("View");
    const panel::CNTCHILD* fit = bar->GetChild(fitIndex);
    const panel::CNTCHILD* view = bar->GetChild(viewIndex);
    ASSERT_NE(fit, nullptr);
    ASSERT_NE(view, nullptr);
    const panel::ImageLook look = bar->ChooseImageLook(fitIndex);
    ASSERT_EQ(look.kind, panel::ImageLook::Cell);
    // Enabled buttons such as View are drawn from the toolbar's background bitmap. Fit's chosen
    // cell comes from the face strip, so the test compares the two bitmaps.
    const Surface* strip = BitmapSurface(bar->m_face);
    const Surface* back = BitmapSurface(bar->m_background);
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(back, nullptr);
    // A point 5 pixels in from the top left of Fit's chosen cell, with alpha dropped.
    const uint32_t fitFace = strip->at(fit->faceX + 5, fit->faceY + look.cell * fit->image.cy + 5) & 0xFFFFFF;
    // The same offset inside View's image rectangle on the background.
    const uint32_t viewFace = back->at(view->image.x + 5, view->image.y + 5) & 0xFFFFFF;
    EXPECT_EQ(fitFace, viewFace);
}

TEST_F(AlbumWindow, ARefreshListsANewFile) {
    ASSERT_TRUE(Show(0, "album-3.cnt", "toolbar3.cnt", root_ + "/Faces"));
    // Three rows: the web entry and the two models.
    EXPECT_EQ(album_->ItemCount(), 3);
    // Added after the first listing has completed, so only the refresh can show it.
    fs::copy_file(Source("data/models/astronaut.tjm"), root_ + "/Faces/zz-new.tjm");
    // Refresh starts a new listing, which WaitListed then waits out.
    ASSERT_TRUE(album_->Refresh());
    ASSERT_TRUE(WaitListed());
    // The new file sorts last and appears without its extension.
    EXPECT_EQ(Texts(album_->itemList()), (std::vector<std::string>{"Add from Web", "astronaut", "synthetic", "zz-new"}));
}

TEST_F(AlbumWindow, BothViewsAsDrawn) {
    ASSERT_TRUE(Show(0, "album-3.cnt", "toolbar3.cnt", root_ + "/Faces", "synthetic.tjm"));
    // The point lies on the 720x480 screen but outside the 660x440 host. No item or button is
    // under the mouse when the golden capture is taken.
    input::MouseMove(700, 470);  // nothing hot
    wintest::Pump();
    ExpectMatchesGolden("icon-view.png");
    // Switches the item list from the icon view to the report view through the core's sink. Pump
    // lets the list redraw before the second capture.
    album_->core().sink().ToggleView();
    wintest::Pump();
    ExpectMatchesGolden("report-view.png");
}

// A photo's pure-black areas show black in its thumbnail, in both views, not the list behind.
TEST_F(AlbumWindow, AThumbnailOfAPhotoShowsItsBlack) {
    // A real model is read first and only its face is replaced, so the written file stays a valid
    // model.
    tjm::TjmModel model;
    std::string error;
    ASSERT_EQ(tjm::ReadTjmFile(Source("data/models/astronaut.tjm"), model, &error), 0) << error;
    // The face: black on the left, grey on the right.
    const int side = 96;
    model.face.info.width = side;
    model.face.info.height = side;
    model.face.info.bitCount = 24;
    // BmpBlockBytes sizes the pixel block for 96x96 at 24 bits. Zero-filled, every pixel starts
    // black.
    model.face.pixels.assign(size_t(tjm::BmpBlockBytes(model.face.info)), 0);
    // Bytes per row, padding included: 96 * 3 = 288, which already lies on a 4-byte boundary.
    const size_t row = model.face.pixels.size() / side;
    for (size_t y = 0; y < size_t(side); ++y)
        for (size_t x = side / 2; x < size_t(side); ++x)
            for (size_t k = 0; k < 3; ++k) model.face.pixels[y * row + x * 3 + k] = 128;
    fs::create_directories(root_ + "/Dark");
    ASSERT_TRUE(tjm::WriteTjmFile(root_ + "/Dark/dark.tjm", model, &error)) << error;
    ASSERT_TRUE(Show(0, "album-3.cnt", "toolbar3.cnt", root_ + "/Dark"));
    input::MouseMove(700, 470);  // nothing hot
    wintest::Pump();
    for (const bool report : {false, true}) {
        SCOPED_TRACE(report ? "report view" : "icon view");
        if (report) {
            album_->core().sink().ToggleView();
            wintest::Pump();
        }
        UpdateWindow(host_);
        auto screen = ComposeWindow(host_);
        ASSERT_TRUE(screen);
        // The cached thumbnail for the view being checked: the small one in the report view, the
        // large one in the icon view.
        auto picture = report ? album_->thumbnails().GetSmall(root_ + "/Dark/", "dark.tjm", false)
                              : album_->thumbnails().GetLarge(root_ + "/Dark/", "dark.tjm", false);
        ASSERT_TRUE(picture);
        RECT icon{LVIR_ICON, 0, 0, 0};
        // Item 1 is the only model, since row 0 is the web entry.
        SendMessage(album_->itemList(), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&icon));
        // The offset is 8 pixels in the icon view and none in the report view.
        POINT at{icon.left + (report ? 0 : 8), icon.top + (report ? 0 : 8)};
        ClientToScreen(album_->itemList(), &at);
        int black = 0, shown = 0;
        // A 2-pixel border of the thumbnail is skipped.
        for (int y = 2; y + 2 < picture->height; ++y)
            for (int x = 2; x + 2 < picture->width; ++x) {
                // Only the thumbnail's pixels whose value is 0 are checked.
                if (picture->Pixel(x, y) != 0) continue;
                ++black;
                shown += (screen->at(at.x + x, at.y + y) & 0xFFFFFF) == 0;
            }
        // About half of the face is black, so more than a quarter of the thumbnail must be black.
        // Otherwise the check below would hold trivially.
        EXPECT_GT(black, picture->width * picture->height / 4);
        // Each black thumbnail pixel must show as black on screen, with alpha ignored.
        EXPECT_EQ(shown, black);
    }
}

// A frame's thumbnail is a JPEG of the frame, black outside its shape: its black, which the
// JPEG brings back as near-black, is left out whole, so that no dark speck stays there.
TEST_F(AlbumWindow, AFramesThumbnailLeavesItsNearBlackOut) {
    fs::create_directories(root_ + "/Frames");
    // 64 x 70: black around an arch-like middle of blue.
    const int w = 64, h = 70;
    std::vector<uint8_t> rgb(size_t(w * h * 3), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x - 32) * (x - 32) + (y - 40) * (y - 40) < 24 * 24) {
                uint8_t* p = rgb.data() + size_t(y * w + x) * 3;
                p[0] = 0x24, p[1] = 0x46, p[2] = 0x6E;
            }
    // (near-black as a JPEG brings it back: values of a few steps, here and there)
    for (int y = 0; y < h; y += 3)
        for (int x = 0; x < 10; x += 2) rgb[size_t(y * w + x) * 3 + size_t(x % 3)] = uint8_t(3 + (x + y) % 9);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(platform::image::EncodePicture(rgb.data(), w, h, "RGB", platform::image::PictureFormat::Jpeg, jpeg,
                                               nullptr, 92));
    std::ofstream(root_ + "/Frames/f2_s.jpg", std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()),
                                                                       std::streamsize(jpeg.size()));
    // The frame's description file names the thumbnail JPEG written above. The lines end in CRLF.
    std::ofstream(root_ + "/Frames/f2.ini") << "[FrameInfo]\r\nName=Blue arch\r\nThumbnail=f2_s.jpg\r\nContent=f2.cnt\r\n";
    // Display type 3 with the one-item skin and toolbar; the category holds only this frame.
    ASSERT_TRUE(Show(3, "album-1.cnt", "toolbar1.cnt", root_ + "/Frames"));
    input::MouseMove(700, 470);  // nothing hot
    wintest::Pump();
    UpdateWindow(host_);
    auto screen = ComposeWindow(host_);
    ASSERT_TRUE(screen);
    RECT icon{LVIR_ICON, 0, 0, 0};
    SendMessage(album_->itemList(), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&icon));
    POINT at{icon.left + 8, icon.top + 8};
    ClientToScreen(album_->itemList(), &at);
    // The thumbnail's top corners (inside the item's frame picture): what lies behind shows,
    // with no pixel near black.
    const uint32_t behind = screen->at(at.x + 2, at.y + 2) & 0xFFFFFF;
    int dark = 0;
    for (int y = 2; y < 14; ++y)
        for (const int x : {2, 4, 6, 8, 64, 66, 68, 70}) {
            const uint32_t p = screen->at(at.x + x, at.y + y) & 0xFFFFFF;
            // A pixel counts as dark when each of its three channels is below 48.
            dark += ((p >> 16) & 0xFF) < 48 && ((p >> 8) & 0xFF) < 48 && (p & 0xFF) < 48;
        }
    EXPECT_EQ(dark, 0) << "dark specks in the corners of the frame's thumbnail";
    // The channel sum must exceed 3 * 48 = 144, so the background is light. Without this, dark
    // corners would pass because the black was simply drawn.
    EXPECT_GT(((behind >> 16) & 0xFF) + ((behind >> 8) & 0xFF) + (behind & 0xFF), 3u * 48) << std::hex << behind;
}

TEST_F(AlbumWindow, DestroyedWhileItListsAFullCategory) {
    fs::create_directories(root_ + "/Many");
    // Small files that are no models: listed all the same, with the fallbacks.
    for (int i = 0; i < 600; ++i) std::ofstream(root_ + "/Many/m" + std::to_string(i) + ".tjm") << "JM no model";
    // Built by hand rather than by Show, because Show would wait for the listing to finish.
    album_ = std::make_unique<CAlbumContent>(nullptr, trash_.get(), &resources_);
    ASSERT_TRUE(album_->Create(host_, 0, 0, WS_CHILD, skins_.c_str(), "album-3.cnt", skins_.c_str(), ".bmp",
                               panel::kNoWindowRegion));
    album_->SetToolbarContent(skins_, "toolbar3.cnt", ".bmp");
    album_->SetCategoryIniFile(root_ + "/album.ini");
    // The preselection names the last file created, so reaching it would take the whole listing.
    album_->SetPreSelectInfo(root_ + "/Many", "m599.tjm");
    album_->SetNotify(&heard_);
    ASSERT_TRUE(album_->PrepareRoot());
    ASSERT_TRUE(album_->FillAlbum());
    // The listing must still be running when the windows are torn down; otherwise the test proves
    // nothing.
    EXPECT_FALSE(album_->core().ListingComplete());
    // The host and the album's child windows are destroyed while the lister is still running.
    DestroyWindow(host_);
    album_.reset();  // joins the lister
    wintest::Pump();
    // After the lister is joined and the queue pumped, no SelectItem was ever delivered.
    EXPECT_EQ(heard_.Last("SelectItem"), nullptr);  // the preselection was never reached
}

}  // namespace
