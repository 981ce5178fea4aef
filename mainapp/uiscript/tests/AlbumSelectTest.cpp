// "select NAME" over a page fixture: a panel-less host window with the real album control
// browsing a fixture folder of two categories of models on the headless screen. A category
// is opened by its name; an item of the open one is found by its shown name, stem or file
// name (any case) and clicked, so the album selects it and says so to its host; a name the
// album does not list, or a page without a shown album, is refused with the reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "album/control/AlbumIdentity.h"
#include "mainapp/uiscript/AlbumItemSelect.h"
#include "mainapp/uiscript/UiScriptRunner.h"
#include "platform/dispatch/ClassRegistry.h"
#include "platform/dispatch/Interfaces.h"
#include "platform/dispatch/ServerRegistration.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Dialog.h"
#include "platform/win/headless/HeadlessPresenter.h"
#include "platform/win/tests/WinTestSupport.h"
#include "platform/tests/ScopedEnv.h"

using namespace platform::dispatch;
using namespace platform::win;
namespace fs = std::filesystem;

namespace {

// A popup page window holding the album control, over a temporary folder of models.
class AlbumSelect : public ::testing::Test {
protected:
    void SetUp() override {
        SetPresenter(std::make_unique<HeadlessPresenter>(720, 480));
        ASSERT_TRUE(dir_.Create("ui-select-"));
        // Data and registry go into the temporary folder, so the test leaves the user's settings
        // alone.
        platform::io::SetDataRoot(dir_.path());
        env_.Set("QV_REGISTRY_DIR", dir_.file("registry"));
        // Any message box is answered at once with 1, so nothing waits for input.
        SetMessageBoxResponder([](const MessageBoxRecord&) { return 1; });
        const std::string root = dir_.file("models");
        fs::create_directories(root + "/Faces");
        fs::create_directories(root + "/Spare");
        // Without QV_SOURCE_DIR the models are looked for two folders up.
        const char* source = std::getenv("QV_SOURCE_DIR");
        for (const char* name : {"astronaut", "synthetic"})
            fs::copy_file(std::string(source ? source : "../..") + "/data/models/" + name + ".tjm",
                          root + "/Faces/" + name + ".tjm");
        // "other" exists only in Spare, a category not open at the start.
        fs::copy_file(root + "/Faces/synthetic.tjm", root + "/Spare/other.tjm");
        std::string error;
        ASSERT_EQ(RegisterLibrary(QVALBUM_PATH, false, &error), S_OK) << error;
        void* object = nullptr;
        ASSERT_EQ(CreateInstance(album::kAlbumClsid, IID_IControlObject, &object, &error), S_OK) << error;
        control_ = static_cast<IControlObject*>(object);
        wintest::EnsureClass("UiSelectPage", DefWindowProc);
        page_ = CreateWindowEx(0, "UiSelectPage", "", WS_POPUP | WS_VISIBLE, 0, 0, 660, 440, nullptr, nullptr,
                               nullptr, nullptr);
        HWND window = nullptr;
        ASSERT_EQ(control_->CreateControlWindow(page_, RECT{0, 0, 660, 440}, &window), S_OK);
        const std::string skins = QV_ALBUM_SKINS;
        // Each setting is a named method called with one string, through Call.
        for (auto [member, text] : {std::pair{"SetAlbumContentPath", skins}, {"SetAlbumContentFile", "album-3.cnt"},
                                    {"SetAlbumContentImgExt", ".bmp"}, {"SetAlbumToolbarContentPath", skins},
                                    {"SetAlbumToolbarContentFile", "toolbar3.cnt"},
                                    {"SetAlbumToolbarContentImgExt", ".bmp"},
                                    {"SetCategoryBkImage", skins + "/catbg_bg.bmp"},
                                    {"SetThumbnailBkImage", skins + "/thumbbg_bg.bmp"},
                                    {"SetCategoryINIFile", root + "/root.ini"}})
            Call(member, {Variant::String(text)});
        Call("SetDisplayType", {Variant::Short(0)});
        // The fixture fails here when the album cannot show its content.
        ASSERT_TRUE(Call("ShowContent").boolValue());
        root_ = root;
        faces_ = root + "/Faces/";
    }
    void TearDown() override {
        if (control_) control_->Release();
        if (IsWindow(page_)) DestroyWindow(page_);
        // Serves the destroy messages before the responder and presenter go.
        wintest::Pump();
        SetMessageBoxResponder(nullptr);
        env_.Restore();
        platform::io::SetDataRoot({});
        SetPresenter(nullptr);
    }
    testenv::Env env_;
    // Looks the method up by name, then invokes it. A failure is a non-fatal expectation carrying
    // the method's name.
    Variant Call(const char* name, std::vector<Variant> args = {}) {
        DISPID id = 0;
        EXPECT_EQ(control_->GetIDOfName(name, &id), S_OK) << name;
        Variant result;
        EXPECT_EQ(control_->Invoke(id, InvokeKind::Method, args, &result, nullptr), S_OK) << name;
        return result;
    }

    platform::io::PrivateTempDir dir_;
    IControlObject* control_ = nullptr;
    HWND page_ = nullptr;
    std::string root_, faces_;
};

TEST_F(AlbumSelect, TheNamedItemIsClickedAndSelected) {
    const struct {
        const char* name;
        const char* selected;  // file chosen, empty: refused
        // The exact refusal text; empty when the item is selected.
        const char* why;
    } cases[] = {
        {"synthetic", "synthetic.tjm", ""},
        {"ASTRONAUT.tjm", "astronaut.tjm", ""},
        {"Synthetic", "synthetic.tjm", ""},
        {"nobody", "", "no item or category nobody in the album"},
        {"synth", "", "no item or category synth in the album"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept so a refused name can be checked to leave the selection as it was.
        const std::string before = Call("GetSelectedItemPath").stringValue();
        EXPECT_EQ(mainapp::uiscript::SelectAlbumItem(page_, c.name, mainapp::uiscript::ClickAt, 3000), c.why);
        EXPECT_EQ(Call("GetSelectedItemPath").stringValue(), *c.selected ? faces_ + c.selected : before);
    }
}

TEST_F(AlbumSelect, ACategoryIsOpenedByItsNameThenItsItemsAreThere) {
    using mainapp::uiscript::SelectAlbumItem;
    using mainapp::uiscript::ClickAt;
    // The short 300 ms limit is enough for a refusal: the name is not listed while Faces is open.
    EXPECT_EQ(SelectAlbumItem(page_, "other", ClickAt, 300), "no item or category other in the album");
    // "spare" opens the category Spare, since names match in any case.
    EXPECT_EQ(SelectAlbumItem(page_, "spare", ClickAt, 3000), "");
    EXPECT_EQ(Call("GetCategoryPath").stringValue(), root_ + "/Spare");
    EXPECT_EQ(SelectAlbumItem(page_, "other", ClickAt, 3000), "");
    EXPECT_EQ(Call("GetSelectedItemPath").stringValue(), root_ + "/Spare/other.tjm");
    // Opening Faces again is needed before its items can be selected.
    EXPECT_EQ(SelectAlbumItem(page_, "Faces", ClickAt, 3000), "");
    EXPECT_EQ(SelectAlbumItem(page_, "astronaut", ClickAt, 3000), "");
    EXPECT_EQ(Call("GetSelectedItemPath").stringValue(), faces_ + "astronaut.tjm");
}

TEST_F(AlbumSelect, APageWithoutAShownAlbumSaysSo) {
    wintest::EnsureClass("UiSelectEmpty", DefWindowProc);
    HWND empty = CreateWindowEx(0, "UiSelectEmpty", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
    // A window without an album is refused.
    EXPECT_EQ(mainapp::uiscript::SelectAlbumItem(empty, "synthetic", mainapp::uiscript::ClickAt, 100),
              "no album on this page to select synthetic in");
    DestroyWindow(empty);
    ShowWindow(page_, SW_HIDE);
    // A hidden album is refused the same way, and nothing gets selected.
    EXPECT_EQ(mainapp::uiscript::SelectAlbumItem(page_, "synthetic", mainapp::uiscript::ClickAt, 100),
              "no album on this page to select synthetic in");
    EXPECT_EQ(Call("GetSelectedItemPath").stringValue(), "");
}

}  // namespace
