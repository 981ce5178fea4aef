/*
 * Tests the INI parser and the file-level profile calls. Lookup ignores case and the first
 * duplicate wins, while writes and deletes keep comments, blank lines, line ends and key spelling.
 * The buffer forms return null-separated lists cut to size, and the test checks that two processes
 * writing one file lose no key.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <span>

#include "platform/io/FileIO.h"
#include "platform/io/IniFile.h"
#include "platform/io/TempDir.h"

using namespace platform::io;
using namespace std::string_literals;

TEST(IniFile, ProfileSemantics) {
    IniFile ini;
    // The blank after "Bob" and the \r of the last line are stripped, and "Count=42abc" yields its
    // leading digits.
    ini.Parse("; comment\n[Main]\nName = \"Bob\" \nCount=42abc\nneg=-7\nname=second\n\n[other]\nx=1\r\n");
    EXPECT_EQ(ini.GetString("MAIN", "NAME"), "Bob");  // case-insensitive, first wins, quotes dropped
    EXPECT_EQ(ini.GetInt("main", "count", 5), 42);
    EXPECT_EQ(ini.GetInt("main", "neg", 5), -7);
    EXPECT_EQ(ini.GetInt("main", "missing", 5), 5);
    EXPECT_EQ(ini.GetInt("main", "name", 5), 0);  // present but not a number
    EXPECT_EQ(ini.GetString("none", "x", "def"), "def");
    EXPECT_EQ(ini.GetString("Other", "X"), "1");
    // Keys counts all four lines under [Main], the duplicate name included.
    EXPECT_EQ(ini.Keys("main").size(), 4u);
}

TEST(IniFile, WritesKeepCommentsAndRoundTrip) {
    PrivateTempDir d;
    ASSERT_TRUE(d.Create("qvtest-"));
    std::string f = d.file("t.ini");
    EXPECT_EQ(ProfileGetString(f, "a", "b", "none"), "none");  // missing file reads as empty
    ASSERT_TRUE(ProfileWriteString(f, "Sec", "Key", "v1"));
    // A write with different case updates the existing line and keeps its spelling, [Sec] and Key.
    ASSERT_TRUE(ProfileWriteString(f, "sec", "key", "v2"));
    ASSERT_TRUE(ProfileWriteString(f, "sec", "other", "9"));
    EXPECT_EQ(ProfileGetString(f, "SEC", "KEY"), "v2");
    EXPECT_EQ(ProfileGetInt(f, "sec", "other", 0), 9);
    IniFile ini;
    ASSERT_TRUE(ini.Load(f));
    EXPECT_EQ(ini.Text(), "[Sec]\nKey=v2\nother=9\n");
    ini.DeleteKey("SEC", "key");
    // Deleting a missing section leaves the text unchanged.
    ini.DeleteSection("nothing");
    EXPECT_EQ(ini.Text(), "[Sec]\nother=9\n");
    ini.DeleteSection("sec");
    // Deleting the only section leaves no sections.
    EXPECT_TRUE(ini.Sections().empty());
}

namespace {
std::string readText(const std::string& path) {
    std::vector<uint8_t> bytes;
    ReadFileBytes(path, bytes);
    return std::string(bytes.begin(), bytes.end());
}
void writeText(const std::string& path, const std::string& text) {
    ASSERT_TRUE(WriteFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
}
}  // namespace

TEST(ProfileFiles, BehaveAsTheProfileCalls) {
    PrivateTempDir d;
    ASSERT_TRUE(d.Create("qvprofile-"));
    // Matched double or single quotes are stripped, while unmatched or lone quotes are kept, and
    // so are blanks inside quotes.
    const std::string layout =
        "; settings\n"
        "\n"
        "[Main]\n"
        "  Name = \"Bob\"   \n"
        "Single='x'\n"
        "Odd=\"mixed'\n"
        "Lone=\"\n"
        "Spaced = \"  in  \"\n"
        "Empty=\n"
        "# note\n"
        "\n"
        "[Other]\n"
        "k=v\n";
    struct Case {
        const char* what;
        std::string before;                      // file text; "-" for no file
        std::function<bool(const std::string&)> act;  // on the file path
        std::string after;                       // file text afterwards; "-" for none
    };
    std::string got;
    // Builds an action that reads into a buffer of size bytes followed by a '#' sentinel and keeps
    // up to two bytes past the returned count in got. For "Bob" with size 64, n is 3 and got is
    // "Bob\0#", so expect "Bob\0" checks the terminating null.
    auto read = [&](const char* s, const char* k, const char* def, size_t size, std::string expect, size_t answer) {
        return [=, &got](const std::string& f) {
            std::vector<char> buffer(size + 1, '#');
            size_t n = ProfileGetString(f, s, k, def, buffer.data(), size);
            got = std::string(buffer.data(), std::min(size, n + 2));
            EXPECT_EQ(n, answer) << s << "/" << (k ? k : "(keys)");
            EXPECT_EQ(buffer[size], '#') << "nothing past the buffer";
            return got.substr(0, expect.size()) == expect;
        };
    };
    // Lists are null-separated and end with an extra null that the count leaves out, e.g. 11 for
    // "Main\0Other\0\0". Cut to 8 bytes, a list still ends in two nulls and reports 6, which is
    // size - 2. A new key goes after the section's last line and before its blank lines; a new
    // section uses the file's CR LF ends; a missing final line end stays missing.
    const std::vector<Case> cases = {
        {"case", layout, read("MAIN", "name", "", 64, "Bob\0"s, 3), layout},
        {"single quotes", layout, read("main", "SINGLE", "", 64, "x\0"s, 1), layout},
        {"unmatched quotes kept", layout, read("main", "odd", "", 64, "\"mixed'", 7), layout},
        {"a lone quote kept", layout, read("main", "lone", "", 64, "\"", 1), layout},
        {"blanks inside quotes kept", layout, read("main", "spaced", "", 64, "  in  ", 6), layout},
        {"empty value", layout, read("main", "empty", "def", 64, "\0"s, 0), layout},
        {"default without trailing blanks", layout, read("main", "none", "dflt  \t", 64, "dflt\0"s, 4), layout},
        {"value cut to size - 1", layout, read("main", "name", "", 3, "Bo\0"s, 2), layout},
        {"size 1", layout, read("main", "name", "", 1, "\0"s, 0), layout},
        {"size 0", layout, read("main", "name", "", 0, "", 0), layout},
        {"section list", layout, read(nullptr, nullptr, "", 64, "Main\0Other\0\0"s, 11), layout},
        {"section list cut", layout, read(nullptr, nullptr, "", 8, "Main\0O\0\0"s, 6), layout},
        {"key list", layout,
         read("main", nullptr, "", 64, "Name\0Single\0Odd\0Lone\0Spaced\0Empty\0\0"s, 34), layout},
        {"key list of no section", layout, read("none", nullptr, "", 64, "\0"s, 0), layout},
        {"CR LF read", "[A]\r\nk = v \r\n", read("a", "K", "", 64, "v\0"s, 1), "[A]\r\nk = v \r\n"},
        {"CR LF kept", "[A]\r\nk=v\r\n\r\n[B]\r\n",
         [](const std::string& f) { return ProfileWriteString(f, "a", "n", "1") && ProfileWriteString(f, "c", "m", "2"); },
         "[A]\r\nk=v\r\nn=1\r\n\r\n[B]\r\n[c]\r\nm=2\r\n"},
        {"layout kept on write", layout, [](const std::string& f) { return ProfileWriteString(f, "other", "K", "w"); },
         "; settings\n\n[Main]\n  Name = \"Bob\"   \nSingle='x'\nOdd=\"mixed'\nLone=\"\nSpaced = \"  in  \"\nEmpty=\n# note\n\n"
         "[Other]\nk=w\n"},
        {"new key at the end of its section", layout,
         [](const std::string& f) { return ProfileWriteString(f, "MAIN", "new", "n"); },
         "; settings\n\n[Main]\n  Name = \"Bob\"   \nSingle='x'\nOdd=\"mixed'\nLone=\"\nSpaced = \"  in  \"\nEmpty=\n"
         "# note\nnew=n\n\n[Other]\nk=v\n"},
        {"no final line end kept", "[A]\nk=v", [](const std::string& f) { return ProfileWriteString(f, "A", "j", "w"); },
         "[A]\nk=v\nj=w"},
        {"delete key", layout, [](const std::string& f) { return ProfileDeleteKey(f, "main", "SPACED"); },
         "; settings\n\n[Main]\n  Name = \"Bob\"   \nSingle='x'\nOdd=\"mixed'\nLone=\"\nEmpty=\n# note\n\n[Other]\nk=v\n"},
        {"delete section", layout, [](const std::string& f) { return ProfileWrite(f, "MAIN", nullptr, nullptr); },
         "; settings\n\n[Other]\nk=v\n"},
        {"delete key by a null value", "[A]\nk=v\nj=w\n", [](const std::string& f) { return ProfileWrite(f, "a", "k", nullptr); },
         "[A]\nj=w\n"},
        {"first write makes the file", "-", [](const std::string& f) { return ProfileWriteString(f, "S", "k", "v"); },
         "[S]\nk=v\n"},
        {"delete in no file", "-", [](const std::string& f) { return ProfileDeleteKey(f, "S", "k"); }, ""},
        {"no file reads the default", "-", read("s", "k", "def", 64, "def\0"s, 3), "-"},
        {"a folder in the way", "dir", [](const std::string& f) { return !ProfileWriteString(f, "S", "k", "v"); }, "dir"},
        {"no such folder", "-",
         [](const std::string& f) { return !ProfileWriteString(f + "/nowhere/x.ini", "S", "k", "v"); }, "-"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case has its own file, p1.ini, p2.ini and so on, so no case sees another's writes.
        const std::string f = d.file("p" + std::to_string(++n) + ".ini");
        // "dir" puts a folder at the path, so the write must fail and the path must stay a folder.
        if (c.before == "dir")
            ASSERT_EQ(0, ::mkdir(f.c_str(), 0700));
        else if (c.before != "-")
            writeText(f, c.before);
        EXPECT_TRUE(c.act(f)) << c.what << ": " << got;
        struct stat st{};
        // "-" expects that no file was made, "dir" that the folder is left, and anything else that
        // the file holds exactly that text.
        if (c.after == "-")
            EXPECT_NE(0, ::stat(f.c_str(), &st)) << c.what << ": no file is made";
        else if (c.after == "dir")
            EXPECT_TRUE(::stat(f.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << c.what;
        else
            EXPECT_EQ(readText(f), c.after) << c.what;
    }
    // The vector forms.
    const std::string f = d.file("lists.ini");
    writeText(f, layout);
    // The vector forms give the same lists, with the section name matched regardless of case.
    EXPECT_EQ(ProfileSections(f), (std::vector<std::string>{"Main", "Other"}));
    EXPECT_EQ(ProfileKeys(f, "OTHER"), (std::vector<std::string>{"k"}));
}

TEST(ProfileFiles, TwoProcessesWritingLoseNoKey) {
    // On a memory file system where there is one: every write replaces the file durably.
    PrivateTempDir d;
    // Prefers /dev/shm when it is writable, and falls back to the default location when it is not
    // or creating the folder there fails.
    ASSERT_TRUE((::access("/dev/shm", W_OK) == 0 && d.Create("qvprofile-", "/dev/shm")) || d.Create("qvprofile-"));
    const std::string f = d.file("shared.ini");
    writeText(f, "; two writers\r\n[Shared]\r\n");
    constexpr int kKeys = 1000;
    std::vector<pid_t> children;
    // Two forked children each write 1000 distinct keys into the same file. Since none may be
    // lost, each write must keep every key written before it by either child.
    for (int p = 0; p < 2; ++p) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int i = 0; i < kKeys; ++i)
                ok = ProfileWriteString(f, "shared", "p" + std::to_string(p) + "k" + std::to_string(i), std::to_string(i)) && ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        // Exit status 0 means every write in that child reported success.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    IniFile ini;
    ASSERT_TRUE(ini.Load(f));
    // Both children's keys are present, 2000 in all.
    EXPECT_EQ(ini.Keys("SHARED").size(), size_t(2 * kKeys));
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < kKeys; ++i)
            ASSERT_EQ(ini.GetString("shared", "p" + std::to_string(p) + "k" + std::to_string(i)), std::to_string(i)) << p << " " << i;
    // Whichever child wrote first, its first key follows [Shared] with the file's CR LF line ends.
    EXPECT_EQ(readText(f).find("\r\n[Shared]\r\np0k0=0\r\n") != std::string::npos ||
                  readText(f).find("\r\n[Shared]\r\np1k0=0\r\n") != std::string::npos,
              true);
}
