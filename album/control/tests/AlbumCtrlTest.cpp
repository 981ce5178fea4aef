// The album control as its hosts get it: registered by its library's DllRegisterServer,
// made by class identifier, configured through _DAlbum and heard through its events, over
// a fixture root on the headless screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sys/wait.h>

#include "album/control/AlbumIdentity.h"
#include "platform/dispatch/ClassRegistry.h"
#include "platform/dispatch/Interfaces.h"
#include "platform/dispatch/ServerRegistration.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Dialog.h"
#include "platform/win/ListView.h"
#include "platform/win/headless/HeadlessPresenter.h"
#include "platform/win/tests/WinTestSupport.h"
#include "platform/tests/ScopedEnv.h"

using namespace platform::dispatch;
using namespace platform::win;
namespace fs = std::filesystem;

namespace {

// Test data paths resolve under QV_SOURCE_DIR, or under ../.. from the working directory when it
// is unset.
std::string Source(const std::string& relative) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root ? root : "../..") + "/" + relative;
}

// One received event: its id, its string argument, and whether it arrived on the thread that built
// the sink.
struct Fired {
    DISPID id;
    std::string text;
    bool onUiThread;
};

// Event sink kept as a fixture member. AddRef and Release return fixed counts and never free it,
// and QueryInterface offers nothing.
class Events final : public IEventSink {
public:
    HRESULT QueryInterface(const IID&, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    void OnEvent(DISPID id, std::span<const Variant> args) override {
        // Only single-argument events record text. Events without arguments record an empty
        // string.
        fired.push_back({id, args.size() == 1 ? args[0].stringValue() : std::string(),
                         std::this_thread::get_id() == ui});
    }
    // Searches newest first, so it returns the latest event with that id, or null.
    const Fired* Last(DISPID id) const {
        for (auto it = fired.rbegin(); it != fired.rend(); ++it)
            if (it->id == id) return &*it;
        return nullptr;
    }
    std::vector<Fired> fired;
    // Captured when the fixture is built, on the thread the test body runs on.
    std::thread::id ui = std::this_thread::get_id();
};

// The list view of that id among the window's descendants.
HWND FindList(HWND parent, int id) {
    // Depth-first: each child is checked, then its descendants, before the next sibling.
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (GetClassNameString(c) == WC_LISTVIEW && GetDlgCtrlID(c) == id) return c;
        if (HWND inner = FindList(c, id)) return inner;
    }
    return nullptr;
}

class AlbumControl : public ::testing::Test {
protected:
    void SetUp() override {
        // Builds a fresh world for each test. It sets a 720 by 480 headless screen, a private data
        // root and registry, and a responder that answers 1 to every message box. It copies the
        // skins in and puts two model files in a Faces folder under the album root.
        SetPresenter(std::make_unique<HeadlessPresenter>(720, 480));
        ASSERT_TRUE(dir_.Create("album-ctrl-"));
        platform::io::SetDataRoot(dir_.path());
        env_.Set("QV_REGISTRY_DIR", dir_.file("registry"));
        SetMessageBoxResponder([](const MessageBoxRecord&) { return 1; });
        skins_ = dir_.file("skins");
        fs::create_directories(skins_);
        for (const auto& e : fs::directory_iterator(QV_ALBUM_SKINS))
            fs::copy_file(e.path(), skins_ + "/" + e.path().filename().string());
        root_ = dir_.file("albums/models");
        fs::create_directories(root_ + "/Faces");
        for (const char* name : {"astronaut", "synthetic"})
            fs::copy_file(Source(std::string("data/models/") + name + ".tjm"), root_ + "/Faces/" + name + ".tjm");
        std::string error;
        // false registers. The identity test passes true to unregister.
        ASSERT_EQ(RegisterLibrary(QVALBUM_PATH, false, &error), S_OK) << error;
        void* object = nullptr;
        // Made by class identifier from the registry just written, as a host would make it.
        ASSERT_EQ(CreateInstance(album::kAlbumClsid, IID_IControlObject, &object, &error), S_OK) << error;
        control_ = static_cast<IControlObject*>(object);
        wintest::EnsureClass("AlbumCtrlTestHost", DefWindowProc);
        host_ = CreateWindowEx(0, "AlbumCtrlTestHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 660, 440, nullptr, nullptr,
                               nullptr, nullptr);
        HWND window = nullptr;
        // The control window is a child of the 660 by 440 host. The sink is advised last, before
        // any test calls ShowContent.
        ASSERT_EQ(control_->CreateControlWindow(host_, RECT{0, 0, 660, 440}, &window), S_OK);
        uint32_t cookie = 0;
        ASSERT_EQ(control_->Advise(&events_, &cookie), S_OK);
    }
    void TearDown() override {
        // Releases the control before destroying the host and pumps the remaining messages, then
        // undoes the environment in reverse order.
        if (control_) control_->Release();
        if (IsWindow(host_)) DestroyWindow(host_);
        wintest::Pump();
        SetMessageBoxResponder(nullptr);
        env_.Restore();
        platform::io::SetDataRoot({});
        SetPresenter(nullptr);
    }
    testenv::Env env_;

    Variant Call(const char* name, std::vector<Variant> args = {}) {
        DISPID id = 0;
        // Looks the member up by name and invokes it. Failures are recorded as expectations, not
        // aborts, so an empty Variant can come back.
        EXPECT_EQ(control_->GetIDOfName(name, &id), S_OK) << name;
        Variant result;
        EXPECT_EQ(control_->Invoke(id, InvokeKind::Method, args, &result, nullptr), S_OK) << name;
        return result;
    }
    static Variant S(const std::string& s) { return Variant::String(s); }

    // The calls in the order hosts make them.
    bool Configure(const std::string& preCategory, const std::string& preFile) {
        Call("SetAlbumContentPath", {S(skins_)});
        Call("SetAlbumContentFile", {S("album-3.cnt")});
        Call("SetAlbumContentImgExt", {S(".bmp")});
        Call("SetAlbumToolbarContentPath", {S(skins_)});
        Call("SetAlbumToolbarContentFile", {S("toolbar3.cnt")});
        Call("SetAlbumToolbarContentImgExt", {S(".bmp")});
        Call("SetCategoryBkImage", {S(skins_ + "/catbg_bg.bmp")});
        Call("SetThumbnailBkImage", {S(skins_ + "/thumbbg_bg.bmp")});
        Call("SetCategoryINIFile", {S(root_ + "/whatever.ini")});
        Call("SetDisplayType", {Variant::Short(0)});
        // SetPreSelectInfo is called only when a file is given. The result is ShowContent's own
        // bool.
        if (!preFile.empty()) Call("SetPreSelectInfo", {S(preCategory), S(preFile)});
        return Call("ShowContent").boolValue();
    }
    // Pumps until the item list holds `rows` rows.
    bool WaitForRows(int rows) {
        // Polls for up to 20 seconds, pumping messages and sleeping 2 ms between checks, since
        // rows may appear after ShowContent returns. One more pump after a match lets pending
        // events arrive.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            wintest::Pump();
            // The item list is the list view with control id 53988 anywhere beneath the host.
            HWND list = FindList(host_, 53988);
            if (list && SendMessage(list, LVM_GETITEMCOUNT, 0, 0) == rows) {
                wintest::Pump();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    platform::io::PrivateTempDir dir_;
    std::string skins_, root_;
    IControlObject* control_ = nullptr;
    HWND host_ = nullptr;
    Events events_;
};

TEST_F(AlbumControl, AFreshControlHasNoSelection) {
    // Nothing has been selected, so the cached text is empty. CloseAlbum must still succeed and
    // MiscStatus must match the registered value.
    EXPECT_EQ(Call("GetSelectedItemPath").stringValue(), "");
    Call("CloseAlbum");
    EXPECT_EQ(control_->MiscStatus(), 0x20191u);
}

TEST_F(AlbumControl, FillsTheRootAndFiresThePreselectionOnTheUiThread) {
    // With a preselection, SelectItem carries the full path, arrives on the UI thread and matches
    // GetSelectedItemPath. The toolbar calls give false for an unknown name and true for view.
    ASSERT_TRUE(Configure(root_ + "/Faces", "synthetic.tjm"));
    ASSERT_TRUE(WaitForRows(3));
    const Fired* selected = events_.Last(album::event::kSelectItem);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->text, root_ + "/Faces/synthetic.tjm");
    EXPECT_TRUE(selected->onUiThread);
    EXPECT_EQ(Call("GetSelectedItemPath").stringValue(), root_ + "/Faces/synthetic.tjm");
    EXPECT_EQ(Call("GetCategoryPath").stringValue(), root_ + "/Faces");
    ASSERT_NE(events_.Last(album::event::kSelectCategory), nullptr);
    EXPECT_EQ(events_.Last(album::event::kSelectCategory)->text, root_ + "/Faces");
    EXPECT_FALSE(Call("IsMultiSelected").boolValue());
    EXPECT_FALSE(Call("DisableToolbarButton", {S("nope")}).boolValue());
    EXPECT_FALSE(Call("EnableToolbarButton", {S("nope")}).boolValue());
    EXPECT_TRUE(Call("DisableToolbarButton", {S("view")}).boolValue());
}

// Hosts that wait for an event by its name find every one of the control's events.
TEST_F(AlbumControl, EventsAreFoundByTheirNames) {
    void* names = nullptr;
    ASSERT_EQ(control_->QueryInterface(IID_IEventNames, &names), S_OK);
    auto* table = static_cast<IEventNames*>(names);
    // Every name in AlbumEventTable must map to its id, and an unknown name must fail.
    const std::pair<const char*, DISPID> events[] = {
        {"SelectItem", 1}, {"LaunchExpressionEditor", 2}, {"LaunchDovazozEditor", 3}, {"LaunchPageSmith", 4},
        {"SendMail", 5},   {"DoubleClickItem", 6},        {"GoToInternet", 7},        {"SelectCategory", 8},
        {"OnClickToolbar", 9}};
    for (const auto& [name, id] : events) {
        DISPID found = 0;
        EXPECT_EQ(table->GetEventIdOfName(name, &found), S_OK) << name;
        EXPECT_EQ(found, id) << name;
    }
    DISPID none = 0;
    EXPECT_NE(table->GetEventIdOfName("Nothing", &none), S_OK);
    table->Release();
}

TEST_F(AlbumControl, TwoItemsSelectNothingAndAreMultiSelected) {
    // Clicking one item and then control-clicking another leaves two selected. IsMultiSelected
    // turns true, and the last SelectItem and the cached text are both empty.
    ASSERT_TRUE(Configure({}, {}));
    ASSERT_TRUE(WaitForRows(3));
    HWND list = FindList(host_, 53988);
    auto centre = [&](int item) {
        // LVM_GETITEMRECT reads the wanted part of the item from rect.left, here LVIR_ICON. The
        // centre is then turned into screen coordinates for the synthetic click.
        RECT r{LVIR_ICON, 0, 0, 0};
        SendMessage(list, LVM_GETITEMRECT, WPARAM(item), reinterpret_cast<LPARAM>(&r));
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(list, &p);
        return p;
    };
    const POINT a = centre(1), b = centre(2);
    input::Click(input::Button::Left, a.x, a.y);
    input::KeyDown(VK_CONTROL);
    input::Click(input::Button::Left, b.x, b.y);
    input::KeyUp(VK_CONTROL);
    wintest::Pump();
    EXPECT_TRUE(Call("IsMultiSelected").boolValue());
    ASSERT_NE(events_.Last(album::event::kSelectItem), nullptr);
    EXPECT_EQ(events_.Last(album::event::kSelectItem)->text, "");
    EXPECT_EQ(Call("GetSelectedItemPath").stringValue(), "");
}

TEST_F(AlbumControl, RefreshAlbumListsANewFile) {
    ASSERT_TRUE(Configure(root_ + "/Faces", "astronaut.tjm"));
    ASSERT_TRUE(WaitForRows(3));
    // Copying a third model file in and calling RefreshAlbum must grow the list from 3 rows to 4.
    fs::copy_file(Source("data/models/synthetic.tjm"), root_ + "/Faces/added.tjm");
    Call("RefreshAlbum");
    EXPECT_TRUE(WaitForRows(4));
}

// Wraps a shell argument in single quotes.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

TEST(AlbumControlIdentity, QvDispatchCreatesItByItsProgId) {
    platform::io::PrivateTempDir root;
    ASSERT_TRUE(root.Create("album-qvdispatch-"));
    // Runs the qvdispatch tool in a child process with its own registry and data root. One run
    // registers the library; the next creates the control by ProgId and makes two calls. The
    // output is therefore an empty line for the empty selected path and 0 for the false
    // DisableToolbarButton.
    auto run = [&](const std::string& args, std::string* out) {
        // (a registry of its own: what other tests register reaches it not)
        const std::string cmd = "QV_PRESENTER=headless QV_REGISTRY_DIR=" + Quote(root.file("registry")) + " " +
                                Quote(QVDISPATCH_PATH) + " --data-root " + Quote(root.path()) + " " + args + " 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return -1;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out->append(buffer, n);
        const int status = ::pclose(p);
        // The tool's exit code, or -1 when it did not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string out;
    ASSERT_EQ(run("register " + Quote(QVALBUM_PATH), &out), 0) << out;
    out.clear();
    EXPECT_EQ(run("create QVALBUM.AlbumCtrl.1 call GetSelectedItemPath call DisableToolbarButton nope", &out), 0) << out;
    EXPECT_EQ(out, "\n0\n");
}

TEST(AlbumControlIdentity, RegistrationNamesTheClassAndItsProgId) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("album-reg-"));
    testenv::Env env;
    env.Set("QV_REGISTRY_DIR", dir.file("registry"));
    // (a data root of its own: no registrations shipped with an install beneath this one)
    const std::string before = platform::io::DataRoot();
    platform::io::SetDataRoot(dir.path());
    std::string error;
    // Registering maps the ProgId to the class identifier. Unregistering with true removes the
    // mapping, so the same lookup then fails with CO_E_CLASSSTRING.
    ASSERT_EQ(RegisterLibrary(QVALBUM_PATH, false, &error), S_OK) << error;
    CLSID clsid;
    ASSERT_EQ(ClassIdFromText("QVALBUM.AlbumCtrl.1", &clsid), S_OK);
    EXPECT_EQ(clsid, album::kAlbumClsid);
    ASSERT_EQ(RegisterLibrary(QVALBUM_PATH, true, &error), S_OK) << error;
    EXPECT_EQ(ClassIdFromText("QVALBUM.AlbumCtrl.1", &clsid), CO_E_CLASSSTRING);
    platform::io::SetDataRoot(before);
}

}  // namespace
