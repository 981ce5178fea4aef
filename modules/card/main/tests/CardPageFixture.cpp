/*
 * A fixture that builds a throwaway install folder around a card page and drives it as a user
 * would. The folder holds skins, layouts, a card and its template, a model, a script, and an .htm
 * handler that writes to a file. SetUp also registers the libraries, answers every dialog with OK,
 * and creates a host window and Host. Make creates the page and runs InitProc, Enter runs
 * StartProc then ActiveProc, and Click finds a child by name and clicks it; tests call them in
 * that order. TearDown destroys the page before the window and resets the static state it set.
 */
#include "modules/card/main/tests/CardPageFixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "modules/card/main/CardCommands.h"
#include "modules/card/settings/tests/CardFixture.h"
#include "modules/common/ChoicePageParams.h"
#include "platform/dispatch/ClassRegistry.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Dialog.h"
#include "platform/win/User.h"
#include "platform/win/registry/Registry.h"
#include "platform/win/tests/WinTestSupport.h"

namespace cardpagetest {

namespace win = platform::win;
namespace fs = std::filesystem;
using paneltest::Rec;

namespace {

std::string Source(const std::string& relative) {
    // Without QV_SOURCE_DIR, the source tree is taken as three folders above the working
    // directory.
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root ? root : "../../..") + "/" + relative;
}

void SetDefault(const std::string& key, const std::string& value) {
    win::HKEY k = nullptr;
    // ASSERT in this void helper only returns from the helper; the test goes on.
    ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, win::KEY_WRITE, nullptr, &k,
                                  nullptr),
              win::ERROR_SUCCESS);
    // The empty name sets the key's default value. The size counts the closing NUL that REG_SZ
    // data carries.
    win::RegSetValueEx(k, "", 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(value.c_str()),
                       win::DWORD(value.size() + 1));
    win::RegCloseKey(k);
}

// A null field shows as "-", so every slot of a launch record stays visible.
std::string Text(const char* s) { return s ? s : "-"; }

}  // namespace

// Records each editor launch as the editor name, a space, then
// model|script|import|category|function, and answers launchAnswer. For example, editor "e" with
// only model "a.tjm" and function 2 gives "e a.tjm|-|-|-|2".
int Host::Take(const char* editor, QVZOLAUNCHINFO* info) {
    launches.push_back(std::string(editor) + " " + Text(info->lpszModel) + "|" + Text(info->lpszScript) + "|" +
                       Text(info->lpszImport) + "|" + Text(info->lpszCategory) + "|" + std::to_string(info->nFunction));
    return launchAnswer;
}

std::string CardPageTest::Install(const std::string& name) const {
    return folder.path() + "/share/talkinghead/" + name;
}

std::string CardPageTest::Albums(const std::string& name) const { return folder.path() + "/data/" + name; }

// One record per command-table row up to kMappingEnd, except the one named in without. Browse and
// FontTool get large fixed boxes. The rest are 4×4 in rows of six: the 8th, n = 7, lands at x 60+5
// = 65, y 22+8 = 30.
void CardPageTest::WritePageLayout(const std::string& without) {
    std::vector<panel::CNTCHILDREC> records;
    int n = 0;
    for (const panel::CCntMapping& row : card::main::CardCommandTable()) {
        if (row.code == panel::kMappingEnd) break;
        const std::string name = row.name;
        if (name == without) continue;
        if (name == "Browse") {
            records.push_back(Rec(name, 0, 0, 60, 60));
        } else if (name == "FontTool") {
            records.push_back(Rec(name, 60, 0, 40, 20));
        } else {
            records.push_back(Rec(name, 60 + (n % 6) * 5, 22 + (n / 6) * 8, 4, 4));
            ++n;
        }
    }
    folder.WriteCnt("share/talkinghead/content/1.cnt", paneltest::ContentWith(records));
}

void CardPageTest::WriteSkins() {
    const std::string content = Install("content");
    fs::create_directories(content);
    for (const char* bitmap : {"bg.bmp", "face.bmp"})
        fs::copy_file(folder.file(bitmap), content + "/" + bitmap, fs::copy_options::overwrite_existing);
    WritePageLayout();
    // One list skin, shared by the three files below.
    const panel::ContentFileImage skin = paneltest::ContentWith({
        Rec("#LIST", 0, 0, 50, 78, -1), Rec("#LISTBK", 2, 2, 36, 74, -1), Rec("#LISTTX", 4, 4, 32, 70, -1),
        Rec("#LISTSC", 40, 2, 8, 74, -1), Rec("SCRUP", 40, 2, 8, 8, -1), Rec("#SCROLL", 40, 10, 8, 58, -1),
        Rec("#SCRROLL", 41, 11, 6, 56, -1), Rec("SCRBTN", 41, 20, 6, 10, -1), Rec("SCRDN", 40, 68, 8, 8, -1),
    });
    for (const char* name : {"message.cnt", "listbar.cnt", "Textbar.cnt"})
        folder.WriteCnt(std::string("share/talkinghead/content/") + name, skin);
    folder.WriteCnt("share/talkinghead/content/TxtTB.cnt",
                    paneltest::ContentWith({Rec("%Bold", 2, 2, 10, 10, 10, 0), Rec("%Italic", 14, 2, 10, 10, 10, 0),
                                            Rec("%ULine", 26, 2, 10, 10, 10, 0), Rec("Color", 38, 2, 10, 10, 10, 0),
                                            Rec("#FontName", 2, 20, 40, 12), Rec("FontName", 42, 20, 10, 12, 10, 0),
                                            Rec("#FontSize", 56, 20, 20, 12), Rec("FontSize", 76, 20, 10, 12, 10, 0)}));
    for (modules::ChoiceKind kind : {modules::ChoiceKind::Card, modules::ChoiceKind::Model, modules::ChoiceKind::Script}) {
        const modules::ChoicePageParams& params = modules::CardChoicePage(kind);
        std::vector<panel::CNTCHILDREC> records;
        for (size_t i = 0; i < params.children.size(); ++i)
            records.push_back(std::string(params.children[i]) == "Album" ? Rec("Album", 2, 30, 60, 40)
                                                                          : Rec(params.children[i], 2 + int(i) * 7, 10, 6, 6));
        folder.WriteCnt(std::string("share/talkinghead/content/") + params.layout, paneltest::ContentWith(records));
    }
    folder.WriteCnt("share/talkinghead/content/1-4.cnt",
                    paneltest::ContentWith({Rec("Card", 10, 10, 60, 50), Rec("Ok", 2, 2, 6, 6), Rec("Close", 10, 2, 6, 6),
                                            Rec("#head", 20, 2, 6, 6)}));
    // These files only need to exist, so each gets one character.
    for (const char* name : {"album-1.cnt", "album-2.cnt", "album-3.cnt", "toolbar_l.cnt", "toolbar_LL.cnt",
                             "album-bg-l.bmp", "album-bg-r.bmp"})
        folder.WriteText(std::string("share/talkinghead/content/") + name, "x");

}

void CardPageTest::SetUp() {
    // The card's player plays into no sound device and shows in no window.
    setenv("QV_AUDIO", "null", 0);
    setenv("QV_PRESENTER", "headless", 0);
    PanelTest::SetUp();
    paneltest::WriteStandardBitmaps(folder);
    std::string error;
    // The library is registered before the page needs it; on failure its error text is printed.
    ASSERT_TRUE(platform::dispatch::Succeeded(platform::dispatch::RegisterLibrary(FAKE_ALBUM_PATH, false, &error)))
        << error;
    ASSERT_TRUE(platform::dispatch::Succeeded(platform::dispatch::RegisterLibrary(QVPHOTOPLAYER_PATH, false, &error)))
        << error;

    // The install folder: the page's skins, the choice pages' files, the card data.
    WriteSkins();
    const std::string install = Install();
    // Install() ends in "/", and MakeProgramFolder is given the path without it.
    cardtest::MakeProgramFolder(install.substr(0, install.size() - 1));
    // The card's layout: play area, the three texts, the buttons; its page template.
    const std::string card = Install("card/cat1/");
    // Default copy options fail if the target already exists.
    for (const char* bitmap : {"bg.bmp", "face.bmp"}) fs::copy_file(folder.file(bitmap), card + bitmap);
    folder.WriteCnt("share/talkinghead/card/cat1/sunny.cnt",
                    paneltest::ContentWith({Rec("#QVArea", 2, 2, 40, 44), Rec("Receiver", 50, 2, 46, 12),
                                            Rec("Content", 50, 16, 46, 30), Rec("Play", 2, 50, 12, 12, 10, 0),
                                            Rec("Pause", 16, 50, 12, 12, 10, 0), Rec("Stop", 30, 50, 12, 12, 10, 0),
                                            Rec("Sender", 50, 50, 46, 12)}));
    // The template's %-tokens are left for the page to fill when it writes a card page.
    folder.WriteText("share/talkinghead/card/cat1/sunny.htm",
                     "<html><body background=\"%BG\" width=%CW height=%CH>%MID<img src=\"%PYI\"><img src=\"%LD\">"
                     "<div id=\"card\" style=\"width: %CWpx; height: %CHpx; background-image: url('%BG')\">"
                     "<div id=\"qvhead\" style=\"position: absolute; left: %4px; top: %5px; width: %6px; "
                     "height: %7px\"></div></div>"
                     "<script>var o='%PYO';</script></body></html>\r\n");
    // Removed first, since the copies below do not overwrite.
    fs::remove(Install("tjm/people/a.tjm"));
    fs::remove(Install("tps/hello/a.tps"));
    fs::copy_file(Source("data/models/astronaut.tjm"), Install("tjm/people/a.tjm"));
    fs::copy_file(Source("data/samples/greeting.tps"), Install("tps/hello/a.tps"));
    // The MIME head a saved .mht starts with; the save test checks "MIME-Version: 1.0" at its
    // start.
    folder.WriteText("share/talkinghead/header.ini",
                     "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"----=_NextPart_Parlamo\"; "
                     "type=\"text/html\"\r\n\r\n------=_NextPart_Parlamo\r\nContent-Type: text/html; "
                     "charset=\"iso-8859-1\"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n");

    // Pages open in a "browser" that notes them.
    const std::string script = folder.file("browser.sh");
    // The "browser" appends its first argument, the opened page, as a line of opened.txt.
    std::ofstream(script) << "printf '%s\\n' \"$1\" >> '" << folder.file("opened.txt") << "'\n";
    // .htm is mapped to a class whose open command runs the script with the page in place of %1.
    SetDefault(".htm", "QvCardTest.Page");
    SetDefault("QvCardTest.Page\\shell\\open\\command", "/bin/sh " + script + " %1");

    // snprintf stops at the buffer's size and always ends the string.
    std::snprintf(CQVZOProcBase::m_tszModulePath, sizeof CQVZOProcBase::m_tszModulePath, "%s", install.c_str());
    // The page's own message boxes are panel dialogs: each is ended as soon as it shows.
    win::SetDialogResponder([](win::HWND dialog) { win::EndDialog(dialog, win::IDOK); });

    wintest::EnsureClass("CardPageTestMain", win::DefWindowProc);
    // A visible 300×200 popup window that the Host is built around.
    window = win::CreateWindowEx(0, "CardPageTestMain", "main", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    host = std::make_unique<Host>(window);
}

void CardPageTest::TearDown() {
    // The responder is cleared first, then the page is destroyed before the window it lives in.
    // Each pump handles the messages those steps queue.
    win::SetDialogResponder(nullptr);
    if (page) page->DestroyProc();
    page.reset();
    Pump();
    win::DestroyWindow(window);
    Pump();
    // Static state set by this test is reset so it does not carry into the next one.
    CQVZOProcBase::FinalDeconstructor();
    CQVZOProcBase::SetPreview(0);
    CQVZOProcBase::m_tszModulePath[0] = 0;
    PanelTest::TearDown();
}

void CardPageTest::Make() {
    page = std::make_unique<CCardMainCnt>();
    // The host and dialogs are set before InitProc, which must return 1.
    page->m_pHost = host.get();
    page->SetDialogs(&dialogs);
    ASSERT_EQ(page->InitProc(), 1);
}

void CardPageTest::Enter() {
    ASSERT_EQ(page->StartProc(), 1);
    page->ActiveProc();
}

void CardPageTest::Click(const char* child) {
    const int index = page->GetChildByName(child);
    // A name the page does not know fails here and skips the click.
    ASSERT_GE(index, 0) << child;
    page->ChildClick(index, child);
}

void CardPageTest::Pump() { wintest::Pump(); }

// Builds a 29-field card line joined by "||". A field of 0 or more replaces that one value; -1
// keeps the defaults. Unset fields stay empty, so runs such as "||||" appear. For example, field 1
// "Rainy" replaces "Sunny".
std::string CardPageTest::CardItem(int field, const std::string& value) const {
    std::vector<std::string> f(29);
    f[0] = Albums("card/cat1/sunny.jpg");
    f[1] = "Sunny";
    f[2] = "sunny.cnt";
    f[3] = ".jpg";
    f[4] = "sunny.htm";
    f[5] = "Arial";
    f[6] = "14";
    f[7] = "1";
    f[11] = "To Anna";
    f[18] = "Hello%r%nthere";
    f[25] = "Bob";
    f[26] = "tune2.mid";
    f[27] = "rain.js";
    f[28] = Albums("card/cat1/");
    if (field >= 0) f[size_t(field)] = value;
    std::string text;
    for (size_t i = 0; i < f.size(); ++i) text += (i ? "||" : "") + f[i];
    return text;
}

}  // namespace cardpagetest
