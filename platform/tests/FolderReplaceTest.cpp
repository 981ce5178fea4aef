// A finished folder takes the place of an earlier one; of the folder it replaced only the
// files checked before go, and what a program put into it meanwhile is kept.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/io/FolderReplace.h"
#include "platform/io/TempDir.h"

using namespace platform::io;

namespace {

// Every entry under a folder: a file's bytes, "<folder>" or "-> target".
std::map<std::string, std::string> Tree(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = std::filesystem::relative(e.path(), folder).string();
        // Links are checked before folders, so a link is recorded by its target rather than
        // followed as a folder.
        if (e.is_symlink()) out[name] = "-> " + std::filesystem::read_symlink(e.path()).string();
        else if (e.is_directory()) out[name] = "<folder>";
        else {
            std::vector<uint8_t> b;
            EXPECT_TRUE(ReadFileBytes(e.path().string(), b));
            out[name] = std::string(b.begin(), b.end());
        }
    }
    return out;
}

void Put(const std::string& path, const std::string& text) {
    ASSERT_TRUE(WriteFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end())));
}

// This is the own-file predicate given to WhyFolderCannotBeReplaced; every name in earlier and in
// render passes it.
bool IsOwn(std::string_view name) { return name == "f0000.bmp" || name == "f0001.bmp" || name == "voice.wav" || name == "anim.gif"; }

}  // namespace

// Each case replaces out with made, lets plant change the replaced folder, then removes that
// folder. New files, folders and links are expected to move into out. A planted name that the
// render also has is expected to restore the earlier folder plus what was planted, and to put made
// back.
TEST(FolderReplace, OnlyTheCheckedFilesOfTheReplacedFolderGo) {
    const std::map<std::string, std::string> earlier = {{"f0000.bmp", "old frame"}, {"voice.wav", "old voice"}};
    const std::map<std::string, std::string> render = {
        {"f0000.bmp", "new frame 0"}, {"f0001.bmp", "new frame 1"}, {"voice.wav", "new voice"}, {"anim.gif", "gif"}};
    using Files = std::map<std::string, std::string>;
    // Returns a copy of t with more's entries added, or overriding entries of the same name.
    const auto with = [](Files t, const Files& more) {
        for (const auto& [k, v] : more) t[k] = v;
        return t;
    };
    struct Case {
        const char* name;
        std::function<void(const std::string& replaced)> plant;  // what a program does in the replaced folder
        ReplacedFolderEnd end;
        Files out;              // the output folder afterwards
        const char* reason;     // part of the reason when the folder is not removed
    };
    const Case cases[] = {
        {"nothing written", [](const std::string&) {}, ReplacedFolderEnd::kRemoved, render, ""},
        {"a new file", [](const std::string& r) { Put(r + "/notes.txt", "mine"); }, ReplacedFolderEnd::kRemoved,
         with(render, {{"notes.txt", "mine"}}), ""},
        {"a folder with a file",
         [](const std::string& r) {
             // A nested file is expected to arrive in out together with its folder.
             std::filesystem::create_directory(r + "/keep");
             Put(r + "/keep/notes.txt", "mine");
         },
         ReplacedFolderEnd::kRemoved, with(render, {{"keep", "<folder>"}, {"keep/notes.txt", "mine"}}), ""},
        {"a link", [](const std::string& r) { std::filesystem::create_symlink("/nowhere", r + "/link"); },
         ReplacedFolderEnd::kRemoved, with(render, {{"link", "-> /nowhere"}}), ""},
        {"an earlier file deleted", [](const std::string& r) { ::unlink((r + "/voice.wav").c_str()); },
         ReplacedFolderEnd::kRemoved, render, ""},
        {"a new file under a name the render has", [](const std::string& r) { Put(r + "/anim.gif", "mine"); },
         ReplacedFolderEnd::kRestored, with(earlier, {{"anim.gif", "mine"}}), "'anim.gif' was put into out"},
        {"an earlier file replaced by a new one", [](const std::string& r) { Put(r + "/voice.wav", "mine"); },
         ReplacedFolderEnd::kRestored, with(earlier, {{"voice.wav", "mine"}}), "'voice.wav' was put into out"},
        {"new files, one under a name the render has",
         [](const std::string& r) {
             Put(r + "/a.txt", "a");
             // Only f0001.bmp clashes with a render name; the reason names it even though a.txt
             // and z.txt sit beside it.
             Put(r + "/f0001.bmp", "mine");
             Put(r + "/z.txt", "z");
         },
         ReplacedFolderEnd::kRestored, with(earlier, {{"a.txt", "a"}, {"f0001.bmp", "mine"}, {"z.txt", "z"}}),
         "'f0001.bmp' was put into out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateTempDir d;
        ASSERT_TRUE(d.Create("qvtest-"));
        const std::string out = d.file("out"), made = d.file("made"), aside = d.file("aside");
        std::filesystem::create_directory(out);
        std::filesystem::create_directory(made);
        // out starts as the earlier folder, and made holds the finished render.
        for (const auto& [name, text] : earlier) Put(out + "/" + name, text);
        for (const auto& [name, text] : render) Put(made + "/" + name, text);
        std::vector<CheckedFile> checked;
        // The check must pass and must list both earlier files; RemoveReplacedFolder is given this
        // list as the files of the replaced folder.
        ASSERT_EQ(WhyFolderCannotBeReplaced(out, "out", IsOwn, {}, &checked), "");
        ASSERT_EQ(checked.size(), earlier.size());
        std::string why, replaced;
        // replaced receives where the earlier out now sits, and plant writes there before removal.
        ASSERT_TRUE(ReplaceFolder(made, out, aside, &why, &replaced)) << why;
        c.plant(replaced);
        // kRemoved means the replaced folder is gone and out holds the render plus what was
        // planted. kRestored means out is back to earlier plus what was planted, and why names the
        // clashing file.
        EXPECT_EQ(RemoveReplacedFolder(replaced, out, made, "out", checked, &why), c.end) << why;
        EXPECT_EQ(Tree(out), c.out);
        if (c.end == ReplacedFolderEnd::kRemoved) {
            EXPECT_FALSE(std::filesystem::exists(replaced));
        } else {
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
            EXPECT_EQ(Tree(made), render) << "what replaced it is back where it was made";
        }
    }
}
