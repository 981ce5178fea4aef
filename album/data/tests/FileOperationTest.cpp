// The album's file commands on temporary trees, with a folder as the trash.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "album/data/FileOperation.h"
#include "album/data/FolderTrash.h"
#include "album/data/ItemFileSet.h"
#include "album/data/NameCheck.h"
#include "album/data/PlaceStaging.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"

namespace fs = std::filesystem;
using namespace album;

namespace {

// Every test runs in a private temporary tree with the folders cat, other and trash. The user
// folders are redirected into its "user" folder so paste records stay inside the tree, and
// TearDown clears that setting so it does not leak into later tests.
class FileOps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.Create("album-files-"));
        fs::create_directories(Path("cat"));
        fs::create_directories(Path("other"));
        fs::create_directories(Path("trash"));
        // The user's folders (the records of pastes among them) in the test's own tree.
        platform::io::SetDataRoot(Path("user"));
    }
    void TearDown() override { platform::io::SetDataRoot({}); }
    std::string Path(const std::string& name) const { return temp_.path() + "/" + name; }
    void Put(const std::string& name, const std::string& text) {
        ASSERT_TRUE(platform::io::WriteFileAtomically(Path(name), {reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
    }
    // "(missing)" stands for a file that cannot be read, so an absent file compares like any other
    // text.
    std::string Text(const std::string& name) const {
        std::vector<uint8_t> bytes;
        if (!platform::io::ReadFileBytes(Path(name), bytes)) return "(missing)";
        return std::string(bytes.begin(), bytes.end());
    }
    // Returns names only, as a set, so listings compare without regard to order; subfolders and
    // links are counted too.
    std::set<std::string> List(const std::string& folder) const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(Path(folder))) names.insert(e.path().filename().string());
        return names;
    }
    platform::io::PrivateTempDir temp_;
};

// Runs `work` in a child process without root's powers over file modes; its answer is
// the child's exit status. Unprivileged callers run it in a child too.
// True when a user other than the owner can pass through every folder down to `path` (a
// checkout in a folder closed to others is not).
bool OthersCanReach(const std::string& path) {
    // Walks from the path up to the root, and each folder must exist and grant others search
    // permission. The root's parent is the root itself, so the loop breaks there instead of
    // running forever.
    for (fs::path p = fs::absolute(path); !p.empty(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
        if (p == p.root_path()) break;
    }
    return true;
}

// The user's folders of the child are `own`, a folder of its own that it can write.
bool RunUnprivileged(const std::string& own, const std::function<bool()>& work) {
    // The folder is opened to everyone because the child may run as another user and must still
    // write its user folders below it.
    fs::create_directories(own);
    ::chmod(own.c_str(), 0777);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only a root child drops its powers: supplementary groups first, then the group, then the
        // user, since after setuid the other two calls would no longer be permitted. Any failure
        // exits with 2, which the parent reads as false.
        if (::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        }
        // A subfolder named by the child's process id keeps each child's paste records apart.
        platform::io::SetDataRoot(own + "/" + std::to_string(::getpid()));
        ::_exit(work() ? 0 : 1);
    }
    // True only for a normal exit with status 0, so a crash or a signal in the child counts as
    // failure.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Non-ASCII UTF-8 bytes and a leading dot are accepted. An empty name, "." and "..", either slash,
// and control bytes (tab, 0x07, 0x7F) are refused.
TEST(NameCheck, NamesCheckedBeforeAnyFileIsTouched) {
    struct Case {
        const char* name;
        bool valid;
    };
    for (const Case& c : {Case{"Anna", true}, Case{"Anna smiling (2)", true}, Case{"\xC3\xA9t\xC3\xA9", true},
                          Case{".hidden", true}, Case{"", false}, Case{".", false}, Case{"..", false},
                          Case{"a/b", false}, Case{"x\\y", false}, Case{"tab\there", false}, Case{"bell\x07", false},
                          Case{"del\x7F", false}})
        EXPECT_EQ(IsValidItemName(c.name), c.valid) << c.name;
}

// Rename takes a bare new name, not a path.
TEST_F(FileOps, RenameNeverReplacesAndRefusesBadNames) {
    FolderTrash trash(Path("trash"));
    CFileOperation op(trash);
    Put("cat/a.tjm", "A");
    Put("cat/b.tjm", "B");
    struct Case {
        const char* newName;
        FileOpStatus status;
    };
    for (const Case& c : {Case{"a/b.tjm", FileOpStatus::BadName}, Case{"..", FileOpStatus::BadName},
                          Case{"x\\y.tjm", FileOpStatus::BadName}, Case{"", FileOpStatus::BadName},
                          Case{"b.tjm", FileOpStatus::Exists}, Case{"a.tjm", FileOpStatus::Exists}}) {
        SCOPED_TRACE(c.newName);
        const FileOpResult r = op.Rename(Path("cat/a.tjm"), c.newName);
        EXPECT_EQ(r.status, c.status);
        // Every refusal carries an error text and leaves both files and the folder listing as they
        // were; renaming a file to its own name counts as Exists.
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(Text("cat/a.tjm"), "A");
        EXPECT_EQ(Text("cat/b.tjm"), "B");
        EXPECT_EQ(List("cat"), (std::set<std::string>{"a.tjm", "b.tjm"}));
    }
    EXPECT_TRUE(op.Rename(Path("cat/a.tjm"), "c.tjm").ok());
    EXPECT_EQ(Text("cat/c.tjm"), "A");
    // a.tjm became c.tjm above, so its old path is gone and the rename fails.
    EXPECT_EQ(op.Rename(Path("cat/a.tjm"), "d.tjm").status, FileOpStatus::Failed);
}

// A card is the set of files its record and layout name: "c1" never takes a file of "c10",
// nor a file that only begins like it or a name the record gives outside its folder.
TEST_F(FileOps, CardFileSetIsExactAndDeletingC1LeavesC10) {
    // Decoys sit beside the card's real files. c10 and c1x share the prefix; c1_other, c1_s.jpg,
    // c1_play.bmp, c1.mht and c1.jpg.bak are names the expected set leaves out; c2.ini is another
    // record.
    for (const char* name : {"c1.jpg", "c1_play.jpg", "c1_play_o.jpg", "c1_pause_d.jpg", "c1_stop.jpg", "c1_r.jpg",
                             "c1_s.jpg", "thumb1.jpg", "page1.htm", "c10.ini", "c10.jpg", "c10_play.jpg",
                             "c1x.jpg", "c1_other.jpg", "c1.jpg.bak", "c2.ini", "c1_play.bmp", "c1.mht"})
        Put(std::string("cat/") + name, name);
    // The record names c1.cnt in lower case, and the set is expected to hold the file as it is
    // spelled on disk, C1.CNT.
    Put("cat/C1.CNT", "not a layout");
    // HtmlFile gives a subfolder path, yet page1.htm in cat is expected in the set. Rgn points
    // outside the folder and the empty Mask names nothing, so neither adds a file.
    Put("cat/c1.ini", "[CardInfo]\nContent=c1.cnt\nThumbnail=thumb1.jpg\nHtmlFile=sub\\page1.htm\n"
                      "Rgn=..\\..\\outside.rgn\nMask=\n");
    Put("outside.rgn", "keep");
    fs::create_directory(Path("cat/c1_stop_o.jpg"));  // a folder of a member's name is not a file of the card
    const std::vector<std::string> set = ItemFileSet(Path("cat"), "c1.ini", DisplayType::Cards);
    EXPECT_EQ(std::set<std::string>(set.begin(), set.end()),
              (std::set<std::string>{"c1.ini", "c1.jpg", "c1_play.jpg", "c1_play_o.jpg", "c1_pause_d.jpg",
                                     "c1_stop.jpg", "c1_r.jpg", "C1.CNT", "thumb1.jpg", "page1.htm"}));
    // An empty name, "..", a wildcard and a record that does not exist each give an empty set.
    for (const char* bad : {"", "..", "c1*", "missing.ini"})
        EXPECT_TRUE(ItemFileSet(Path("cat"), bad, DisplayType::Cards).empty()) << bad;

    FolderTrash trash(Path("trash"));
    CFileOperation op(trash);
    std::vector<std::string> paths;
    for (const std::string& name : set) paths.push_back(Path("cat/" + name));
    // Only the set goes to the trash: the decoys and the folder stay, the trash gets one file per
    // member, and the file the record pointed at outside is untouched.
    ASSERT_TRUE(op.MoveToTrash(paths).ok());
    EXPECT_EQ(List("cat"), (std::set<std::string>{"c10.ini", "c10.jpg", "c10_play.jpg", "c1x.jpg", "c1_other.jpg",
                                                  "c1.jpg.bak", "c2.ini", "c1_stop_o.jpg", "c1_s.jpg",
                                                  "c1_play.bmp", "c1.mht"}));
    EXPECT_EQ(List("trash").size(), set.size());
    EXPECT_EQ(Text("outside.rgn"), "keep");
}

// The shipped cards and frames: every file of the item, its layout's pictures included, and
// nothing of the other items beside it.
TEST_F(FileOps, TheShippedItemsFileSetsAreWhole) {
    const std::string data = QV_STAGED_DATA;
    struct Case {
        const char* folder;
        const char* record;
        DisplayType type;
        std::set<std::string> files;
    };
    // The winter card has no "_s" picture, so its set must not contain one; the frame's set takes
    // its "_m" picture and its region file.
    const Case cases[] = {
        {"card/birthday", "cballoon.ini", DisplayType::Cards,
         {"cballoon.ini", "cballoon.cnt", "cballoon_bg.bmp", "cballoon_fc.bmp", "cballoon.htm", "cballoon.jpg",
          "cballoon_s.jpg", "cballoon_r.jpg", "cballoon_play.jpg", "cballoon_play_o.jpg", "cballoon_play_d.jpg",
          "cballoon_pause.jpg", "cballoon_pause_o.jpg", "cballoon_pause_d.jpg", "cballoon_stop.jpg",
          "cballoon_stop_o.jpg", "cballoon_stop_d.jpg"}},
        {"card/seasons", "cwinter.ini", DisplayType::Cards,  // the incomplete one: no thumbnail
         {"cwinter.ini", "cwinter.cnt", "cwinter_bg.bmp", "cwinter_fc.bmp", "cwinter.htm", "cwinter.jpg",
          "cwinter_r.jpg", "cwinter_play.jpg", "cwinter_play_o.jpg", "cwinter_play_d.jpg", "cwinter_pause.jpg",
          "cwinter_pause_o.jpg", "cwinter_pause_d.jpg", "cwinter_stop.jpg", "cwinter_stop_o.jpg",
          "cwinter_stop_d.jpg"}},
        {"frame/classic", "f1.ini", DisplayType::Frames,
         {"f1.ini", "f1.cnt", "f1.jpg", "f1_r.jpg", "f1_m.jpg", "f1_s.jpg", "f1.rgn"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> set = ItemFileSet(data + "/" + c.folder, c.record, c.type);
        EXPECT_EQ(std::set<std::string>(set.begin(), set.end()), c.files) << c.record;
    }
}

TEST_F(FileOps, ModelAndScriptFileSets) {
    Put("cat/m.tjm", "m");
    Put("cat/m.tps", "s");
    // A model or a script is its one file. A record given as "M.TPS" returns the name spelled on
    // disk, and a missing one gives an empty set.
    EXPECT_EQ(ItemFileSet(Path("cat"), "m.tjm", DisplayType::Models), (std::vector<std::string>{"m.tjm"}));
    EXPECT_EQ(ItemFileSet(Path("cat"), "M.TPS", DisplayType::Scripts), (std::vector<std::string>{"m.tps"}));
    EXPECT_TRUE(ItemFileSet(Path("cat"), "none.tjm", DisplayType::Models).empty());
}

TEST_F(FileOps, CopiesArePutInPlaceWhole) {
    FolderTrash trash(Path("trash"));
    CFileOperation op(trash);
    Put("cat/a.tjm", "new");
    ::chmod(Path("cat/a.tjm").c_str(), 0640);
    Put("other/a.tjm", "old");

    // Plain Copy never overwrites: an existing target gives Exists and keeps its text.
    EXPECT_EQ(op.Copy(Path("cat/a.tjm"), Path("other/a.tjm")).status, FileOpStatus::Exists);
    EXPECT_EQ(Text("other/a.tjm"), "old");

    ASSERT_TRUE(op.Copy(Path("cat/a.tjm"), Path("other/b.tjm")).ok());
    EXPECT_EQ(Text("other/b.tjm"), "new");
    struct stat st {};
    ASSERT_EQ(::stat(Path("other/b.tjm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Overwrite: the old file goes to the trash, the copy takes its place.
    ASSERT_TRUE(op.CopyReplacing(Path("cat/a.tjm"), Path("other/a.tjm")).ok());
    EXPECT_EQ(Text("other/a.tjm"), "new");
    EXPECT_EQ(Text("trash/a.tjm"), "old");
    EXPECT_EQ(List("other"), (std::set<std::string>{"a.tjm", "b.tjm"})) << "no temporary file is left";

    // A copy within its own folder gets the next free number.
    std::string made;
    // Numbering starts at 2: "a (2).tjm" is free first, then "a (3).tjm" because "a (2).tjm" now
    // exists.
    ASSERT_TRUE(op.CopyBeside(Path("cat/a.tjm"), &made).ok());
    EXPECT_EQ(made, Path("cat/a (2).tjm"));
    ASSERT_TRUE(op.CopyBeside(Path("cat/a.tjm"), &made).ok());
    EXPECT_EQ(made, Path("cat/a (3).tjm"));
    EXPECT_EQ(Text("cat/a (3).tjm"), "new");

    // Missing sources and folders are failures that name the file.
    const FileOpResult missing = op.Copy(Path("cat/none.tjm"), Path("other/none.tjm"));
    EXPECT_EQ(missing.status, FileOpStatus::Failed);
    // failed lists the source path that could not be read.
    EXPECT_EQ(missing.failed, (std::vector<std::string>{Path("cat/none.tjm")}));
    EXPECT_EQ(op.Copy(Path("cat/a.tjm"), Path("gone/a.tjm")).status, FileOpStatus::Failed);
    EXPECT_EQ(op.Copy(Path("cat"), Path("other/cat")).status, FileOpStatus::Failed) << "folders are not copied";
}

// other is made read-only (0555) so the overwrite cannot place its file. Root would pass that
// check, so the copy runs in an unprivileged child, which also needs the tree opened (0755) and a
// writable trash (0777).
TEST_F(FileOps, OverwriteIntoReadOnlyFolderKeepsTheOldFileAndReports) {
    ::chmod(temp_.path().c_str(), 0755);
    if (::geteuid() == 0 && !OthersCanReach(temp_.path()))
        GTEST_SKIP() << "the test folder is closed to other users: the unprivileged run cannot reach it";
    Put("cat/a.tjm", "new");
    Put("other/a.tjm", "old");
    ::chmod(Path("trash").c_str(), 0777);
    ::chmod(Path("other").c_str(), 0555);
    ::chmod(Path("cat").c_str(), 0755);
    ::chmod(Path("cat/a.tjm").c_str(), 0644);
    const std::string from = Path("cat/a.tjm"), to = Path("other/a.tjm"), trashFolder = Path("trash");
    // The lambda runs in the forked child, and only its true or false comes back, through the exit
    // status.
    const bool reported = RunUnprivileged(Path("unprivileged"), [&] {
        FolderTrash trash(trashFolder);
        CFileOperation op(trash);
        const FileOpResult r = op.CopyReplacing(from, to);
        return r.status == FileOpStatus::Failed && r.error.find(Path("other")) != std::string::npos &&
               !r.failed.empty();
    });
    ::chmod(Path("other").c_str(), 0755);
    EXPECT_TRUE(reported);
    // After the failure, the old text, the folder listing and the empty trash show that nothing
    // was replaced or set aside.
    EXPECT_EQ(Text("other/a.tjm"), "old");
    EXPECT_EQ(List("other"), (std::set<std::string>{"a.tjm"}));
    EXPECT_TRUE(List("trash").empty());
}

// A set put over an item: the old files go only once every new one is there. A failure on
// the way (a source that cannot be moved out of its read-only folder, a missing source)
// leaves both folders as they were and nothing in the trash.
// Names up to the longest a folder takes are copied, replaced and placed as any other.
TEST_F(FileOps, TheLongestNamesAreCopiedAndReplaced) {
    FolderTrash trash(Path("trash"));
    CFileOperation op(trash);
    // Each length is the length of the whole name: 255 gives 251 'm's plus ".tjm".
    for (const size_t length : {246u, 250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'm') + ".tjm";
        // other is removed at the end of each round, so both folders are made again first.
        fs::create_directories(Path("cat"));
        fs::create_directories(Path("other"));
        Put("cat/" + name, "new");
        ASSERT_TRUE(op.Copy(Path("cat/" + name), Path("other/" + name)).ok());
        EXPECT_EQ(Text("other/" + name), "new");
        Put("cat/" + name, "newer");
        ASSERT_TRUE(op.CopyReplacing(Path("cat/" + name), Path("other/" + name)).ok());
        EXPECT_EQ(Text("other/" + name), "newer");
        // Only the name itself remains, so the replacing leaves no helper file behind.
        EXPECT_EQ(List("other"), (std::set<std::string>{name}));
        fs::remove_all(Path("other"));
    }
}

// Folders at 0777 and files at 0666 let the unprivileged child change everything it needs. Only
// each case's own condition makes a placing fail: a 0555 source folder for a move, or a missing
// c1.cnt.
TEST_F(FileOps, ASetReplacesTheTargetOnlyWhenAllNewFilesAreThere) {
    ::chmod(temp_.path().c_str(), 0755);
    if (::geteuid() == 0 && !OthersCanReach(temp_.path()))
        GTEST_SKIP() << "the test folder is closed to other users: the unprivileged run cannot reach it";
    struct Case {
        const char* name;
        bool move;
        bool readOnlySource;
        bool missingSecond;
        bool ok;
    } cases[] = {
        {"copy", false, false, false, true},
        {"move", true, false, false, true},
        {"move out of a read-only folder", true, true, false, false},
        {"copy with a missing file", false, false, true, false},
        {"move with a missing file", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* folder : {"cat", "other", "trash"}) {
            fs::remove_all(Path(folder));
            fs::create_directories(Path(folder));
            ::chmod(Path(folder).c_str(), 0777);
        }
        Put("cat/c1.ini", "new ini");
        if (!c.missingSecond) Put("cat/c1.cnt", "new cnt");
        Put("other/c1.ini", "old ini");
        Put("other/c1.cnt", "old cnt");
        Put("other/c1_extra.jpg", "old only");
        for (const char* name : {"cat/c1.ini", "cat/c1.cnt", "other/c1.ini", "other/c1.cnt", "other/c1_extra.jpg"})
            ::chmod(Path(name).c_str(), 0666);
        if (c.readOnlySource) ::chmod(Path("cat").c_str(), 0555);
        const std::string from = Path("cat"), to = Path("other"), trashFolder = Path("trash");
        const bool move = c.move, expected = c.ok;
        const bool answered = RunUnprivileged(Path("unprivileged"), [&] {
            FolderTrash trash(trashFolder);
            CFileOperation op(trash);
            // Two new files are placed over their old namesakes, and c1_extra.jpg, listed apart,
            // is removed with them; move decides whether the sources leave cat.
            const FileOpResult r = op.PlaceSet({{from + "/c1.ini", to + "/c1.ini"}, {from + "/c1.cnt", to + "/c1.cnt"}},
                                               {to + "/c1_extra.jpg"}, move);
            // A failure says what and where.
            return r.ok() == expected && (r.ok() || (!r.error.empty() && !r.failed.empty()));
        });
        ::chmod(Path("cat").c_str(), 0777);
        EXPECT_TRUE(answered);
        // On success all three old files, c1_extra.jpg among them, are in the trash and other
        // holds only the new two; cat is empty after a move and keeps both files after a copy.
        if (c.ok) {
            EXPECT_EQ(List("other"), (std::set<std::string>{"c1.ini", "c1.cnt"}));
            EXPECT_EQ(Text("other/c1.ini"), "new ini");
            EXPECT_EQ(Text("other/c1.cnt"), "new cnt");
            EXPECT_EQ(List("trash"), (std::set<std::string>{"c1.ini", "c1.cnt", "c1_extra.jpg"}));
            EXPECT_EQ(Text("trash/c1.ini"), "old ini");
            EXPECT_EQ(List("cat").size(), c.move ? 0u : 2u);
        } else {
            // On failure both folders keep their files and texts and the trash stays empty, even
            // for the move out of the read-only folder.
            EXPECT_EQ(List("other"), (std::set<std::string>{"c1.ini", "c1.cnt", "c1_extra.jpg"}));
            EXPECT_EQ(Text("other/c1.ini"), "old ini");
            EXPECT_EQ(Text("other/c1.cnt"), "old cnt");
            EXPECT_EQ(Text("cat/c1.ini"), "new ini");
            EXPECT_TRUE(List("trash").empty());
        }
    }
}

// A paste killed half-way leaves its hidden staging folder in the category: the next start
// finishes it when every new file was staged, else undoes it; the replaced file goes to the
// trash (to be restored to its place in the category), nothing is lost, and the start says
// what it did. The killed pastes are made as a paste makes them: its staging folder and
// record, then its steps up to the one it was killed after.
TEST_F(FileOps, PlacingsKilledHalfWayAreFinishedOrUndone) {
    // The cases compare steps with >=, so these names must stay in the order a paste goes through
    // them.
    enum Steps { Staged, Placing, SetAside, InPlace };
    // targetAfter, trashAfter and sourceAfter are the texts expected afterwards, with nullptr
    // meaning the file must be missing; said is the word the start's report must contain. Every
    // case stopped before Placing is undone, and every later one is finished.
    const struct {
        const char* name;
        bool move;
        bool copied;  // staged as a copy (for a move: to another file system)
        Steps done;
        bool sourceChanged;  // the source was written again since
        const char* targetAfter;
        const char* trashAfter;
        const char* sourceAfter;
        const char* said;
    } cases[] = {
        {"while staging a copy", false, true, Staged, false, "old", nullptr, "new", "undone"},
        {"while staging a move", true, false, Staged, false, "old", nullptr, "new", "undone"},
        {"while staging a move to another file system", true, true, Staged, false, "old", nullptr, "new", "undone"},
        {"before setting aside", false, true, Placing, false, "new", "old", "new", "finished"},
        {"between the renames", false, true, SetAside, false, "new", "old", "new", "finished"},
        {"after putting in place", false, true, InPlace, false, "new", "old", "new", "finished"},
        {"a move between the renames", true, false, SetAside, false, "new", "old", nullptr, "finished"},
        {"a move's copy in place", true, true, InPlace, false, "new", "old", nullptr, "finished"},
        {"a move's copy in place, its source written since", true, true, InPlace, true, "new", "old", "new", "finished"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* folder : {"cat", "other", "trash"}) {
            fs::remove_all(Path(folder));
            fs::create_directories(Path(folder));
        }
        Put("other/a.tjm", "new");
        Put("cat/a.tjm", "old");
        {
            // The test does a paste's steps by hand: first the staging folder and its record, then
            // the new file into New(), by copy or by rename as the case says.
            PlaceStaging staging;
            std::string error;
            ASSERT_TRUE(staging.Make(Path("cat"), error)) << error;
            ASSERT_TRUE(staging.WriteRecord({{Path("other/a.tjm"), Path("cat/a.tjm")}}, c.move, error)) << error;
            const std::string staged = staging.New() + "/a.tjm";
            if (c.copied) fs::copy_file(Path("other/a.tjm"), staged);
            else ASSERT_EQ(::rename(Path("other/a.tjm").c_str(), staged.c_str()), 0);
            // The outcome turns on marking the placing: cases stopped before it are undone, cases
            // past it are finished.
            if (c.done >= Placing) {
                ASSERT_TRUE(staging.MarkPlacing(error)) << error;
            }
            if (c.done >= SetAside) {
                // Setting aside moves the old target into Old(); putting in place then renames the
                // staged file onto the target.
                ASSERT_EQ(::rename(Path("cat/a.tjm").c_str(), (staging.Old() + "/a.tjm").c_str()), 0);
            }
            if (c.done >= InPlace) {
                ASSERT_EQ(::rename(staged.c_str(), Path("cat/a.tjm").c_str()), 0);
            }
            // The last case writes the source again after it was copied and expects recovery to
            // keep it, whereas the same move without the rewrite loses its source.
            if (c.sourceChanged) Put("other/a.tjm", "new");
            staging.Leave();  // killed
        }
        FolderTrash trash(Path("trash"));
        std::vector<std::string> said;
        // Exactly one placing is recovered in each case.
        EXPECT_EQ(CFileOperation::RecoverPlacements(Path("cat"), trash, &said), 1);
        EXPECT_EQ(Text("cat/a.tjm"), c.targetAfter);
        EXPECT_EQ(Text("trash/a.tjm"), c.trashAfter ? c.trashAfter : "(missing)");
        if (c.trashAfter) {
            // The old file in the trash is recorded as belonging at cat/a.tjm.
            EXPECT_EQ(trash.RestoredTo(), std::vector<std::string>{Path("cat/a.tjm")});
        }
        EXPECT_EQ(Text("other/a.tjm"), c.sourceAfter ? c.sourceAfter : "(missing)");
        EXPECT_EQ(List("cat"), (std::set<std::string>{"a.tjm"})) << "the staging folder is gone";
        // The paste's record lives in an "album-pastes" folder of the user's state folder and must
        // be gone too.
        EXPECT_TRUE(fs::is_empty(platform::io::UserFolder(platform::io::UserFolderKind::State) + "/album-pastes"))
            << "and its record";
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(std::string("killed half-way was ") + c.said), std::string::npos) << said[0];
    }
    // A placing still at work holds its folder: it is left alone.
    fs::create_directories(Path("cat/.album-place-Busy00/new"));
    // A folder named like a staging folder, holding a staged file, is locked with flock on its own
    // descriptor as a running paste would hold it; recovery counts 0 and leaves it and its file
    // alone.
    Put("cat/.album-place-Busy00/new/b.tjm", "b");
    const int held = ::open(Path("cat/.album-place-Busy00").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    FolderTrash trash(Path("trash"));
    EXPECT_EQ(CFileOperation::RecoverPlacements(Path("cat"), trash), 0);
    EXPECT_EQ(Text("cat/.album-place-Busy00/new/b.tjm"), "b");
    ::close(held);
}

// A paste given its album by a relative path is recorded by absolute paths: killed while it
// staged a move, the next start (wherever it runs) puts the model back where it was.
TEST_F(FileOps, APasteFromARelativeAlbumPathIsUndoneWhereverTheStartRuns) {
    Put("other/a.tjm", "moved");
    struct Back {
        // Back restores the working folder however the test ends, a failed ASSERT included.
        fs::path to = fs::current_path();
        ~Back() { fs::current_path(to); }
    } back;
    fs::current_path(temp_.path());
    {
        PlaceStaging staging;
        std::string error;
        // The staging folder and the record are given paths relative to the test tree.
        ASSERT_TRUE(staging.Make("cat", error)) << error;
        ASSERT_TRUE(staging.WriteRecord({{"other/a.tjm", "cat/a.tjm"}}, true, error)) << error;
        ASSERT_EQ(::rename("other/a.tjm", (staging.New() + "/a.tjm").c_str()), 0);
        staging.Leave();  // killed
    }
    // From "/" the relative paths would point elsewhere, so putting the model back at other/a.tjm
    // shows the record kept absolute paths.
    fs::current_path("/");
    FolderTrash trash(Path("trash"));
    std::vector<std::string> said;
    EXPECT_EQ(CFileOperation::RecoverPlacements(Path("cat"), trash, &said), 1);
    EXPECT_EQ(Text("other/a.tjm"), "moved");
    // The target never existed, so once the paste is undone cat holds nothing.
    EXPECT_TRUE(List("cat").empty()) << "the staging folder is gone";
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("killed half-way was undone"), std::string::npos) << said[0];
}

// A paste killed after it made its staging folder but before it kept its record leaves the
// folder with nothing staged: the next start removes it (once), and leaves one that holds
// anything.
TEST_F(FileOps, AStagingFolderLeftBeforeItsRecordIsRemoved) {
    // A folder is removed only when it holds no more than empty "new" and "old" folders; another
    // name or a staged file keeps it.
    const struct {
        const char* what;
        std::vector<const char*> folders;  // made in it
        bool removed;
    } cases[] = {
        {"just made", {}, true},
        {"with its new files' folder", {"new"}, true},
        {"with both folders", {"new", "old"}, true},
        {"with a folder of another name", {"new", "extra"}, false},
        {"with a file staged", {"new", "new/a.tjm"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Path("cat"));
        fs::create_directories(Path("cat"));
        const std::string staging = "cat/" + std::string(PlaceStaging::kPrefix) + "Killed";
        fs::create_directories(Path(staging));
        for (const char* f : c.folders) {
            // Entries with a dot are written as files and the rest made as folders, so "new/a.tjm"
            // is a staged file.
            if (std::string(f).find('.') != std::string::npos) Put(staging + "/" + f, "staged");
            else fs::create_directories(Path(staging + "/" + f));
        }
        FolderTrash trash(Path("trash"));
        std::vector<std::string> said;
        // RecoverPlacements counts the folders it removed, 1 or 0 here.
        EXPECT_EQ(CFileOperation::RecoverPlacements(Path("cat"), trash, &said), c.removed ? 1 : 0);
        EXPECT_EQ(fs::exists(Path(staging)), !c.removed);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(c.removed ? ": removed: " : ": left as it is: "), std::string::npos) << said[0];
        said.clear();
        // A removed folder is not reported at the next run; a kept one is reported every time.
        CFileOperation::RecoverPlacements(Path("cat"), trash, &said);
        EXPECT_EQ(said.size(), c.removed ? 0u : 1u) << "told at the next start again";
    }
    // The one a paste makes and is killed in before its record: removed the same way.
    fs::remove_all(Path("cat"));
    fs::create_directories(Path("cat"));
    {
        // The real PlaceStaging, left right after Make with no record, is removed in the same way.
        PlaceStaging staging;
        std::string error;
        ASSERT_TRUE(staging.Make(Path("cat"), error)) << error;
        staging.Leave();  // killed
    }
    FolderTrash trash(Path("trash"));
    EXPECT_EQ(CFileOperation::RecoverPlacements(Path("cat"), trash), 1);
    EXPECT_TRUE(List("cat").empty());
}

// A paste of this user's that cannot be recorded in the user's state folder is refused
// before anything is touched.
TEST_F(FileOps, APasteWithoutItsRecordIsRefused) {
    // A file stands where the redirected user folders would be made, so the paste's record cannot
    // be kept. CopyReplacing must fail with "state folder" in its error while both files stay.
    Put("user", "a file where the state folder would be");
    Put("other/a.tjm", "new");
    Put("cat/a.tjm", "old");
    FolderTrash trash(Path("trash"));
    CFileOperation op(trash);
    const FileOpResult r = op.CopyReplacing(Path("other/a.tjm"), Path("cat/a.tjm"));
    EXPECT_EQ(r.status, FileOpStatus::Failed);
    EXPECT_NE(r.error.find("state folder"), std::string::npos) << r.error;
    EXPECT_EQ(List("cat"), (std::set<std::string>{"a.tjm"}));
    EXPECT_EQ(Text("cat/a.tjm"), "old");
    EXPECT_EQ(Text("other/a.tjm"), "new");
}

// A staging folder that no paste of this user's made (copied or unpacked with a category,
// or planted) is left as it is and reported: whatever it holds steers nothing outside the
// category, neither the removal of a file of another category nor a file into one.
TEST_F(FileOps, RecoveryTouchesOnlyWhatAPasteOfThisUserMade) {
    platform::io::PrivateTempDir outside;
    ASSERT_TRUE(outside.Create("album-outside-"));
    auto write = [](const std::string& path, const std::string& text) {
        ASSERT_TRUE(platform::io::WriteFileAtomically(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
    };
    // Builds a record in the form the test plants: kind, source path and target name, each ended
    // by a NUL byte; "m" is the kind used in the cases named as moves.
    auto record = [](const char* kind, const std::string& from, const std::string& name) {
        return std::string(kind) + '\0' + from + '\0' + name + '\0';
    };
    // Whatever recovery does, victim must keep its text and stay, and made must never appear.
    const std::string victim = outside.file("victim.tjm"), made = outside.file("made.tjm");
    const std::string staging = "cat/.album-place-Planted";
    struct Case {
        const char* name;
        std::function<void()> plant;
        const char* kept;  // a file of the album that must stay as it was, with "keep"
        const char* absent = nullptr;  // a place in the album that must stay free
    };
    const Case cases[] = {
        {"a placed move whose source is outside the album",
         [&] {
             // The record says a move from outside was placed, and cat/a.tjm holds the victim's
             // text as if placed, so finishing it would remove the victim.
             Put(staging + "/set", record("m", victim, "a.tjm"));
             Put(staging + "/placing", "");
             Put("cat/a.tjm", "victim");
         },
         nullptr},
        {"a staged move whose source is outside the album",
         [&] {
             // Undoing this staged move would put the planted file outside, at made.
             Put(staging + "/set", record("m", made, "a.tjm"));
             Put(staging + "/new/a.tjm", "planted");
         },
         nullptr},
        {"a staging folder whose new files are a link to a folder outside",
         [&] {
             // new is replaced by a link to the outside folder.
             fs::remove(Path(staging + "/new"));
             fs::create_directory_symlink(outside.path(), Path(staging + "/new"));
             Put(staging + "/set", record("c", Path("other/victim.tjm"), "victim.tjm"));
         },
         nullptr},
        {"a staging folder whose set-aside files are a link to a folder outside",
         [&] {
             fs::remove(Path(staging + "/old"));
             fs::create_directory_symlink(outside.path(), Path(staging + "/old"));
             Put(staging + "/set", record("c", Path("other/a.tjm"), "a.tjm"));
             Put(staging + "/placing", "");
         },
         nullptr},
        {"a record that is a link to a file outside",
         [&] {
             write(outside.file("record"), record("m", made, "a.tjm"));
             // The record file itself is a link to outside.
             fs::create_symlink(outside.file("record"), Path(staging + "/set"));
             Put(staging + "/new/a.tjm", "planted");
         },
         nullptr},
        {"a staging folder that is a link to a folder outside",
         [&] {
             fs::remove_all(Path(staging));
             fs::create_directories(outside.file("stage/new"));
             write(outside.file("stage/set"), record("m", made, "a.tjm"));
             write(outside.file("stage/new/a.tjm"), "planted");
             // Here the whole staging folder is a link.
             fs::create_directory_symlink(outside.file("stage"), Path(staging));
         },
         nullptr},
        {"a staged file that is a link to a file outside",
         [&] {
             Put(staging + "/set", record("c", Path("other/a.tjm"), "a.tjm"));
             Put(staging + "/placing", "");
             // The staged file is a link to the victim.
             fs::create_symlink(victim, Path(staging + "/new/a.tjm"));
         },
         nullptr},
        {"a placed move whose source in another category is not the copy placed",
         [&] {
             // The record names other/a.tjm as the moved source, but cat/a.tjm holds different
             // bytes, so the source must stay.
             Put(staging + "/set", record("m", Path("other/a.tjm"), "a.tjm"));
             Put(staging + "/placing", "");
             Put("cat/a.tjm", "new");
         },
         "other/a.tjm"},
        {"a placed move whose source's bytes the category holds",
         [&] {
             Put(staging + "/set", record("m", Path("other/astronaut.tjm"), "astronaut.tjm"));
             Put(staging + "/placing", "");
             // Even bytes that match do not make a planted record trusted: the source is kept.
             Put("cat/astronaut.tjm", "keep");
         },
         "other/astronaut.tjm"},
        {"a placed move whose staged file holds its source's bytes",
         [&] {
             Put(staging + "/set", record("m", Path("other/astronaut.tjm"), "astronaut.tjm"));
             Put(staging + "/placing", "");
             // The same holds when the matching bytes are in the staged file.
             Put(staging + "/new/astronaut.tjm", "keep");
         },
         "other/astronaut.tjm"},
        {"a placed move whose source is a hard link of a file outside",
         [&] {
             write(outside.file("linked.tjm"), "keep");
             fs::remove(Path("other/astronaut.tjm"));
             // other/astronaut.tjm shares its data with a file outside through a hard link.
             fs::create_hard_link(outside.file("linked.tjm"), Path("other/astronaut.tjm"));
             Put(staging + "/set", record("m", Path("other/astronaut.tjm"), "astronaut.tjm"));
             Put(staging + "/placing", "");
             Put("cat/astronaut.tjm", "keep");
         },
         "other/astronaut.tjm"},
        {"a staged move without its placing file",
         [&] {
             Put(staging + "/set", record("m", Path("other/astronaut.tjm"), "astronaut.tjm"));
             // Without a placing file the move would be undone, putting the planted file at
             // other/astronaut.tjm, which must stay free.
             Put(staging + "/new/astronaut.tjm", "planted");
         },
         nullptr, "other/astronaut.tjm"},
        {"a copy of a staging folder that a paste of this user's left in another category",
         [&] {
             // A real record of this user's, made for the category "third", is copied whole into
             // cat. Its paths point at third, so the copy in cat must be left alone.
             PlaceStaging real;
             std::string error;
             ASSERT_TRUE(real.Make(Path("third"), error)) << error;
             ASSERT_TRUE(real.WriteRecord({{Path("other/a.tjm"), Path("third/a.tjm")}}, true, error)) << error;
             fs::copy_file(Path("other/a.tjm"), real.New() + "/a.tjm");
             ASSERT_TRUE(real.MarkPlacing(error)) << error;
             fs::remove_all(Path(staging));
             fs::copy(real.path(), Path(staging), fs::copy_options::recursive);
             Put("cat/a.tjm", "keep");
             real.Leave();
         },
         "other/a.tjm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from scratch: the album folders and the outside folder are wiped, the
        // victim is written again, and the staging folder is made with empty new and old folders
        // that the plant may replace.
        for (const char* folder : {"cat", "other", "third", "trash"}) fs::remove_all(Path(folder));
        fs::remove_all(outside.path());
        fs::create_directories(outside.path());
        write(victim, "victim");
        fs::create_directories(Path(staging + "/new"));
        fs::create_directories(Path(staging + "/old"));
        fs::create_directories(Path("other"));
        fs::create_directories(Path("third"));
        fs::create_directories(Path("trash"));
        if (c.kept) Put(c.kept, "keep");
        c.plant();
        FolderTrash trash(Path("trash"));
        std::vector<std::string> leftAlone;
        // The count is not checked here; the effects below are.
        CFileOperation::RecoverPlacements(Path("cat"), trash, &leftAlone);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(platform::io::ReadFileBytes(victim, bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "victim");
        std::set<std::string> outsideNow;
        for (const auto& e : fs::directory_iterator(outside.path())) outsideNow.insert(e.path().filename().string());
        EXPECT_EQ(outsideNow.count("made.tjm"), 0u);
        EXPECT_EQ(outsideNow.count("victim.tjm"), 1u);
        if (c.kept) {
            EXPECT_EQ(Text(c.kept), "keep");
        }
        if (c.absent) {
            // symlink_status makes even a dangling link count as present.
            EXPECT_FALSE(fs::exists(fs::symlink_status(Path(c.absent)))) << c.absent;
        }
        EXPECT_TRUE(List("trash").empty());
        // Exactly one report, and it must say the staging folder is left as it is.
        ASSERT_EQ(leftAlone.size(), 1u);
        EXPECT_NE(leftAlone[0].find(Path(staging) + ": left as it is: "), std::string::npos) << leftAlone[0];
        // symlink_status keeps a staging folder that is itself a link counted as present.
        EXPECT_TRUE(fs::exists(fs::symlink_status(Path(staging)))) << "the staging folder stays";
    }
}

TEST_F(FileOps, WithoutTrashNothingIsDeletedOrReplaced) {
    // With an empty trash path, each command that would delete or replace returns NoTrash and
    // leaves every file in place.
    FolderTrash none("");
    CFileOperation op(none);
    Put("cat/a.tjm", "new");
    Put("other/a.tjm", "old");
    const FileOpResult del = op.MoveToTrash({Path("cat/a.tjm")});
    EXPECT_EQ(del.status, FileOpStatus::NoTrash);
    EXPECT_FALSE(del.error.empty());
    EXPECT_EQ(Text("cat/a.tjm"), "new");
    EXPECT_EQ(op.CopyReplacing(Path("cat/a.tjm"), Path("other/a.tjm")).status, FileOpStatus::NoTrash);
    EXPECT_EQ(op.MoveReplacing(Path("cat/a.tjm"), Path("other/a.tjm")).status, FileOpStatus::NoTrash);
    EXPECT_EQ(Text("other/a.tjm"), "old");
    EXPECT_EQ(List("other"), (std::set<std::string>{"a.tjm"}));
    EXPECT_EQ(List("cat"), (std::set<std::string>{"a.tjm"}));
}

TEST_F(FileOps, MovesNeverReplaceUnlessAsked) {
    FolderTrash trash(Path("trash"));
    CFileOperation op(trash);
    Put("cat/a.tjm", "new");
    Put("cat/b.tjm", "b");
    Put("other/a.tjm", "old");
    // Move, like Copy, refuses an existing target with Exists.
    EXPECT_EQ(op.Move(Path("cat/a.tjm"), Path("other/a.tjm")).status, FileOpStatus::Exists);
    EXPECT_EQ(Text("other/a.tjm"), "old");
    ASSERT_TRUE(op.Move(Path("cat/b.tjm"), Path("other/b.tjm")).ok());
    EXPECT_EQ(Text("other/b.tjm"), "b");
    ASSERT_TRUE(op.MoveReplacing(Path("cat/a.tjm"), Path("other/a.tjm")).ok());
    EXPECT_EQ(Text("other/a.tjm"), "new");
    EXPECT_EQ(Text("trash/a.tjm"), "old");
    EXPECT_TRUE(List("cat").empty());
    // Replacing a file by itself is refused and keeps it.
    EXPECT_EQ(op.MoveReplacing(Path("other/a.tjm"), Path("other/../other/a.tjm")).status, FileOpStatus::SameFolder);
    EXPECT_EQ(Text("other/a.tjm"), "new");
}

// A move to another file system copies, flushes and then removes the source.
TEST_F(FileOps, MoveAcrossFileSystems) {
    // The test needs /dev/shm on another device than the test tree, told apart by st_dev, and is
    // skipped otherwise.
    struct stat here {}, shm {};
    if (::stat(temp_.path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    platform::io::PrivateTempDir other;
    ASSERT_TRUE(other.Create("album-files-", "/dev/shm"));
    FolderTrash trash(Path("trash"));
    CFileOperation op(trash);
    Put("cat/a.tjm", "moved");
    ASSERT_TRUE(op.Move(Path("cat/a.tjm"), other.file("a.tjm")).ok());
    // The source is gone and the target holds its bytes.
    EXPECT_FALSE(fs::exists(Path("cat/a.tjm")));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::io::ReadFileBytes(other.file("a.tjm"), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "moved");
}

// A trailing slash, a link and a ".." path all reach the same folder; a missing path is never the
// same.
TEST_F(FileOps, SameFolderByDeviceAndInode) {
    fs::create_directory_symlink(Path("cat"), Path("link"));
    struct Case {
        std::string a, b;
        bool same;
    };
    for (const Case& c : {Case{Path("cat"), Path("cat/"), true}, Case{Path("cat"), Path("link"), true},
                          Case{Path("cat"), Path("other/../cat"), true}, Case{Path("cat"), Path("other"), false},
                          Case{Path("cat"), Path("missing"), false}})
        EXPECT_EQ(CFileOperation::SameObject(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST_F(FileOps, UniqueFoldersAndCategoryCopies) {
    fs::create_directory(Path("COPYOF0"));
    std::string error;
    // COPYOF0 exists, so the first free name is COPYOF1, and the doubled slash does not end up in
    // the result. The next call gives COPYOF2, so the first call must have made COPYOF1 itself.
    EXPECT_EQ(CFileOperation::UniqueFolder("COPYOF", temp_.path() + "//", &error), Path("COPYOF1"));
    EXPECT_EQ(CFileOperation::UniqueFolder("COPYOF", temp_.path(), &error), Path("COPYOF2"));
    // A parent that does not exist gives an empty path and a reason.
    EXPECT_TRUE(CFileOperation::UniqueFolder("User", Path("missing/deeper"), &error).empty());
    EXPECT_FALSE(error.empty());

    FolderTrash trash(Path("trash"));
    CFileOperation op(trash);
    Put("cat/a.tjm", "a");
    Put("cat/_info_.ini", "[CategoryInfo]\n");
    fs::create_directory(Path("cat/sub"));
    Put("cat/sub/deep.tjm", "d");
    fs::create_symlink(Path("other"), Path("cat/link"));
    // Only the top-level regular files are copied, the category's info file among them; the
    // subfolder and the link are not.
    ASSERT_TRUE(op.CopyFolderFiles(Path("cat"), Path("COPYOF1")).ok());
    EXPECT_EQ(List("COPYOF1"), (std::set<std::string>{"a.tjm", "_info_.ini"}));
}
