#include "modules/messenger/tests/MsgPageFixture.h"

#include <cstdio>
#include <filesystem>

#include "exportcontrol/control/QvPackIdentity.h"
#include "modules/messenger/settings/tests/FrameFixture.h"
#include "modules/messenger/main/MsgCommands.h"
#include "platform/dispatch/ClassRegistry.h"
#include "platform/dispatch/Interfaces.h"
#include "platform/win/Cursor.h"
#include "platform/win/Dialog.h"
#include "platform/win/User.h"
#include "platform/win/tests/WinTestSupport.h"

namespace msgtest {

namespace win = platform::win;
namespace fs = std::filesystem;
using platform::dispatch::Variant;

namespace {

// Only the file name is logged, so entries do not depend on the temporary folder; for example
// "…/program1/tjm/people/a.tjm" becomes "a.tjm".
std::string Name(const std::string& path) { return fs::path(path).filename().string(); }

// Every answer is read from the Script at call time, so a test can change createPlayer, loadTjm,
// loadTps or edit after the player already exists.
class FakePlayer final : public messenger::FramePlayerPort {
public:
    explicit FakePlayer(Script& s) : s_(s) {}
    int Create(win::HWND, win::DWORD) override { return s_.createPlayer; }
    // Any command other than SW_HIDE is logged as "player show".
    void Show(int cmd) override { s_.log.push_back(cmd == win::SW_HIDE ? "player hide" : "player show"); }
    void Stop() override {}
    int LoadTJM(const std::string& path) override {
        s_.log.push_back("LoadTJM " + Name(path));
        return s_.loadTjm;
    }
    int LoadTPS(const std::string& path) override {
        s_.log.push_back("LoadTPS " + Name(path));
        return s_.loadTps;
    }
    // The edit info lives in the Script, so a value a test puts in script_.edit is what the page
    // reads back, and what the page sets is visible to the test.
    frameplayer::FRAMEEDITINFO GetEditInfo() const override { return s_.edit; }
    void SetEditInfo(const frameplayer::FRAMEEDITINFO& e) override { s_.edit = e; }
    void ResetEditInfo() override { s_.log.push_back("reset"); }
    void SetEditMode(int mode) override { mode_ = mode; }
    void SendKeyDown(int mode, int key) override {
        s_.log.push_back("key " + std::to_string(mode) + " " + std::to_string(key));
    }
    // Public and only stored, never logged; stays -1 until the page sets a mode.
    int mode_ = -1;

private:
    Script& s_;
};

class FakeView final : public modules::IHtmlView {
public:
    // Makes a real child window of class "QvMsgTestPlain", which SetUp registers, so a view can
    // only be built after SetUp has run.
    FakeView(Script& s, win::HWND parent) : s_(s) {
        window_ = win::CreateWindowEx(0, "QvMsgTestPlain", "view", win::WS_CHILD, 0, 0, 10, 10, parent, nullptr,
                                      nullptr, nullptr);
    }
    ~FakeView() override {
        if (window_) win::DestroyWindow(window_);
    }
    // Navigation always succeeds and only the page's file name is logged.
    bool Navigate(const std::string& page, std::string*) override {
        s_.log.push_back("navigate " + Name(page));
        return true;
    }
    void Refresh() override { s_.log.push_back("refresh"); }
    int AccessPlayerObject(int action) override {
        s_.log.push_back("player object " + std::to_string(action));
        return 0;
    }
    win::HWND Window() const override { return window_; }
    bool PreTranslateMessage(win::MSG*) override { return false; }

private:
    Script& s_;
    win::HWND window_ = nullptr;
};

class FakeChooser final : public modules::LaunchFileChooser {
public:
    explicit FakeChooser(Script& s) : s_(s) {}
    bool Choose(modules::LaunchDialog, win::HWND, const std::string& filter, const std::string&,
                std::string* chosen) override {
        s_.log.push_back("file dialog " + filter);
        // An empty openFile reports a cancelled dialog and leaves *chosen untouched.
        if (s_.openFile.empty()) return false;
        *chosen = s_.openFile;
        return true;
    }

private:
    Script& s_;
};

class FakeParts final : public messenger::MsgPageParts {
public:
    // The chooser shares the same Script and is owned by the parts, so the pointer LaunchChooser
    // returns lives as long as the parts do.
    explicit FakeParts(Script& s) : s_(s), chooser_(s) {}
    // Counts the players made and keeps the cursors pointer, which the cursor test compares with
    // the page's own.
    std::unique_ptr<messenger::FramePlayerPort> MakePlayer(const frameplayer::STILLPLAYERINFO& setup, win::HINSTANCE,
                                                           modules::ModuleCursors* cursors) override {
        ++s_.players;
        s_.playerCursors = cursors;
        s_.log.push_back("new player " + Name(setup.content));
        return std::make_unique<FakePlayer>(s_);
    }
    std::unique_ptr<modules::IHtmlView> MakeHtmlView(CQVZOProcBase*, win::HWND parent, const win::RECT&, win::DWORD,
                                                     int) override {
        return std::make_unique<FakeView>(s_, parent);
    }
    // Records the hand cursor's name, and writes formatChosen to *chosen even when formatOk is
    // false.
    bool RunFormatDialog(CQVZOProcBase*, int format, panel::CControlPreload*, win::HCURSOR hand, int* chosen) override {
        s_.log.push_back("format dialog " + std::to_string(format));
        s_.formatHand = win::CursorName(hand);
        *chosen = s_.formatChosen;
        return s_.formatOk;
    }
    // As with the launch chooser, an empty saveAs means cancelled and *chosen is not written.
    bool ChooseSaveFile(win::HWND, const std::string& filter, const char*, const std::string&,
                        std::string* chosen) override {
        s_.log.push_back("save dialog " + filter);
        if (s_.saveAs.empty()) return false;
        *chosen = s_.saveAs;
        return true;
    }
    modules::LaunchFileChooser* LaunchChooser() override { return &chooser_; }

private:
    Script& s_;
    FakeChooser chooser_;
};

// Only default handling: windows of this class serve as parents and hosts, with no behaviour of
// their own.
win::LRESULT PlainProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return win::DefWindowProc(h, m, w, l); }

}  // namespace

// Creation is retried on every call while no instance exists, and the instance is not released
// here, so the one probe and the log behind it persist across tests, which is why SetUp and Fresh
// clear the log.
platform::dispatch::IControlObject* Probe() {
    static platform::dispatch::IControlObject* probe = nullptr;
    if (!probe)
        platform::dispatch::CreateInstance(exportcontrol::kQvPackClsid, platform::dispatch::IID_IControlObject,
                                           reinterpret_cast<void**>(&probe), nullptr);
    return probe;
}


// For example (5,1) and (10,3) are inside, (0,0) and (11,3) are outside, and the isolated corner
// pixel (0,7) must still appear in any region built from the mask.
bool InShape(int x, int y) {
    // A cross: a bar across rows 3-4 and a bar down columns 5-6, and one lone pixel.
    return (y >= 3 && y <= 4 && x >= 1 && x <= 10) || (x >= 5 && x <= 6 && y >= 1 && y <= 6) || (x == 0 && y == 7);
}

// Writes one line per launch, missing strings as "-"; for example "fitting {m, -, -, -, 3}". The
// returned launchAnswer lets a test make a launch fail.
int Host::Take(const char* editor, QVZOLAUNCHINFO* info) {
    auto s = [](const char* p) { return std::string(p ? p : "-"); };
    calls.push_back(std::string(editor) + " {" + s(info->lpszModel) + ", " + s(info->lpszScript) + ", " +
                    s(info->lpszImport) + ", " + s(info->lpszCategory) + ", " + std::to_string(info->nFunction) + "}");
    return launchAnswer;
}

std::unique_ptr<messenger::MsgPageParts> MakeFakeParts(Script& script) { return std::make_unique<FakeParts>(script); }

// The order matters: the base fixture provides folder, the library must register before the probe
// can exist, the program folder and content precede the module path, and the log is cleared last
// so each test starts empty.
void MsgPageTest::SetUp() {
    PanelTest::SetUp();
    std::string error;
    ASSERT_TRUE(platform::dispatch::Succeeded(platform::dispatch::RegisterLibrary(FAKE_EXPORT_PATH, false, &error)))
        << error;
    win::WNDCLASS wc{};
    // Window classes outlive a test within the process, so the class is registered only when it is
    // not already known.
    if (!win::GetClassInfo(nullptr, "QvMsgTestPlain", &wc)) {
        wc = win::WNDCLASS{};
        wc.lpfnWndProc = &PlainProc;
        wc.lpszClassName = "QvMsgTestPlain";
        win::RegisterClass(wc);
    }
    MakeProgram();
    // The page's layout: its 27 children in a grid, the frame area "Browse" below them.
    std::vector<panel::CNTCHILDREC> records;
    // Child i sits in column i % 9 and row i / 9, 8 units apart; for example i = 10 gives (10,
    // 10). "Browse" instead gets a 60 x 40 area at (10, 30).
    for (size_t i = 0; i < messenger::kMsgChildren.size(); ++i) {
        const std::string name = messenger::kMsgChildren[i];
        records.push_back(name == "Browse" ? paneltest::Rec(name, 10, 30, 60, 40)
                                           : paneltest::Rec(name, 2 + int(i % 9) * 8, 2 + int(i / 9) * 8, 6, 6));
    }
    // The edit buttons' pressed looks, image children of theirs as the shipped skin has them.
    for (int code = messenger::kCmdHome; code <= messenger::kCmdMove; ++code) {
        // Indexing records by the command code relies on each code from kCmdHome through kCmdMove
        // equalling that button's index in kMsgChildren.
        const panel::CNTCHILDREC& button = records[size_t(code)];
        records.push_back(paneltest::Rec("_" + std::to_string(code), button.resp.x, button.resp.y, 6, 6, 10, 0));
    }
    // program_ is folder.path() plus "/programN", so the file name "programN" plus "/content/" is
    // the content path relative to folder, which WriteCnt and WriteBmp expect.
    const std::string content = fs::path(program_).filename().string() + "/content/";
    folder.WriteCnt(content + "2.cnt", paneltest::ContentWith(records));
    folder.WriteCnt(content + "message.cnt", paneltest::ContentWith({paneltest::Rec("ok", 2, 2, 6, 6)}));
    folder.WriteBmp(content + "bg.bmp", 100, 80,
                    [](int x, int y) { return x == 0 && y == 0 ? win::RGB(255, 255, 255) : win::RGB(128, 128, 128); });
    folder.WriteBmp(content + "face.bmp", 40, 200, paneltest::FaceColour);
    // White inside the cross and black elsewhere, at exactly kShapeWidth x kShapeHeight, the
    // picture the frame-area test compares pixel by pixel.
    folder.WriteBmp(content + "2_m.bmp", kShapeWidth, kShapeHeight,
                    [](int x, int y) { return InShape(x, y) ? win::RGB(255, 255, 255) : win::RGB(0, 0, 0); });
    // Keeps a trailing slash; snprintf cuts the path to the buffer size.
    std::snprintf(CQVZOProcBase::m_tszModulePath, sizeof CQVZOProcBase::m_tszModulePath, "%s/", program_.c_str());
    // Every modal dialog ends with IDOK at once, so no test waits on a dialog.
    win::SetDialogResponder([](win::HWND dialog) { win::EndDialog(dialog, win::IDOK); });
    main_ = win::CreateWindowEx(0, "QvMsgTestPlain", "main", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 200, 150, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(main_, nullptr);
    host_ = std::make_unique<Host>(main_);
    // The parts hold a reference to script_, which is declared before page_ and so outlives it.
    page_ = std::make_unique<CMsgMainCnt>(MakeFakeParts(script_));
    page_->m_pHost = host_.get();
    ClearExport();
}

void MsgPageTest::MakeProgram() {
    // The counter persists across tests, so each call names a new folder (program1, program2, …)
    // and a rebuilt page never sees files left by an earlier one.
    static int made = 0;
    program_ = folder.path() + "/program" + std::to_string(++made);
    frametest::MakeProgramFolder(program_);
    fs::create_directories(program_ + "/content");
}

void MsgPageTest::Fresh() {
    // The page is destroyed before script_ is reset, because its fakes still log into script_
    // while it is torn down.
    page_->DestroyProc();
    page_.reset();
    CQVZOProcBase::FinalDeconstructor();
    script_ = {};
    const std::string old = program_;
    MakeProgram();
    // Copies the generated layout and pictures into the new folder, because MakeProgram creates
    // only the program files and an empty content folder.
    fs::copy(old + "/content", program_ + "/content", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::snprintf(CQVZOProcBase::m_tszModulePath, sizeof CQVZOProcBase::m_tszModulePath, "%s/", program_.c_str());
    page_ = std::make_unique<CMsgMainCnt>(MakeFakeParts(script_));
    page_->m_pHost = host_.get();
    ClearExport();
    // The registration result is not checked here, unlike in SetUp.
    platform::dispatch::RegisterLibrary(FAKE_EXPORT_PATH, false);
}

void MsgPageTest::TearDown() {
    if (page_) page_->DestroyProc();
    page_.reset();
    if (main_) win::DestroyWindow(main_);
    // Messages still queued for the destroyed windows are drained before the next test starts.
    wintest::Pump();
    win::SetDialogResponder(nullptr);
    CQVZOProcBase::FinalDeconstructor();
    CQVZOProcBase::m_tszModulePath[0] = 0;
    PanelTest::TearDown();
}

void MsgPageTest::Enter() {
    // A failed assertion returns only from Enter; the calling test goes on running.
    ASSERT_EQ(page_->InitProc(), 1) << page_->lastErrorDetail();
    ASSERT_EQ(page_->StartProc(), 1);
    page_->ActiveProc();
}

// The probe returns the log as one string of ';'-ended entries. With methodsOnly, only entries
// holding '(' are kept; for example "AutoLoop=true;SendMail(4);" gives "SendMail(4);".
std::string MsgPageTest::ExportLog(bool methodsOnly) {
    Variant result;
    if (!Probe()) return "<no export control>";
    Probe()->Invoke(99, platform::dispatch::InvokeKind::Method, {}, &result, nullptr);
    const std::string all = result.stringValue();
    if (!methodsOnly) return all;
    std::string methods;
    for (size_t at = 0; at < all.size();) {
        const size_t end = all.find(';', at);
        const std::string entry = all.substr(at, end - at);
        if (entry.find('(') != std::string::npos) methods += entry + ";";
        // A last entry without ';' gives end == npos, takes the rest of the string and ends the
        // loop.
        at = end == std::string::npos ? all.size() : end + 1;
    }
    return methods;
}

void MsgPageTest::ClearExport() {
    if (Probe()) Probe()->Invoke(97, platform::dispatch::InvokeKind::Method, {}, nullptr, nullptr);
}

void MsgPageTest::Refuse(int dispid) {
    // The dispatch id goes as a 16-bit short, followed by false.
    const Variant a[2] = {Variant::Short(int16_t(dispid)), Variant::Bool(false)};
    Probe()->Invoke(98, platform::dispatch::InvokeKind::Method, a, nullptr, nullptr);
}

// The index from GetChildByName is not checked before the click.
void MsgPageTest::Click(const char* name) { page_->ChildClick(page_->GetChildByName(name), name); }

}  // namespace msgtest
