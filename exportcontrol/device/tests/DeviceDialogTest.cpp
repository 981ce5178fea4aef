// The device dialog against card roots made by the tests: the profile's rules, finding the
// card and its export folder, naming the movie, and the dialog driven headless.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "exportcontrol/device/DeviceDialog.h"
#include "exportcontrol/device/DeviceProfileFile.h"
#include "exportcontrol/device/RemovableDrives.h"
#include "exportcontrol/savedialog/tests/FakeSaveDialogHost.h"
#include "platform/io/IniFile.h"
#include "platform/io/UserFolders.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Dialog.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"

using namespace exportcontrol;
namespace fs = std::filesystem;
namespace win = platform::win;

namespace {

// Files of the source tree are found from QV_SOURCE_DIR, or from three folders up when that
// variable is unset; used to load the ExprRes resources.
std::string Source(const std::string& relative) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root ? root : "../../..") + "/" + relative;
}

// Box texts are the ExprRes numbers, so the tests see which box came.
class NumberedHost : public test::FakeSaveDialogHost {
public:
    // Every text is its resource number, except 61878, which keeps a "%s" so the formatted name
    // shows up in the box, e.g. "61878 IMGA0000.mov".
    std::string ResourceString(int id) const override { return id == 61878 ? "61878 %s" : std::to_string(id); }
    std::vector<int> answers;  // the next boxes' answers, then OK
    // Each box text is recorded in `boxes`; queued answers are used in order, and IDOK once the
    // queue is empty.
    int MessageBox(win::HWND, const std::string& text, const std::string&, win::UINT) override {
        boxes.push_back(text);
        if (answers.empty()) return win::IDOK;
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
};

// Creates the missing folders, then writes one byte so the name scans see an existing file.
void Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

// Each test gets a fresh folder with two card roots, cardA (drive 0) and cardB (drive 1), a folder
// "outside" of them, and a profile path that the test fills.
class DeviceCards : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart; remove_all clears what an aborted run left
        // behind.
        dir = fs::path(::testing::TempDir()) / ("device-dialog-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "cardA");
        fs::create_directories(dir / "cardB");
        fs::create_directories(dir / "outside");
        profile = (dir / "qvdevice.ini").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    void Profile(const std::string& text) { std::ofstream(profile) << text; }
    // A dialog over the two card roots, with device `device` chosen when not -1.
    CDeviceDialog& Dialog(int device = -1, int cardDrive = -1) {
        // Each call replaces the previous dialog, so a reference returned by an earlier call must
        // not be used after the next call.
        made = std::make_unique<CDeviceDialog>(host, nullptr, nullptr, 0);
        made->SetProfilePath(profile);
        made->SetDrives({(dir / "cardA").string(), (dir / "cardB").string()});
        made->SetDefaultFolder((dir / "outside").string() + "/");
        // Devices are loaded from the profile before one is selected, since SelectDevice picks by
        // list position.
        made->LoadDevices();
        if (device >= 0) made->SelectDevice(device);
        made->SetCardDrive(cardDrive);
        return *made;
    }

    NumberedHost host;
    fs::path dir;
    std::string profile;
    std::unique_ptr<CDeviceDialog> made;
};

// Each case writes a lone [Device_1] section. Digits are clamped: FileDigit 0 gives 1 and 12 gives
// 9, ExportDigit 15 gives 9 and -3 gives 1. The defaults are 4, 0, ".jpg", "unknow" and "mov".
// Refused sections (non-empty error) still report the values that were read.
TEST(DeviceSectionRules, ValuesLeavingTheCardAreRefusedAndDigitsClamped) {
    const fs::path ini = fs::path(::testing::TempDir()) / ("device-rules-" + std::to_string(getpid()) + ".ini");
    struct Case {
        const char* keys;
        bool usable;
        int fileDigit, exportDigit;
        const char* thumbExt;
    };
    const Case cases[] = {
        {"", true, 4, 0, ".jpg"},
        {"FileDigit=0\nExportDigit=15\n", true, 1, 9, ".jpg"},
        {"FileDigit=12\nExportDigit=-3\n", true, 9, 1, ".jpg"},
        {"DataLocate=..\n", false, 4, 0, ".jpg"},
        {"DataLocate=DCIM/100\n", false, 4, 0, ".jpg"},
        {"ExportFolder=a\\b\n", false, 4, 0, ".jpg"},
        {"ExportFolder=..%s\nExportDigit=3\n", false, 4, 3, ".jpg"},
        {"FilePrefix=../IMGA\n", false, 4, 0, ".jpg"},
        {"ThumbExt=/.jpg\n", false, 4, 0, "/.jpg"},
        {"CheckLocate=2\nCheckLocate1=DMIC\nCheckLocate2=DMIC\\100ABCDE\n", true, 4, 0, ".jpg"},
        {"CheckLocate=1\nCheckLocate1=..\\etc\n", false, 4, 0, ".jpg"},
        {"CheckLocate=1\nCheckLocate1=/etc\n", false, 4, 0, ".jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Opening with std::ofstream truncates, so each case sees only its own keys.
        std::ofstream(ini) << "[Device_1]\n" << c.keys;
        const DeviceSection d = ReadDeviceSection(ini.string(), 1);
        EXPECT_EQ(d.error.empty(), c.usable) << d.error;
        EXPECT_EQ(d.fileDigit, c.fileDigit);
        EXPECT_EQ(d.exportDigit, c.exportDigit);
        EXPECT_EQ(d.thumbExt, c.thumbExt);
        EXPECT_EQ(d.name, "unknow");
        EXPECT_EQ(d.mediaType, "mov");
    }
    std::ofstream(ini) << "[Device_1]\nCheckLocate=2\nCheckLocate1=DMIC\nCheckLocate2=DMIC\\100ABCDE\n";
    // A backslash in a CheckLocate entry becomes '/', and the entries keep their order.
    EXPECT_EQ(ReadDeviceSection(ini.string(), 1).checkLocate, (std::vector<std::string>{"DMIC", "DMIC/100ABCDE"}));
    fs::remove(ini);
}

// The section named UNKNOW at position 0 is not listed. MyDevice is a 0-based position: 2 is out
// of range for two devices, and it falls to 0 like -1 or a missing key.
TEST_F(DeviceCards, AListPositionReadsItsOwnSectionAndMyDeviceIsClamped) {
    struct Case {
        const char* main;
        int myDevice;
    };
    const Case cases[] = {{"MyDevice=1", 1}, {"MyDevice=2", 0}, {"MyDevice=-1", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.main);
        Profile(std::string("[Main]\nDeviceCount=2\n") + c.main +
                "\n[Device_1]\nName=UNKNOW\nDataLocate=ONE\n[Device_2]\nName=Cam\nDataLocate=TWO\n");
        CDeviceDialog& d = Dialog();
        EXPECT_EQ(d.ListedDevices(), (std::vector<int>{1}));
        EXPECT_EQ(d.MyDevice(), c.myDevice);
    }
    CDeviceDialog& d = Dialog(1);
    // List positions count from 0 and sections from 1, so position 1 reads Device_2.
    EXPECT_EQ(d.SectionName(), "Device_2");
    EXPECT_EQ(d.Devices()[1].dataLocate, "TWO");
}

// A device's card is the first drive where every one of its CheckLocate folders exists; the result
// is the drive index.
TEST_F(DeviceCards, ACardIsFoundByAllItsMarkerFolders) {
    Profile("[Main]\nDeviceCount=2\nMyDevice=1\n"
            "[Device_1]\nName=Cam\nCheckLocate=2\nCheckLocate1=DMIC\nCheckLocate2=DMIC\\100ABCDE\n"
            "[Device_2]\nName=Phone\nCheckLocate=1\nCheckLocate1=VIDEO\n");
    fs::create_directories(dir / "cardB/DMIC");
    EXPECT_EQ(Dialog().CheckDeviceCard(0), -1) << "only the first marker";
    EXPECT_EQ(Dialog().FindDeviceCard(), -1);
    fs::create_directories(dir / "cardB/DMIC/100ABCDE");
    EXPECT_EQ(Dialog().CheckDeviceCard(0), 1);
    // The search starts at the preferred device and wraps round to the first.
    CDeviceDialog& d = Dialog();
    // MyDevice=1 (Phone) is tried first and finds no VIDEO; the search wraps to Cam, found on
    // cardB (drive 1), and MyDevice becomes Cam's position 0.
    EXPECT_EQ(d.FindDeviceCard(), 1);
    EXPECT_EQ(d.MyDevice(), 0);
    fs::create_directories(dir / "cardA/VIDEO");
    CDeviceDialog& e = Dialog();
    // Now Phone, tried first, finds VIDEO on cardA, so drive 0 is returned and MyDevice stays 1.
    EXPECT_EQ(e.FindDeviceCard(), 0);
    EXPECT_EQ(e.MyDevice(), 1);
    // A device without markers ends the search.
    Profile("[Main]\nDeviceCount=2\n[Device_1]\nName=Bare\n[Device_2]\nName=Phone\nCheckLocate=1\nCheckLocate1=VIDEO\n");
    // The default MyDevice 0 is Bare, which has no markers, so -1 comes back although cardA/VIDEO
    // exists.
    EXPECT_EQ(Dialog().FindDeviceCard(), -1);
}

// The export folder lies under DataLocate. A fixed name must exist unless ExportCreate=1. A %s
// name takes the number in ExportDigit digits within ExportMin..ExportMax, so 121 is out of range,
// 100 in two digits creates "00QVMOV", and only the first %s is replaced ("007%n").
TEST_F(DeviceCards, TheExportFolderFixedOrNumbered) {
    struct Case {
        const char* keys;
        const char* existing;  // folder made on the card first ("" none)
        const char* expected;  // relative to the card, "" for no folder
    };
    const Case cases[] = {
        {"ExportFolder=MOV\n", "DCIM/MOV", "DCIM/MOV"},
        {"ExportFolder=MOV\n", "", ""},
        {"ExportFolder=MOV\nExportCreate=1\n", "", "DCIM/MOV"},
        {"ExportFolder=%sQVMOV\nExportDigit=3\nExportMin=100\nExportMax=120\n", "DCIM/101QVMOV", "DCIM/101QVMOV"},
        {"ExportFolder=%sQVMOV\nExportDigit=3\nExportMin=100\nExportMax=120\n", "DCIM/121QVMOV", ""},
        {"ExportFolder=%sQVMOV\nExportDigit=2\nExportMin=100\nExportMax=120\nExportCreate=1\n", "", "DCIM/00QVMOV"},
        {"ExportFolder=%s%n\nExportDigit=3\nExportMin=7\nExportMax=7\nExportCreate=1\n", "", "DCIM/007%n"},
        {"ExportFolder=../MOV\nExportCreate=1\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        fs::remove_all(dir / "cardA");
        fs::create_directories(dir / "cardA");
        if (*c.existing) fs::create_directories(dir / "cardA" / c.existing);
        Profile(std::string("[Main]\nDeviceCount=1\n[Device_1]\nName=Cam\nDataLocate=DCIM\n") + c.keys);
        std::string folder;
        // Device 0 on card drive 0 (cardA); the call succeeds exactly when a folder is expected.
        EXPECT_EQ(Dialog(0, 0).FindExportFolder(folder), *c.expected != 0);
        if (*c.expected) {
            EXPECT_EQ(folder, (dir / "cardA" / c.expected).string());
            // A folder that was found and one that was created both exist when the call returns.
            EXPECT_TRUE(fs::is_directory(folder));
        }
        // The refused "../MOV" must not have been created anywhere beside the card roots.
        EXPECT_FALSE(fs::exists(dir / "MOV"));
    }
    std::string folder;
    EXPECT_FALSE(Dialog(0, -1).FindExportFolder(folder)) << "no card drive";
}

// cardA holds movies IMGA0000–0002.mov and thumbnails IMGA0000–0004.jpg. With Thumbnail=1 the next
// number follows the thumbnails (0005); with a ThumbExt or MediaType that has no files it starts
// at FileMin (0000). FileMin 1–2 are both taken and an empty range gives no name. With two digits,
// 99 stays "99" while 100 comes out as "00". The prefix is IMGA without a FilePrefix key.
TEST_F(DeviceCards, NamesFollowTheMoviesOrTheThumbnailsAndThePatterns) {
    const fs::path card = dir / "cardA/DCIM/100QVMOV";
    for (int n = 0; n < 3; ++n) Touch(card / ("IMGA000" + std::to_string(n) + ".mov"));
    for (int n = 0; n < 5; ++n) Touch(card / ("IMGA000" + std::to_string(n) + ".jpg"));
    struct Case {
        const char* keys;
        bool free;
        const char* name;
    };
    const Case cases[] = {
        {"", true, "IMGA0003.mov"},
        {"Thumbnail=1\n", true, "IMGA0005.mov"},
        {"Thumbnail=1\nThumbExt=.thm\n", true, "IMGA0000.mov"},
        {"MediaType=avi\n", true, "IMGA0000.avi"},
        {"FileMin=1\nFileMax=2\n", false, ""},
        {"FileMin=5\nFileMax=4\n", false, ""},
        {"FileDigit=2\nFileMin=99\nFileMax=103\n", true, "IMGA99.mov"},
        {"FileDigit=2\nFileMin=100\nFileMax=103\n", true, "IMGA00.mov"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Profile(std::string("[Main]\nDeviceCount=1\n[Device_1]\nName=Cam\nDataLocate=DCIM\n") + c.keys);
        // The path goes in as the folder's "*.*" pattern and comes back as the chosen file.
        std::string path = (card / "*.*").string();
        EXPECT_EQ(Dialog(0, 0).NextFreeName(path), c.free);
        if (c.free) {
            EXPECT_EQ(path, (card / c.name).string());
        }
    }

    // FileCheck_2 "aaaannnn" takes four letters then four digits. Letter case and the case of the
    // extension do not matter; "IMG0001" and "IMGA001" do not fit.
    Profile("[Main]\nDeviceCount=1\n[Device_1]\nName=Cam\nFileCheck=2\nFileCheck_1=\nFileCheck_2=aaaannnn\n");
    const struct {
        const char* name;
        bool matches;
    } names[] = {{"IMGA0001.mov", true}, {"imga0001.MOV", true}, {"MOV_0001.mov", false},
                 {"IMG0001.mov", false}, {"IMGA001", false},     {"IMGA0000.mov", true}};
    CDeviceDialog& d = Dialog(0, 0);
    for (const auto& n : names) EXPECT_EQ(d.MatchesFileCheck((card / n.name).string()), n.matches) << n.name;
    fs::create_directories(dir / "cardA/DCIM");
    Touch(dir / "cardA/DCIM/MOV_9.mov");
    // A file already on the card passes even though MOV_9 does not fit the pattern.
    EXPECT_TRUE(d.MatchesFileCheck((dir / "cardA/DCIM/MOV_9.mov").string())) << "an existing file";
}

// A path is on the card only under drive cardDrive's root plus DataLocate, compared as whole
// folder names (DCIMX and cardAX fail) and regardless of case (dcim passes). A relative path
// fails, and so does any path when no drive is set.
TEST_F(DeviceCards, OnTheCardMeansUnderItsRootAndDataFolder) {
    Profile("[Main]\nDeviceCount=1\n[Device_1]\nName=Cam\nDataLocate=DCIM\n");
    const std::string a = (dir / "cardA").string();
    const struct {
        std::string path;
        int cardDrive;
        bool onCard;
    } cases[] = {
        {a + "/DCIM/100QVMOV/IMGA0001.mov", 0, true}, {a + "/dcim/x.mov", 0, true},
        {a + "/DCIMX/x.mov", 0, false},               {a + "/x.mov", 0, false},
        {a + "/DCIM/x.mov", -1, false},               {(dir / "cardB/DCIM/x.mov").string(), 0, false},
        {a + "X/DCIM/x.mov", 0, false},               {"DCIM/x.mov", 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Dialog(0, c.cardDrive).IsOnCard(c.path), c.onCard) << c.path;
}

TEST(RemovableMountTable, RemovableDisksAndTheUsersMediaFolders) {
    const std::string table =
        "22 1 0:21 / /proc rw - proc proc rw\n"
        "30 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "31 1 8:17 / /mnt/stick rw - vfat /dev/sdb1 rw\n"
        "32 1 7:0 / /media/ann/My\\040Card rw - vfat /dev/loop0 rw\n"
        "33 1 0:50 / /run/media/ann/net rw - fuse x rw\n"
        "34 1 0:51 / /media/bob/other rw - fuse x rw\n"
        "35 1 8:17 / /mnt/stick rw - vfat /dev/sdb1 rw\n"
        "broken line\n";
    // Only 8:17 counts as removable. /proc and / are dropped, bob's media folder is dropped for
    // user ann, the repeated /mnt/stick appears once, the broken line is skipped, and "\040" is
    // read as a space.
    auto removable = [](const std::string& device) { return device == "8:17"; };
    EXPECT_EQ(RemovableMounts(table, "ann", +removable),
              (std::vector<std::string>{"/mnt/stick", "/media/ann/My Card", "/run/media/ann/net"}));
    std::string many;
    // Thirty distinct removable mounts are cut to kMaxRemovableDrives (22).
    for (int i = 0; i < 30; ++i) many += "1 1 8:17 / /mnt/s" + std::to_string(i) + " rw - vfat x rw\n";
    EXPECT_EQ(RemovableMounts(many, "", +removable).size(), kMaxRemovableDrives);

    // The override drops the trailing '/' of "/tmp/a/" and skips the empty entry between "::".
    setenv("QV_REMOVABLE_DRIVES", "/tmp/a/::/tmp/b", 1);
    EXPECT_EQ(RemovableDrives(), (std::vector<std::string>{"/tmp/a", "/tmp/b"}));
    unsetenv("QV_REMOVABLE_DRIVES");
}

// The preferred device is the user's own setting; the devices themselves stay the shipped
// ones, so a later fix of the shipped file reaches the user. A user's own full profile is
// read first.
TEST_F(DeviceCards, ThePreferredDeviceIsTheUsersAndTheShippedDevicesStayShipped) {
    const fs::path root = dir / "root";
    const fs::path shippedPath = root / "share/talkinghead/device/qvdevice.ini";
    Touch(shippedPath);
    std::ofstream(shippedPath) << "[Main]\nDeviceCount=2\nMyDevice=0\n";
    // The shipped profile is found under the data root set here; it is cleared again at the end so
    // later tests see the default root.
    platform::io::SetDataRoot(root.string());
    const std::string shipped = GetDeviceIniPath();
    EXPECT_EQ(shipped, shippedPath.string());
    EXPECT_EQ(GetMyDevice(shipped), 0);
    // The choice is saved apart from the shipped file: the path stays the shipped one and the
    // shipped MyDevice stays 0, yet GetMyDevice reads 1.
    ASSERT_TRUE(SaveMyDevice(1));
    EXPECT_EQ(GetDeviceIniPath(), shipped);
    EXPECT_EQ(GetMyDevice(shipped), 1);
    EXPECT_EQ(platform::io::ProfileGetInt(shipped, "Main", "MyDevice", -1), 0) << "the shipped file stays";
    std::ofstream(shippedPath) << "[Main]\nDeviceCount=3\nMyDevice=0\n";  // a later fix
    // A rewritten shipped file (three devices) is read at once, while the user's choice of 1
    // survives.
    EXPECT_EQ(platform::io::ProfileGetInt(GetDeviceIniPath(), "Main", "DeviceCount", -1), 3);
    EXPECT_EQ(GetMyDevice(GetDeviceIniPath()), 1);
    // A full profile of the user's own.
    const std::string own = platform::io::UserFilePath(platform::io::UserFolderKind::Config, "device/qvdevice.ini");
    std::ofstream(own) << "[Main]\nDeviceCount=1\nMyDevice=0\n";
    // Once a complete profile exists in the user's config folder, it is used instead of the
    // shipped one.
    EXPECT_EQ(GetDeviceIniPath(), own);
    platform::io::SetDataRoot("");
}

// The dialog driven as a user would: the device dialog, the save dialog, the questions.
class DeviceDialogScript : public DeviceCards {
protected:
    void SetUp() override {
        DeviceCards::SetUp();
        std::string error;
        // The dialog resources come from the ExprRes library; SetUp stops here when it cannot be
        // loaded.
        bundle = win::LoadResourceLibrary(Source("data/ExprRes"), &error);
        ASSERT_NE(bundle, nullptr) << error;
        // Cam (position 1) is preferred; its card is any drive with DCIM, movies go to the fixed
        // folder 100QVMOV, names must fit aaaannnn, and numbering follows the thumbnails.
        Profile("[Main]\nDeviceCount=2\nMyDevice=1\nSaveDevice=0\n"
                "[Device_1]\nName=unknow\n"
                "[Device_2]\nName=Cam\nDataLocate=DCIM\nCheckLocate=1\nCheckLocate1=DCIM\nExportFolder=100QVMOV\n"
                "AutoIncrease=1\nFileCheck=1\nFileCheck_1=aaaannnn\nFilePrefix=IMGA\nThumbnail=1\n");
        // Answers every dialog shown. The device dialog is recognised by its list: the selected
        // entry is recorded and OK pressed. Otherwise it is the save dialog: the proposed name is
        // recorded, the next queued `typed` text replaces it, and OK is pressed.
        win::SetDialogResponder([this](win::HWND dialog) {
            if (win::GetDlgItem(dialog, kIdDeviceList)) {
                char text[64] = {};
                const auto entry = win::SendDlgItemMessage(dialog, kIdDeviceList, win::CB_GETCURSEL, 0, 0);
                win::SendDlgItemMessage(dialog, kIdDeviceList, win::CB_GETLBTEXT, static_cast<win::WPARAM>(entry),
                                        reinterpret_cast<win::LPARAM>(text));
                listed = text;
                win::SendMessage(dialog, win::WM_COMMAND, win::IDOK, 0);
            } else {
                char text[260] = {};
                win::GetDlgItemText(dialog, win::edt1, text, sizeof text);
                proposals.push_back(text);
                if (!typed.empty()) {
                    win::SetDlgItemText(dialog, win::edt1, typed.front().c_str());
                    typed.erase(typed.begin());
                }
                win::SendMessage(dialog, win::WM_COMMAND, win::IDOK, 0);
            }
        });
    }
    void TearDown() override {
        // The responder captures `this`, so it is removed before the fixture goes away.
        win::SetDialogResponder(nullptr);
        win::FreeResourceLibrary(bundle);
        DeviceCards::TearDown();
    }
    int Run() {
        made = std::make_unique<CDeviceDialog>(host, bundle, nullptr, 0);
        made->SetProfilePath(profile);
        made->SetDrives({(dir / "cardA").string(), (dir / "cardB").string()});
        made->SetDefaultFolder((dir / "outside").string());
        return made->RunDeviceDialog();
    }

    win::HINSTANCE bundle = nullptr;
    std::string listed;
    std::vector<std::string> proposals, typed;
};

// cardB holds three thumbnails, so with Thumbnail=1 the proposal is IMGA0003.mov, taken as it
// stands without any box.
TEST_F(DeviceDialogScript, TheNextFreeNameOnTheCardIsProposedAndTaken) {
    const fs::path card = dir / "cardB/DCIM/100QVMOV";
    for (int n = 0; n < 3; ++n) Touch(card / ("IMGA000" + std::to_string(n) + ".jpg"));
    ASSERT_EQ(Run(), 1) << ::testing::PrintToString(host.boxes);
    EXPECT_EQ(listed, "Cam");
    EXPECT_EQ(proposals, (std::vector<std::string>{"IMGA0003.mov"}));
    EXPECT_EQ(made->ChosenPath(), (card / "IMGA0003.mov").string());
    EXPECT_EQ(made->SectionName(), "Device_2");
    EXPECT_EQ(made->Thumbnail(), 1);
    EXPECT_EQ(made->SavedOutside(), 0);
    EXPECT_TRUE(host.boxes.empty()) << ::testing::PrintToString(host.boxes);
}

TEST_F(DeviceDialogScript, ARefusedNameIsRenamedAfterAsking) {
    fs::create_directories(dir / "cardA/DCIM/100QVMOV");
    typed = {(dir / "cardA/DCIM/100QVMOV/MOV_0001.mov").string()};
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(made->ChosenPath(), (dir / "cardA/DCIM/100QVMOV/IMGA0000.mov").string());
    EXPECT_EQ(host.boxes, (std::vector<std::string>{"61878 IMGA0000.mov"}));
}

// An empty cardA has no DCIM marker, which gives warning 61872 and a save outside. DCIM without
// 100QVMOV asks 61886, where cancel ends with 0. Typing an outside path with the folder present
// asks 61879; cancel keeps the on-card proposal and OK takes the outside path.
TEST_F(DeviceDialogScript, WithoutACardOrItsFolderTheUserMaySaveOutside) {
    const std::string outside = (dir / "outside/talk.mov").string();
    const std::string onCard = (dir / "cardA/DCIM/100QVMOV/IMGA0000.mov").string();
    struct Case {
        const char* what;
        const char* madeOnCard;  // "" nothing
        std::vector<int> answers;
        int result;
        std::vector<std::string> boxes;
        std::string chosen;
        int savedOutside;
    };
    const Case cases[] = {
        {"no card: warned once, saved outside", "", {}, 1, {"61872"}, outside, 1},
        {"card without its movie folder, cancelled", "DCIM", {win::IDCANCEL}, 0, {"61886"}, "", 0},
        {"card without its movie folder, saved outside", "DCIM", {win::IDOK}, 1, {"61886"}, outside, 1},
        {"a folder outside the card, asked and refused", "DCIM/100QVMOV", {win::IDCANCEL}, 1, {"61879"}, onCard, 0},
        {"a folder outside the card, asked and taken", "DCIM/100QVMOV", {win::IDOK}, 1, {"61879"}, outside, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "cardA");
        fs::create_directories(dir / "cardA" / c.madeOnCard);
        host.boxes.clear();
        host.answers = c.answers;
        // Each run types the outside path into the save dialog.
        typed = {outside};
        EXPECT_EQ(Run(), c.result);
        EXPECT_EQ(host.boxes, c.boxes);
        EXPECT_EQ(made->ChosenPath(), c.chosen);
        if (c.result) {
            EXPECT_EQ(made->SavedOutside(), c.savedOutside);
        }
        // The dialog only chooses a path; no movie file may appear on the card.
        EXPECT_FALSE(fs::exists(dir / "cardA/DCIM/100QVMOV/IMGA0000.mov"));
    }
}

}  // namespace
