/*
 * Drives CQvPackCtrl the way a script host would: by name, through GetIDOfName and Invoke, with a
 * fresh data root for each test. The Control helper owns the control's starting reference. The
 * QvPackControl fixture records every message box and answers OK, so tests can assert on each box
 * shown. The tests cover the dispatch table, the defaults, the package and mail methods, the
 * persisted property set, the error messages, ExportMedia's checks and painting in a headless
 * window.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "exportcontrol/control/QvPackCtrl.h"
#include "exportcontrol/control/tests/ControlTestSupport.h"
#include "exportcontrol/mail/MapiMail.h"
#include "exportcontrol/stages/MediaExport.h"
#include "platform/diag/Diagnostics.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/Presenter.h"
#include "platform/win/User.h"

namespace {

using namespace exportcontrol;
using namespace platform::dispatch;
namespace win = platform::win;

// The control with the reference it starts with, released at the end.
struct Control {
    // A new control starts with one reference, which the destructor releases.
    Control() : c(new CQvPackCtrl) {}
    ~Control() { c->Release(); }
    // Looks the name up, then invokes a property get with no arguments. EXPECT rather than ASSERT
    // lets it still return the default-constructed Variant when either step fails.
    Variant Get(const char* name) {
        DISPID id = 0;
        EXPECT_EQ(c->GetIDOfName(name, &id), S_OK) << name;
        Variant v;
        EXPECT_EQ(c->Invoke(id, InvokeKind::PropertyGet, {}, &v, nullptr), S_OK) << name;
        return v;
    }
    // The value goes in as the single argument. ASSERT_EQ ends only this helper on failure.
    void Put(const char* name, const Variant& value) {
        DISPID id = 0;
        ASSERT_EQ(c->GetIDOfName(name, &id), S_OK) << name;
        ASSERT_EQ(c->Invoke(id, InvokeKind::PropertyPut, std::vector{value}, nullptr, nullptr), S_OK) << name;
    }
    // Arguments are passed in the order given, matching the parameter lists in the dispatch table.
    Variant Call(const char* name, std::vector<Variant> args = {}) {
        DISPID id = 0;
        EXPECT_EQ(c->GetIDOfName(name, &id), S_OK) << name;
        Variant v;
        EXPECT_EQ(c->Invoke(id, InvokeKind::Method, args, &v, nullptr), S_OK) << name;
        return v;
    }
    CQvPackCtrl* c;
};

TEST(QvPackTable, MatchesTheInterface) {
    struct Row {
        DISPID id;
        const char* name;
        const char* type;
        std::vector<VarType> params;
    };
    using V = VarType;
    const Row golden[] = {
        {1, "TjmName", "string", {}}, {2, "TpsName", "string", {}}, {3, "Subject", "string", {}},
        {4, "PosX", "long", {}}, {5, "PosY", "long", {}}, {6, "SizeW", "long", {}}, {7, "SizeH", "long", {}},
        {8, "ControlStyle", "BOOL", {}}, {9, "TextStyle", "BOOL", {}}, {10, "MenuStyle", "short", {}},
        {11, "AutoPlay", "long", {}}, {12, "FontName", "string", {}}, {13, "FontSize", "long", {}},
        {14, "FontStyle", "long", {}}, {15, "LifeMode", "long", {}}, {16, "DomainUrl", "string", {}},
        {17, "ContentName", "string", {}}, {18, "RegionName", "string", {}}, {19, "MaskName", "string", {}},
        {20, "ImageType", "string", {}}, {21, "Transparent", "BOOL", {}}, {22, "Link", "string", {}},
        {23, "AutoLoop", "BOOL", {}}, {24, "FitFrame", "BOOL", {}}, {25, "FrameAngle", "short", {}},
        {26, "DefaultPath", "string", {}}, {27, "PackType", "short", {}}, {28, "FPRotate", "float", {}},
        {29, "FPScale", "float", {}}, {30, "FPTranslateX", "float", {}}, {31, "FPTranslateY", "float", {}},
        {32, "SendMail", "BOOL", {V::Short}}, {33, "PackExe", "BOOL", {V::String}},
        {34, "ExportTPS", "BOOL", {V::String, V::String}}, {35, "PackTJM", "BOOL", {V::String}},
        {36, "ExportHTML", "BOOL", {V::String, V::String, V::Short}}, {37, "ExportFrame", "BOOL", {V::String}},
        {38, "ExportPreviewMail", "BOOL", {V::Short, V::String}}, {39, "ExportMedia", "BOOL", {V::Short}},
        {40, "ExportDevice", "BOOL", {}}, {41, "PackCAB", "BOOL", {V::String, V::String, V::String}},
        {42, "GetLastErrorCode", "short", {}},
        {-504, "BorderStyle", "short", {}}, {-501, "BackColor", "colour", {}}, {-513, "ForeColor", "colour", {}},
    };
    // Rows are compared by index, so the table's order must match golden, not just its contents.
    const auto& members = QvPackDispatchTable().members();
    ASSERT_EQ(members.size(), std::size(golden));
    for (size_t i = 0; i < members.size(); ++i) {
        SCOPED_TRACE(golden[i].name);
        EXPECT_EQ(members[i].id, golden[i].id);
        EXPECT_EQ(members[i].name, golden[i].name);
        EXPECT_STREQ(VarTypeName(members[i].type), golden[i].type);
        // Ids from 32 up are methods. Everything below, including the negative stock ids, is a
        // property.
        EXPECT_EQ(members[i].kind, golden[i].id >= 32 ? MemberKind::Method : MemberKind::Property);
        EXPECT_EQ(members[i].params, golden[i].params);
    }
    DISPID id = 0;
    // The lookup ignores case, so "PackTjm" finds PackTJM with id 35.
    ASSERT_EQ(QvPackDispatchTable().IdOfName("PackTjm", &id), S_OK);
    EXPECT_EQ(id, 35);
}

class QvPackControl : public qvpacktest::DataRootTest {
protected:
    void SetUp() override {
        DataRootTest::SetUp();
        // Each box is recorded as "caption | text" and answered with IDOK, so no test waits on a
        // dialog.
        win::SetMessageBoxResponder([this](const win::MessageBoxRecord& r) {
            boxes.push_back(r.caption + " | " + r.text);
            return win::IDOK;
        });
    }
    void TearDown() override {
        // Cleared before the fixture goes, because the responder captures this.
        win::SetMessageBoxResponder(nullptr);
        DataRootTest::TearDown();
    }
    std::vector<std::string> boxes;
};

TEST_F(QvPackControl, FreshControlAnswersItsDefaults) {
    Control k;
    EXPECT_EQ(k.Get("SizeW"), Variant::Long(256));
    EXPECT_EQ(k.Get("SizeH"), Variant::Long(280));
    EXPECT_EQ(k.Get("FontName"), Variant::String("MS Shell Dlg"));
    EXPECT_EQ(k.Get("FontSize"), Variant::Long(160));
    EXPECT_EQ(k.Get("LifeMode"), Variant::Long(1));
    EXPECT_EQ(k.Get("MenuStyle"), Variant::Short(1));
    EXPECT_EQ(k.Get("ControlStyle"), Variant::Bool(true));
    EXPECT_EQ(k.Get("TjmName"), Variant::String(""));
    EXPECT_EQ(k.Get("FPScale"), Variant::Float(0));
    EXPECT_EQ(k.Call("GetLastErrorCode"), Variant::Short(0));
    EXPECT_EQ(k.Call("ExportDevice"), Variant::Bool(true));
    EXPECT_EQ(k.c->MiscStatus(), 0x20091u);
    // A fresh control shows no box while its defaults are read.
    EXPECT_TRUE(boxes.empty());
}

// The packages, pages, script copies and mail over the control's properties: with the
// model and script each writes its output; with either missing each answers FALSE,
// writes nothing and leaves the last-error code alone.
TEST_F(QvPackControl, PacksPagesAndMailsWhatItsPropertiesName) {
    namespace fs = std::filesystem;
    const std::string source = std::getenv("QV_SOURCE_DIR");
    // The package methods look for these programs in the install folder. The next test leaves them
    // out to see the failure.
    for (const char* program : {"unfurler.exe", "postplayer.exe", "stillplayer.exe"})
        std::ofstream(install() + "/" + program) << "program " << program;
    for (const char* page : {"mhtml.htm", "atthtml.htm"})
        fs::copy_file(source + "/data/pages/" + page, install() + "/" + page);
    const std::string model = source + "/data/models/astronaut.tjm", script = source + "/data/samples/greeting.tps";
    const std::string drop = file("drop");
    fs::create_directories(drop);
    // SendMail writes into drop through this variable, and the rows marked "drop/" check that
    // folder.
    setenv(exportcontrol::mail::kMailDropVariable, drop.c_str(), 1);

    struct Row {
        const char* method;
        std::vector<Variant> args;
        std::string output;  // in the work folder; "drop/" for the mail drop folder
    };
    auto S = [](const std::string& s) { return Variant::String(s); };
    const std::string out = file("out") + "/";
    const Row rows[] = {
        {"PackExe", {S(out + "talk.exe")}, "talk.exe"},
        {"ExportFrame", {S(out + "frame.exe")}, "frame.exe"},
        {"PackTJM", {S(out + "talk.qvm")}, "talk.qvm"},
        {"ExportHTML", {S("atthtml.htm"), S(out + "talk.html"), Variant::Short(1)}, "talk.html"},
        {"ExportPreviewMail", {Variant::Short(1), S(out + "preview.html")}, "preview.html"},
        {"SendMail", {Variant::Short(3)}, "drop/"},
        {"SendMail", {Variant::Short(0)}, "drop/"},
    };
    struct Setting {
        std::string tjm, tps;
        bool good;
    };
    // Only the first setting names a model and a script that both exist.
    const Setting settings[] = {
        {model, script, true}, {model, file("gone.tps"), false}, {file("gone.tjm"), script, false}};
    for (const Setting& setting : settings) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.method) + " " + setting.tjm + " " + setting.tps);
            // out and drop are emptied before each row, so a file left by an earlier row cannot
            // pass this one.
            fs::remove_all(file("out"));
            fs::create_directories(file("out"));
            for (const auto& e : fs::directory_iterator(drop)) fs::remove(e.path());
            Control k;
            k.Put("TjmName", S(setting.tjm));
            k.Put("TpsName", S(setting.tps));
            EXPECT_EQ(k.Call(row.method, row.args), Variant::Bool(setting.good));
            std::error_code missing;
            // file_size with an error code answers the largest value when the file is missing.
            // That value is above 0, so missing must be checked as well.
            const bool wrote =
                row.output == "drop/" ? !fs::is_empty(drop) : fs::file_size(out + row.output, missing) > 0 && !missing;
            EXPECT_EQ(wrote, setting.good);
            // out stays empty for every failure and for the mail rows, which write only to drop.
            EXPECT_EQ(fs::is_empty(file("out")), !setting.good || row.output == "drop/");
            // Neither success nor these failures set the last-error code.
            EXPECT_EQ(k.Call("GetLastErrorCode"), Variant::Short(0));
        }
    }
    unsetenv(exportcontrol::mail::kMailDropVariable);

    // The copies and the cabinet take their files from the arguments.
    Control k;
    fs::create_directories(file("out"));
    EXPECT_EQ(k.Call("ExportTPS", {S(script), S(out + "copy.tps")}), Variant::Bool(true));
    EXPECT_EQ(fs::file_size(out + "copy.tps"), fs::file_size(script));
    EXPECT_EQ(k.Call("PackCAB", {S(script), S("hello.tps"), S(out + "hello.zip")}), Variant::Bool(true));
    // The cabinet is asked for as hello.zip, yet it is expected as hello.cab.
    EXPECT_GT(fs::file_size(out + "hello.cab"), 0u);
    EXPECT_EQ(k.Call("ExportTPS", {S(file("gone.tps")), S(out + "none.tps")}), Variant::Bool(false));
    EXPECT_EQ(k.Call("PackCAB", {S(file("gone.tps")), S("gone.tps"), S(out + "gone.cab")}), Variant::Bool(false));
    // A failed copy leaves no target file.
    EXPECT_FALSE(fs::exists(out + "none.tps"));
    EXPECT_EQ(k.Call("GetLastErrorCode"), Variant::Short(0));
    EXPECT_TRUE(boxes.empty());
}

// A package method of an install folder without its players answers FALSE and names the
// missing one in the diagnostics (the methods answer only TRUE or FALSE).
TEST_F(QvPackControl, APackageWithoutItsPlayerNamesIt) {
    const std::string source = std::getenv("QV_SOURCE_DIR");
    const struct {
        const char* method;
        const char* missing;
    } rows[] = {{"PackExe", "postplayer.exe"}, {"ExportFrame", "stillplayer.exe"}};
    for (const auto& row : rows) {
        // Capture collects diagnostics for its own lifetime. This fresh root has no player
        // programs, so each package method fails on its player.
        platform::diag::Capture said;
        Control k;
        k.Put("TjmName", Variant::String(source + "/data/models/astronaut.tjm"));
        k.Put("TpsName", Variant::String(source + "/data/samples/greeting.tps"));
        EXPECT_EQ(k.Call(row.method, {Variant::String(file("talk.exe"))}), Variant::Bool(false)) << row.method;
        EXPECT_NE(said.joined().find(std::string("has no ") + row.missing), std::string::npos) << said.joined();
        // Nothing is written at the target when the player is missing.
        EXPECT_FALSE(std::filesystem::exists(file("talk.exe"))) << row.method;
    }
}

TEST_F(QvPackControl, PersistsItsSetInOrderAndResetsIt) {
    Control k;
    PropertyBag saved;
    ASSERT_EQ(k.c->Save(&saved), S_OK);
    // Save writes _Version, then this fixed list. TjmName, TpsName and the FP values are outside
    // the persisted set.
    EXPECT_EQ(saved.names(),
              (std::vector<std::string>{"_Version", "BackColor", "ForeColor", "BorderStyle", "PosX", "PosY", "SizeW",
                                        "SizeH", "ControlStyle", "MenuStyle", "AutoPlay", "TextStyle", "FontName",
                                        "FontSize", "FontStyle", "LifeMode", "Transparent", "AutoLoop", "FitFrame",
                                        "FrameAngle", "PackType"}));

    // A stored set comes back; what it lacks takes the default; other properties stay.
    k.Put("TjmName", Variant::String("a.tjm"));
    // Properties outside the set are changed before Load to show that it leaves them.
    k.Put("FPScale", Variant::Float(2));
    PropertyBag bag;
    bag.Write("SizeW", Variant::Long(320));
    bag.Write("FontName", Variant::String("DejaVu Sans"));
    // Strings are read into the property's type: "True" reads as true, while the unreadable
    // "ninety" gives 0.
    bag.Write("AutoLoop", Variant::String("True"));
    bag.Write("FrameAngle", Variant::String("ninety"));
    ASSERT_EQ(k.c->Load(bag), S_OK);
    EXPECT_EQ(k.Get("SizeW"), Variant::Long(320));
    // SizeH was not in the bag, so it takes its default of 280.
    EXPECT_EQ(k.Get("SizeH"), Variant::Long(280));
    EXPECT_EQ(k.Get("FontName"), Variant::String("DejaVu Sans"));
    EXPECT_EQ(k.Get("AutoLoop"), Variant::Bool(true));
    EXPECT_EQ(k.Get("FrameAngle"), Variant::Short(0));
    EXPECT_EQ(k.Get("TjmName"), Variant::String("a.tjm"));

    // ResetState returns the persisted set to its defaults and leaves TjmName and FPScale as they
    // were set.
    ASSERT_EQ(k.c->ResetState(), S_OK);
    EXPECT_EQ(k.Get("SizeW"), Variant::Long(256));
    EXPECT_EQ(k.Get("FontName"), Variant::String("MS Shell Dlg"));
    EXPECT_EQ(k.Get("AutoLoop"), Variant::Bool(false));
    EXPECT_EQ(k.Get("TjmName"), Variant::String("a.tjm"));
    EXPECT_EQ(k.Get("FPScale"), Variant::Float(2));
}

TEST_F(QvPackControl, ShowsTheMessageOfEachExportError) {
    InstallExprRes();
    struct Case {
        int code;
        const char* box;  // "" for none
    };
    // Codes 0, 1, 19, 20 and 77 show no box. The others each show one text under one of two
    // captions.
    const Case cases[] = {
        {0, ""},
        {1, ""},
        {2, "QvPack | Error in opening media file !"},
        {3, "Talking Head Export | There is not enough memory for a movie frame."},
        {5, "QvPack | Error in opening media file !"},
        {6, "QvPack | Error in reading media file !"},
        {9, "QvPack | Create Object"},
        {12, "Talking Head Export | The memory card has no room or no free name for another movie."},
        {16, "Talking Head Export | The system's Windows Media profiles are not installed; the encoder's own "
             "profiles are used."},
        {17, "QvPack | Create Object"},
        {18, "QvPack | Operate Object"},
        {19, ""},
        {20, ""},
        {77, ""},
    };
    Control k;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        boxes.clear();
        // Shown with no owner window. Every code, whether it shows a box or not, becomes the
        // last-error code.
        k.c->ShowExportError(short(c.code), nullptr);
        EXPECT_EQ(boxes, *c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
        EXPECT_EQ(k.Call("GetLastErrorCode"), Variant::Short(int16_t(c.code)));
    }
}

TEST_F(QvPackControl, ExportMediaNamesWhatIsMissing) {
    Control k;
    // No ExprRes in the install folder.
    EXPECT_EQ(k.Call("ExportMedia", {Variant::Short(4)}), Variant::Bool(false));
    // Without ExprRes the call answers FALSE with code 19, even though no model or script is set
    // yet.
    EXPECT_EQ(k.Call("GetLastErrorCode"), Variant::Short(19));

    // Once ExprRes is installed, the chooser below answers instead of a save dialog. It takes the
    // type it is given and a movie path, and returns true.
    InstallExprRes();
    // The save dialog chooses a movie.
    k.c->MediaExport().SetOutputChooser([this](short type, MediaOutput& out) {
        out.mediaType = type;
        out.outputPath = file("talk.avi");
        return true;
    });
    std::ofstream(file("m.tjm")) << "model";
    std::ofstream(file("s.tps")) << "script";
    struct Case {
        std::string tjm, tps;
    };
    // Empty names, a missing model and a folder named as the script each give code 20.
    const Case missing[] = {
        {"", ""}, {file("m.tjm"), ""}, {"", file("s.tps")}, {file("gone.tjm"), file("s.tps")},
        {file("m.tjm"), root_.path()},  // a folder is not a script
    };
    for (const Case& c : missing) {
        SCOPED_TRACE(c.tjm + " / " + c.tps);
        k.Put("TjmName", Variant::String(c.tjm));
        k.Put("TpsName", Variant::String(c.tps));
        EXPECT_EQ(k.Call("ExportMedia", {Variant::Short(4)}), Variant::Bool(false));
        EXPECT_EQ(k.Call("GetLastErrorCode"), Variant::Short(20));
    }
    // Codes 19 and 20 show no box, matching the error table in the test above.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(QvPackControl, DrawsItsWindowWhite) {
    win::SetPresenter(win::MakePresenter("headless"));
    win::WNDCLASS wc;
    // The host class is registered once per process. Its background brush is COLOR_WINDOWTEXT + 1,
    // so the host's pixels can be told apart from the control's white.
    if (!win::GetClassInfo(nullptr, "QvPackTestHost", &wc)) {
        wc = win::WNDCLASS{};
        wc.lpfnWndProc = win::DefWindowProc;
        wc.lpszClassName = "QvPackTestHost";
        wc.hbrBackground = reinterpret_cast<win::HBRUSH>(uintptr_t(win::COLOR_WINDOWTEXT + 1));
        win::RegisterClass(wc);
    }
    win::HWND host = win::CreateWindowEx(0, "QvPackTestHost", "QvPackWnd", win::WS_POPUP | win::WS_VISIBLE, 0, 0,
                                         40, 30, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    {
        // The inner scope releases the control before the host window is destroyed.
        Control k;
        win::HWND w = nullptr;
        // The control's window spans 5 to 25 on both axes of the 40 by 30 host. So (10, 10) falls
        // inside the control and (2, 2) on the host.
        ASSERT_EQ(k.c->CreateControlWindow(host, win::RECT{5, 5, 25, 25}, &w), S_OK);
        EXPECT_EQ(win::GetParent(w), host);
        k.Put("BackColor", Variant::Color(0x000000FF));  // the stock colour does not paint it
        // Pending paints run now, so ComposeWindow sees them.
        win::PaintPendingNow();
        auto image = win::ComposeWindow(host);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->at(10, 10), 0xFFFFFFFFu);
        EXPECT_NE(image->at(2, 2), 0xFFFFFFFFu);
    }
    win::DestroyWindow(host);
}

}  // namespace
