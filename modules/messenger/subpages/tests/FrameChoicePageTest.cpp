// The messenger's three choice pages (the module kit's choice page with the messenger's
// parameters) against the stand-in album: the album host under id 5998 with the page's
// album files, choices and closings reported as their kind, "ok" of the choose-frame page
// enabled only by one selected frame, and the album's editor and web requests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "modules/common/CChoicePage.h"
#include "modules/common/ModuleStrings.h"
#include "panel/content/ContentFile.h"
#include "panel/tests/PanelFixture.h"
#include "platform/io/FileIO.h"
#include "platform/dispatch/ClassRegistry.h"
#include "platform/dispatch/Variant.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Dialog.h"
#include "platform/win/User.h"
#include "platform/win/tests/WinTestSupport.h"

namespace messenger::subpages {
namespace {

namespace win = platform::win;
namespace fs = std::filesystem;
using modules::ChoiceKind;
using platform::dispatch::Variant;

// The messenger page as the choice pages see it.
class Page final : public modules::ChoicePageOwner {
public:
    int Selected(ChoiceKind kind, char* item) override { return Add(std::string(Name(kind)) + " " + item); }
    void Cancelled(ChoiceKind kind) override { Add(std::string("cancel ") + Name(kind)); }
    void LaunchQV(int target, int type, char* path, char* category) override {
        Add("launch " + std::to_string(target) + " " + std::to_string(type) + " " + (path ? path : "-") + " " +
            (category ? category : "-"));
    }
    void SetScriptPreview(int on) override { Add("preview " + std::to_string(on)); }
    int CheckPreview() override { return 0; }
    int RunCreateDialog(ChoiceKind) override { return 0; }
    int Add(const std::string& s) {
        log += (log.empty() ? "" : "; ") + s;
        return accept;
    }
    static const char* Name(ChoiceKind kind) {
        return kind == ChoiceKind::Frame ? "frame" : kind == ChoiceKind::Model ? "tjm" : kind == ChoiceKind::Script ? "tps" : "card";
    }
    std::string log;
    int accept = 1;
};

class FrameChoicePageTest : public paneltest::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        paneltest::WriteStandardBitmaps(folder);
        std::string error;
        ASSERT_TRUE(platform::dispatch::Succeeded(platform::dispatch::RegisterLibrary(FAKE_ALBUM_PATH, false, &error)))
            << error;
        program_ = fs::path(folder.path()) / "program";
        fs::create_directories(program_ / "content");
        for (const char* name : {"album-1.cnt", "album-2.cnt", "toolbar_l.cnt", "toolbar_LL.cnt", "album-bg-l.bmp",
                                 "album-bg-r.bmp"})
            folder.WriteText("program/content/" + std::string(name), "x");
        std::snprintf(CQVZOProcBase::m_tszModulePath, sizeof CQVZOProcBase::m_tszModulePath, "%s/", program_.c_str());
        win::SetDialogResponder([](win::HWND dialog) { win::EndDialog(dialog, win::IDOK); });
    }
    void TearDown() override {
        win::SetDialogResponder(nullptr);
        choice_.reset();
        wintest::Pump();
        CQVZOProcBase::m_tszModulePath[0] = 0;
        PanelTest::TearDown();
    }
    void Open(ChoiceKind kind) {
        choice_.reset();
        wintest::Pump();
        choice_ = std::make_unique<modules::CChoicePage>(modules::MessengerChoicePage(kind), &page_, &strings_, nullptr);
        std::vector<panel::CNTCHILDREC> records;
        const auto& children = choice_->params().children;
        for (size_t i = 0; i < children.size(); ++i)
            records.push_back(std::string(children[i]) == "Album" ? paneltest::Rec("Album", 2, 30, 60, 40)
                                                                  : paneltest::Rec(children[i], 2 + int(i) * 7, 10, 6, 6));
        folder.WriteCnt("layout.cnt", paneltest::ContentWith(records));
        ASSERT_TRUE(choice_->Create(nullptr, 10, 10, win::WS_POPUP | win::WS_VISIBLE, folder.path().c_str(),
                                           "layout.cnt", folder.path().c_str(), "bmp", 0));
    }
    std::string AlbumLog() {
        Variant result;
        choice_->albumWindow().album().Control()->Invoke(99, platform::dispatch::InvokeKind::Method, {}, &result,
                                                                nullptr);
        return result.stringValue();
    }
    void Fire(short id, const std::string& arg) {
        const Variant a[2] = {Variant::Short(id), Variant::String(arg)};
        choice_->albumWindow().album().Control()->Invoke(98, platform::dispatch::InvokeKind::Method, a, nullptr,
                                                                nullptr);
    }
    void Click(const char* name) { choice_->ChildClick(choice_->GetChildByName(name), name); }

    fs::path program_;
    Page page_;
    modules::ModuleStrings strings_{"[Strings]\n", "/nonexistent"};
    std::unique_ptr<modules::CChoicePage> choice_;
};

TEST_F(FrameChoicePageTest, EachPageReportsItsKindAndGivesTheAlbumItsFiles) {
    const std::string content = (program_ / "content").string();
    auto root = [](const char* kind) {
        return platform::io::UserFolder(platform::io::UserFolderKind::Data) + "/" + kind + "/root.ini";
    };
    struct Case {
        ChoiceKind kind;
        const char* ok;
        const char* cancel;
        std::string albumFiles;  // the layout, the toolbar and the category file given to the album
        int display;
        const char* calls;
    } const cases[] = {
        {ChoiceKind::Frame, "ok", "cancel", "5,album-1.cnt;6,.bmp;8,toolbar_LL.cnt;9,.bmp;7," + content + ";3," + root("frame"),
         3, "frame /albums/sel.tjm; cancel frame; cancel frame"},
        {ChoiceKind::Model, "Ok", "Cancel", "5,album-2.cnt;6,.bmp;8,toolbar_l.cnt;9,.bmp;7," + content + ";3," + root("tjm"),
         0, "tjm /albums/sel.tjm; cancel tjm; cancel tjm"},
        {ChoiceKind::Script, "Ok", "Cancel", "5,album-2.cnt;6,.bmp;8,toolbar_l.cnt;9,.bmp;7," + content + ";3," + root("tps"),
         1, "tps /albums/sel.tjm; cancel tps; cancel tps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls);
        page_.log.clear();
        Open(c.kind);
        ASSERT_EQ(choice_->SetUp("/albums/x", "a.b"), 1);
        // The album host and the control inside it both go by 5998.
        const win::HWND place = choice_->GetChildResponseHWND(choice_->GetChildByName("Album"));
        EXPECT_EQ(choice_->albumWindow().window(), win::GetDlgItem(place, 5998));
        EXPECT_NE(AlbumLog().find(c.albumFiles), std::string::npos) << AlbumLog();
        EXPECT_NE(AlbumLog().find(";2," + std::to_string(c.display) + ";"), std::string::npos) << AlbumLog();
        Click(c.ok);               // taken: the page closes with a click on its cancel
        choice_->OnDialogCancel();  // Esc
        EXPECT_EQ(page_.log, c.calls);
    }
}

// The shipped choose-frame page gives the album a place of the album layout's own size, and
// the album gives its toolbar a place of the toolbar's: a wider place would show a strip of
// nothing beside it, a narrower one cut it off.
TEST(ShippedChooseFramePage, TheAlbumAndItsToolbarFillTheirPlaces) {
    const char* frames = std::getenv("QV_FRAME_DATA");
    ASSERT_NE(frames, nullptr);
    const fs::path content = fs::path(frames).parent_path() / "content";
    const auto layout = [&](const char* name, panel::ContentFile& out) {
        std::vector<uint8_t> bytes;
        return platform::io::ReadFileBytes((content / name).string(), bytes) && panel::ParseContentFile(bytes, out) == 0;
    };
    // A layout's size is that of its background picture (a BMP: width and height at 18).
    const auto size = [&](const panel::ContentFile& file) {
        std::vector<uint8_t> bmp;
        if (!platform::io::ReadFileBytes((content / (file.backgroundName + ".bmp")).string(), bmp) || bmp.size() < 26)
            return std::pair{-1, -1};
        const auto i32 = [&](size_t at) {
            return int32_t(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | uint32_t(bmp[at + 3]) << 24);
        };
        return std::pair{int(i32(18)), std::abs(int(i32(22)))};
    };
    const auto place = [](const panel::ContentFile& file, const char* child) {
        int found = 0;
        std::pair<int, int> at{-1, -1};
        for (const panel::CNTCHILDREC& r : file.records)
            if (std::string(r.name) == child) ++found, at = {r.resp.cx, r.resp.cy};
        return found == 1 ? at : std::pair{-1, -1};
    };
    panel::ContentFile page, album, toolbar;
    ASSERT_TRUE(layout("2-1.cnt", page));
    ASSERT_TRUE(layout("album-1.cnt", album));
    ASSERT_TRUE(layout("toolbar_ll.cnt", toolbar));
    EXPECT_EQ(place(page, "Album"), size(album));
    EXPECT_EQ(place(album, "#toolbar"), size(toolbar));
}

TEST_F(FrameChoicePageTest, ChooseFrameOkWaitsForOneSelectedFrame) {
    struct Step {
        const char* what;
        short event;  // 0: none; 1: a selection (its text; empty: none)
        const char* text;
        int multi;    // -1: no multi-selection call
        bool canChoose;
    };
    const std::vector<Step> steps = {
        {"opened without a remembered frame", 0, "", -1, false},
        {"a frame selected", 1, "/frames/f1", -1, true},
        {"the selection lost", 1, "", -1, false},
        {"one selected", 0, "", 0, true},
        {"several selected", 0, "", 2, false},
        {"back to one", 0, "", 0, true},
    };
    Open(ChoiceKind::Frame);
    ASSERT_EQ(choice_->SetUp("/frames", ""), 1);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.event) Fire(s.event, s.text);
        if (s.multi >= 0) choice_->AlbumMultiSelected(s.multi);
        EXPECT_EQ(choice_->CanChoose(), s.canChoose);
    }
    // A remembered frame is selected from the start.
    Open(ChoiceKind::Frame);
    ASSERT_EQ(choice_->SetUp("/frames", "f1.cnt"), 1);
    EXPECT_TRUE(choice_->CanChoose());
}

TEST_F(FrameChoicePageTest, ARefusedFrameKeepsThePageAndTheAlbumAsksForEditorsAndTheWeb) {
    Open(ChoiceKind::Frame);
    ASSERT_EQ(choice_->SetUp("/frames", "f1.cnt"), 1);
    page_.accept = 0;
    Fire(6, "/frames/f2");  // a double click chooses; refused: the page stays
    Fire(3, "");            // the album asks the fitting editor for a new model
    Fire(7, "");            // the web: the link file opens and the page closes
    EXPECT_EQ(page_.log, "frame /frames/f2; launch 0 1 /albums/sel.tjm /albums/people; cancel frame");
}

}  // namespace
}  // namespace messenger::subpages
