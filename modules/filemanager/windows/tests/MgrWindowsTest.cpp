// The file manager's album windows against the stand-in album control and a stand-in
// photo player: the album's set-up calls in order, the album events as page call-backs and
// player calls, the selection rules, and the player's events as playing states.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "modules/common/AlbumRoots.h"
#include "modules/filemanager/CMgrInterface.h"
#include "modules/filemanager/windows/CAlbumPanel.h"
#include "modules/filemanager/windows/CMgrAlbumWnd.h"
#include "modules/filemanager/windows/CMgrPlayerWnd.h"
#include "modules/filemanager/windows/MgrPathKind.h"
#include "photoplayer/PhotoPlayerIdentity.h"
#include "photoplayer/QVPhotoPlayer.h"
#include "platform/dispatch/ClassRegistry.h"
#include "platform/dispatch/ControlBase.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/User.h"

using namespace filemanager;
namespace win = platform::win;
using namespace platform::dispatch;

namespace {

// The page: every call-back written down; OnSelectTPSFile answers `changed`.
class RecordingPage : public CMgrInterface {
public:
    int LaunchExpressionEditor(int n) override { return Note("expression " + std::to_string(n)); }
    int LaunchPageSmith(int n) override { return Note("pagesmith " + std::to_string(n)); }
    int LaunchDovazozEditor(int n) override { return Note("dovazoz " + std::to_string(n)); }
    int ResetPlayerControlBar(int s) override { return Note("state " + std::to_string(s)); }
    int OnSelectTJMFile(const char* c, const char* p) override { return Note("tjm " + std::string(c) + " " + p); }
    // Unlike the other call-backs, this one answers the test's `changed`, so a case can make the
    // page refuse a script.
    int OnSelectTPSFile(const char* c, const char* p) override {
        Note("tps " + std::string(c) + " " + p);
        return changed;
    }
    int ClickTJMToolbar(int b) override { return Note("tjm button " + std::to_string(b)); }
    int ClickTPSToolbar(int b) override { return Note("tps button " + std::to_string(b)); }

    // Every recorded call answers 1.
    int Note(const std::string& call) {
        calls.push_back(call);
        return 1;
    }
    std::vector<std::string> calls;
    int changed = 1;
};

// A photo player that writes down its calls and says whether a model and a script are in.
class FakePlayer final : public ControlBase {
public:
    FakePlayer() : ControlBase(Table()) {}
    // The table is built once and shared by every FakePlayer; the stock control members are
    // appended after the player's own six.
    static const DispatchTable& Table() {
        static const DispatchTable table = [] {
            constexpr VarType S = VarType::String, L = VarType::Long, E = VarType::Empty;
            std::vector<DispatchMember> m = {
                {photoplayer::dispid::kModelReady, "ModelLoaded", MemberKind::Property, L, {}},
                {photoplayer::dispid::kScriptReady, "ScriptLoaded", MemberKind::Property, L, {}},
                {photoplayer::dispid::kLoadModel, "LoadModel", MemberKind::Method, VarType::Bool, {S}},
                {photoplayer::dispid::kLoadScript, "LoadScript", MemberKind::Method, VarType::Bool, {S}},
                {photoplayer::dispid::kPlay, "Play", MemberKind::Method, E, {L}},
                {photoplayer::dispid::kStop, "Stop", MemberKind::Method, E, {}},
            };
            for (auto& s : ControlBase::StockMembers()) m.push_back(s);
            return DispatchTable(std::move(m));
        }();
        return table;
    }
    std::vector<std::string> calls;
    long model = 1, script = 1;

protected:
    HRESULT InvokeMember(const DispatchMember& member, InvokeKind, std::vector<Variant>& args,
                         Variant* result) override {
        // ModelLoaded and ScriptLoaded answer the `model` and `script` fields, which the cases set
        // before each event; the load, play and stop methods only write their calls down.
        switch (member.id) {
        case photoplayer::dispid::kModelReady: *result = Variant::Long(model); break;
        case photoplayer::dispid::kScriptReady: *result = Variant::Long(script); break;
        case photoplayer::dispid::kLoadModel: calls.push_back("load tjm " + args[0].stringValue()); break;
        case photoplayer::dispid::kLoadScript: calls.push_back("load tps " + args[0].stringValue()); break;
        case photoplayer::dispid::kPlay: calls.push_back("play " + std::to_string(args[0].longValue())); break;
        case photoplayer::dispid::kStop: calls.push_back("stop"); break;
        default: break;
        }
        return S_OK;
    }
};

win::LRESULT PlainProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return win::DefWindowProc(h, m, w, l); }

class MgrAlbumTest : public testing::Test {
protected:
    // Data folders go under a private temporary root, and the album library is registered before
    // any album window is made. The program folder ends in "/" because the expected set-up strings
    // join file names onto it.
    void SetUp() override {
        ASSERT_TRUE(root_.Create("qv-mgralbum-"));
        platform::io::SetDataRoot(root_.file("data"));
        program_ = root_.path() + "/";
        // The Content folder must exist; the expected skin entries name paths inside it.
        std::filesystem::create_directories(root_.file("Content"));
        std::string error;
        ASSERT_TRUE(Succeeded(RegisterLibrary(FAKE_ALBUM_PATH, false, &error))) << error;
        win::WNDCLASS wc{};
        wc.lpfnWndProc = &PlainProc;
        wc.lpszClassName = "MgrAlbumTestParent";
        win::RegisterClass(wc);
        parent_ = win::CreateWindowEx(0, "MgrAlbumTestParent", "Album", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 400,
                                      300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
        // FakePlayer is attached to the preview wrapper inside the parent window, so album events
        // reach it through preview_.
        player_ = new FakePlayer;
        ASSERT_TRUE(preview_.Attach(player_, parent_));
        player_->Release();  // the wrapper holds it
    }
    void TearDown() override {
        // The preview is released before its parent window is destroyed, and the data root is
        // reset so later tests do not inherit it.
        preview_.Release();
        win::DestroyWindow(parent_);
        platform::io::SetDataRoot("");
    }
    // Invokes the album control's method 99 and returns its string result.
    static std::string Log(modules::CAlbum& album) {
        Variant result;
        album.Control()->Invoke(99, InvokeKind::Method, {}, &result, nullptr);
        return result.stringValue();
    }
    // Invokes the album control's method 97 with a short of 1 or 0.
    static void SetMulti(modules::CAlbum& album, bool multi) {
        const Variant a = Variant::Short(multi ? 1 : 0);
        album.Control()->Invoke(97, InvokeKind::Method, std::span<const Variant>(&a, 1), nullptr, nullptr);
    }
    // An album window of `kind` reporting to the page and driving the fake player.
    std::unique_ptr<CMgrAlbumWnd> MakeAlbum(AlbumKind kind) {
        // Create gets the parent, the kind and the program folder; the page and player are
        // attached afterwards.
        auto album = std::make_unique<CMgrAlbumWnd>();
        std::string error;
        EXPECT_TRUE(album->Create(parent_, kind, program_, &error)) << error;
        album->SetInterface(&page_);
        album->SetPlayer(&preview_);
        Log(album->album());  // (the log is read whole each time)
        return album;
    }

    platform::io::PrivateTempDir root_;
    std::string program_;
    win::HWND parent_ = nullptr;
    RecordingPage page_;
    FakePlayer* player_ = nullptr;
    photoplayer::QVPhotoPlayer preview_;
};

// Folder names containing ".tps" or ".tjm" do not count. Longer extensions such as ".tpsx", or
// ".bak" after ".tjm", give Other, and so does a bare ".tps" or an empty path. Backslash paths are
// split as well.
TEST(MgrPathKind, TheFileNamesExtensionDecidesNotTheFolders) {
    struct Case {
        const char* path;
        AlbumPathKind kind;
    };
    const Case cases[] = {
        {"/albums/people/ann.tjm", AlbumPathKind::Model},
        {"/albums/people/ANN.TJM", AlbumPathKind::Model},
        {"/albums/hello/hi.Tps", AlbumPathKind::Script},
        {"/albums/my.tps folder/ann.tjm", AlbumPathKind::Model},
        {"/albums/my.tjm folder/hi.tps", AlbumPathKind::Script},
        {"/albums/people/ann.tjm.bak", AlbumPathKind::Other},
        {"/albums/people/ann.tpsx", AlbumPathKind::Other},
        {"/albums/people.tjm/readme", AlbumPathKind::Other},
        {"C:\\albums\\people\\ann.tjm", AlbumPathKind::Model},
        {"/albums/.tps", AlbumPathKind::Other},
        {"", AlbumPathKind::Other},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyAlbumPath(c.path), c.kind) << c.path;
}

TEST_F(MgrAlbumTest, TheWindowsAndTheAlbumAreMadeHiddenWithTheirIds) {
    auto album = MakeAlbum(AlbumKind::Models);
    // The outer window carries the parent's caption "Album" and id 0. Only the album control
    // inside carries kAlbumId.
    EXPECT_EQ(win::GetWindowTextString(album->window()), "Album");
    EXPECT_EQ(win::GetDlgCtrlID(album->window()), 0);
    EXPECT_EQ(win::GetDlgCtrlID(album->album().Window()), CMgrAlbumWnd::kAlbumId);
    EXPECT_FALSE(win::IsWindowVisible(album->window()));
    EXPECT_FALSE(win::IsWindowVisible(album->album().Window()));
    // Both start hidden; SW_SHOW makes the album control visible and SW_HIDE hides the outer
    // window again.
    album->Show(win::SW_SHOW);
    EXPECT_TRUE(win::IsWindowVisible(album->album().Window()));
    album->Show(win::SW_HIDE);
    EXPECT_FALSE(win::IsWindowVisible(album->window()));
}

TEST_F(MgrAlbumTest, TheAlbumIsSetUpInOrder) {
    const std::string content = root_.file("Content");
    // The skin entries come first and are the same for both kinds; only the entries after the
    // root.ini entry differ.
    const std::string skins = "4," + content + ";5,album-3.cnt;6,.bmp;8,toolbar_ws.cnt;9,.bmp;7," + content + ";11," +
                              content + "/album-bg-l.bmp;12," + content + "/album-bg-r.bmp;";
    struct Case {
        AlbumKind kind;
        bool preselect;
        modules::AlbumRoot root;
        const char* tail;
    };
    // The kind changes one entry of the tail, and a pre-selection puts its folder and file entry
    // just before the last one.
    const Case cases[] = {
        {AlbumKind::Models, false, modules::AlbumRoot::Model, "2,0;1;"},
        {AlbumKind::Scripts, false, modules::AlbumRoot::Script, "2,1;1;"},
        {AlbumKind::Scripts, true, modules::AlbumRoot::Script, "2,1;18,/albums/hello,hi.tps;1;"},
    };
    for (const Case& c : cases) {
        CAlbumPanel panel(c.kind);
        if (c.preselect) panel.PreSelect("/albums/hello", "hi.tps");
        std::string error;
        CMgrAlbumWnd* album = panel.Create(parent_, program_, &error);
        ASSERT_NE(album, nullptr) << error;
        const std::string ini = modules::AlbumRootFile(c.root, "root.ini");
        ASSERT_FALSE(ini.empty());
        // The root.ini path depends on the album kind, which the AlbumRoot in each case chooses.
        EXPECT_EQ(Log(album->album()), skins + "3," + ini + ";" + c.tail) << int(c.kind);
        // Closing the panel drops its album window.
        panel.Close();
        EXPECT_EQ(panel.albumWindow(), nullptr);
    }
}

TEST_F(MgrAlbumTest, AlbumEventsBecomePageCallsAndPreviewStops) {
    struct Case {
        short event;
        long loaded;  // what the player says of both its model and its script
        std::vector<std::string> page;
        std::vector<std::string> player;
    };
    // The table expects events 2, 3 and 4 to reach the three editor call-backs with 0 and events 5
    // and 6 to do nothing. Event 8 stops the player only when it reports a model and a script,
    // while event 9 stops it either way.
    const Case cases[] = {
        {2, 1, {"expression 0"}, {}},
        {3, 1, {"dovazoz 0"}, {}},
        {4, 1, {"pagesmith 0"}, {}},
        {5, 1, {}, {}},
        {6, 1, {}, {}},
        {8, 1, {}, {"stop"}},
        {8, 0, {}, {}},
        {9, 0, {}, {"stop"}},
        {9, 1, {}, {"stop"}},
    };
    // One album window serves every case; the logs and the player's answers are reset before each
    // event.
    auto album = MakeAlbum(AlbumKind::Models);
    for (const Case& c : cases) {
        page_.calls.clear();
        player_->calls.clear();
        player_->model = player_->script = c.loaded;
        const Variant a = Variant::String("/albums/people");
        album->OnAlbumEvent(c.event, std::span<const Variant>(&a, 1));
        EXPECT_EQ(page_.calls, c.page) << c.event;
        EXPECT_EQ(player_->calls, c.player) << c.event;
    }
}

TEST_F(MgrAlbumTest, SelectionsLoadThePreviewByTheirKind) {
    struct Step {
        const char* path;
        bool multi;
        std::vector<std::string> page;
        std::vector<std::string> player;
    };
    struct Case {
        const char* name;
        AlbumKind kind;
        long loaded;  // model and script in the player
        int changed;  // what the page answers for a script
        std::vector<Step> steps;
    };
    // The cases trace these selection rules. Reselecting the same path in another case
    // ("/A/HI.TPS") is ignored. A script is played with 0 only when the page answers non-zero and
    // the player has a model. A model load sets state 3 only when a script is in. A multiple
    // selection only tells the page. An empty path tells the page with an empty folder and path
    // and stops the player, after which the same item counts as new again.
    const Case cases[] = {
        {"a script plays once loaded, not again when selected twice", AlbumKind::Scripts, 1, 1,
         {{"/a/hi.tps", false, {"tps /albums/people /a/hi.tps"}, {"load tps /a/hi.tps", "play 0"}},
          {"/A/HI.TPS", false, {}, {}},
          {"/a/bye.tps", false, {"tps /albums/people /a/bye.tps"}, {"load tps /a/bye.tps", "play 0"}}}},
        {"a script the page calls unchanged is loaded but not played", AlbumKind::Scripts, 1, 0,
         {{"/a/hi.tps", false, {"tps /albums/people /a/hi.tps"}, {"load tps /a/hi.tps"}}}},
        {"without a model the script is not played", AlbumKind::Scripts, 0, 1,
         {{"/a/hi.tps", false, {"tps /albums/people /a/hi.tps"}, {"load tps /a/hi.tps"}}}},
        {"a model is loaded and the buttons set to 'at the end'", AlbumKind::Models, 1, 1,
         {{"/a/ann.tjm", false, {"tjm /albums/people /a/ann.tjm", "state 3"}, {"load tjm /a/ann.tjm"}}}},
        {"a model without a script leaves the buttons", AlbumKind::Models, 0, 1,
         {{"/a/ann.tjm", false, {"tjm /albums/people /a/ann.tjm"}, {"load tjm /a/ann.tjm"}}}},
        {"a multiple selection records the path and loads nothing", AlbumKind::Models, 1, 1,
         {{"/a/ann.tjm", true, {"tjm /albums/people /a/ann.tjm"}, {}}}},
        {"losing the selection stops and tells the page; the same item then counts again", AlbumKind::Models, 1, 1,
         {{"/a/ann.tjm", false, {"tjm /albums/people /a/ann.tjm", "state 3"}, {"load tjm /a/ann.tjm"}},
          {"", false, {"tjm  "}, {"stop"}},
          {"/a/ann.tjm", false, {"tjm /albums/people /a/ann.tjm", "state 3"}, {"load tjm /a/ann.tjm"}}}},
        {"the script album losing its selection", AlbumKind::Scripts, 1, 1, {{"", false, {"tps  "}, {"stop"}}}},
        {"a model in a folder named like a script is a model", AlbumKind::Models, 1, 1,
         {{"/a/x.tps/ann.tjm", false, {"tjm /albums/people /a/x.tps/ann.tjm", "state 3"},
           {"load tjm /a/x.tps/ann.tjm"}}}},
        {"other files are neither", AlbumKind::Models, 1, 1, {{"/a/notes.txt", false, {}, {}}}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh album window, so the remembered last selection never carries over
        // between cases.
        auto album = MakeAlbum(c.kind);
        page_.changed = c.changed;
        player_->model = player_->script = c.loaded;
        for (const Step& s : c.steps) {
            page_.calls.clear();
            player_->calls.clear();
            // The multiple-selection flag is set in the album control before every step, because
            // the window asks the control and not the event.
            SetMulti(album->album(), s.multi);
            const Variant a = Variant::String(s.path);
            album->OnAlbumEvent(modules::album_event::kSelectItem, std::span<const Variant>(&a, 1));
            // The folder the page receives is "/albums/people" in every case, although the event's
            // argument is only the item path.
            EXPECT_EQ(page_.calls, s.page) << c.name << ": " << s.path;
            EXPECT_EQ(player_->calls, s.player) << c.name << ": " << s.path;
        }
    }
}

TEST(MgrPlayerWnd, PlayerEventsBecomePlayingStates) {
    struct Case {
        int event;
        std::vector<std::string> calls;
    };
    // The cases expect kRestart to give state 3, kStopped 1, kPaused 2 and kPlaying 0. kProgress
    // and event 4 produce no call.
    const Case cases[] = {
        {photoplayer::event::kRestart, {"state 3"}}, {photoplayer::event::kStopped, {"state 1"}},
        {photoplayer::event::kPaused, {"state 2"}},  {photoplayer::event::kPlaying, {"state 0"}},
        {photoplayer::event::kProgress, {}},         {4, {}},
    };
    // A player window with no player attached; OnPlayerEvent is called directly with one long
    // argument.
    CMgrPlayerWnd preview;
    RecordingPage page;
    preview.SetInterface(&page);
    for (const Case& c : cases) {
        page.calls.clear();
        const Variant a = Variant::Long(1200);
        preview.OnPlayerEvent(c.event, std::span<const Variant>(&a, 1));
        EXPECT_EQ(page.calls, c.calls) << c.event;
    }
}

}  // namespace
