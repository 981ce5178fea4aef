// The save dialog's rules without windows: the type list, the corrections of the number
// boxes, keep-square, the values taken at OK, the output path and the sequence search.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "exportcontrol/savedialog/MediaSaveModel.h"
#include "exportcontrol/savedialog/MediaType.h"
#include "exportcontrol/savedialog/PanelFont.h"
#include "exportcontrol/savedialog/ResourceFormat.h"

using namespace exportcontrol;
namespace fs = std::filesystem;

namespace {

// Makes each description the ID with a "d" prefix, so the filter text shows which resource ID each
// row asked for. For example, 61850 gives "d61850".
std::string Description(int id) { return "d" + std::to_string(id); }

// The filter's strings, split at the NULs ("" ends it).
std::vector<std::string> Parts(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // Each step takes the text up to the next NUL and moves past it.
    while (start < text.size()) {
        const size_t end = text.find('\0', start);
        // An empty part is the closing NUL of the double NUL, so the split stops there.
        if (end == start) break;
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

TEST(SaveFilter, PositionsWithAndWithoutTheOptionalFolders) {
    struct Case {
        short type;
        bool profile, helix;
        int position;
        const char* extension;
        std::vector<short> types;
    };
    // The numbers are media types in walk order. WAV, BMP and AVI are 1, 2 and 4, and the optional
    // folders add 5, 6 or both.
    const std::vector<short> base = {1, 2, 4}, wmv = {1, 2, 4, 5}, rm = {1, 2, 4, 6}, both = {1, 2, 4, 5, 6};
    // Each case gives the requested type, which optional folders exist, and the expected position,
    // extension and offered types. Types that are not offered fall back to the entry before them.
    const Case cases[] = {
        {kMediaWav, false, false, 1, "*.wav", base},
        {kMediaBmp, false, false, 2, "*.bmp", base},
        {kMediaGif, false, false, 2, "*.bmp", base},  // never offered: the entry before it
        {kMediaAvi, false, false, 3, "*.avi", base},
        {kMediaWmv, false, false, 3, "*.avi", base},  // no "Profile": AVI
        {kMediaWmv, true, false, 4, "*.wmv", wmv},
        {kMediaRealMedia, false, false, 3, "*.avi", base},
        {kMediaRealMedia, false, true, 4, "*.rm", rm},  // position 4 without WMV
        {kMediaRealMedia, true, true, 5, "*.rm", both},
        {kMediaMov, true, true, 5, "*.rm", both},
        {kMediaDevice, false, false, 1, "", base},  // not in the walk: the start value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " profile " + std::to_string(c.profile) + " helix " +
                     std::to_string(c.helix));
        const SaveFilter f = BuildSaveFilter(c.type, c.profile, c.helix, Description);
        EXPECT_EQ(f.position, c.position);
        EXPECT_EQ(f.defaultExtension, c.extension);
        EXPECT_EQ(f.types, c.types);
    }
    // With both folders present, all five patterned rows are offered, in table order.
    const SaveFilter all = BuildSaveFilter(kMediaAvi, true, true, Description);
    EXPECT_EQ(Parts(all.text), (std::vector<std::string>{"d61850", "*.wav", "d61862", "*.bmp", "d61861", "*.avi",
                                                          "d61865", "*.wmv", "d61863", "*.rm"}));
    // The last pattern's NUL plus the closing NUL make two NULs at the end.
    EXPECT_EQ(all.text.substr(all.text.size() - 2), std::string(2, '\0'));
    // Positions are 1-based, so 0 and 6, one past the five entries, both yield 0.
    EXPECT_EQ(all.TypeAt(0), 0);
    EXPECT_EQ(all.TypeAt(5), kMediaRealMedia);
    EXPECT_EQ(all.TypeAt(6), 0);
}

TEST(MediaSaveModel, SizeBoxesAreCorrectedWhenTheyLoseTheFocus) {
    struct Case {
        const char* typed;
        const char* after;
    };
    // The table shows the clamp on leaving a box: below 16, empty or negative becomes 16, and
    // above 999 becomes 999.
    const Case cases[] = {{"5", "16"}, {"15", "16"}, {"16", "16"}, {"", "16"}, {"999", "999"}, {"1000", "999"},
                          {"-3", "16"}, {"300", "300"}};
    for (const Case& c : cases) {
        // A fresh model per case, so no correction carries over from the previous case.
        CMediaSaveModel m(BuildSaveFilter(kMediaAvi, false, false, Description));
        m.SetText(CMediaSaveModel::kWidth, c.typed);
        m.OnLeave(CMediaSaveModel::kWidth);
        EXPECT_EQ(m.Text(CMediaSaveModel::kWidth), c.after) << c.typed;
        EXPECT_EQ(m.Text(CMediaSaveModel::kHeight), "128") << "keep-square is off";
    }
}

// Checks that keep-square copies only on key release, and only from the last edited box.
TEST(MediaSaveModel, KeepSquareCopiesTheLastEditedBox) {
    CMediaSaveModel m(BuildSaveFilter(kMediaAvi, false, false, Description));
    m.SetText(CMediaSaveModel::kHeight, "200");
    // Keep-square is still off, so releasing a key in the height box leaves the width at 128.
    m.OnKeyRelease(CMediaSaveModel::kHeight);
    EXPECT_EQ(m.Text(CMediaSaveModel::kWidth), "128");
    // Turning keep-square on copies the last edited box, height 200, into the width.
    m.ToggleKeepSquare();
    EXPECT_TRUE(m.KeepSquare());
    EXPECT_EQ(m.Text(CMediaSaveModel::kWidth), "200");
    m.SetText(CMediaSaveModel::kWidth, "7");
    // With keep-square on, the uncorrected "7" is copied to the height at key release.
    m.OnKeyRelease(CMediaSaveModel::kWidth);
    EXPECT_EQ(m.Text(CMediaSaveModel::kHeight), "7");
    // Leaving the width corrects 7 to 16, and keep-square carries the 16 to the height as well.
    m.OnLeave(CMediaSaveModel::kWidth);
    EXPECT_EQ(m.Text(CMediaSaveModel::kHeight), "16");
    m.ToggleKeepSquare();
    m.SetText(CMediaSaveModel::kWidth, "300");
    // After keep-square is turned off again, typing 300 leaves the height at 16.
    m.OnKeyRelease(CMediaSaveModel::kWidth);
    EXPECT_EQ(m.Text(CMediaSaveModel::kHeight), "16");
    // Defaults restores 128, 128 and 15 together.
    m.SetDefaults();
    EXPECT_EQ(m.Text(CMediaSaveModel::kWidth) + m.Text(CMediaSaveModel::kHeight) + m.Text(CMediaSaveModel::kRate),
              "12812815");
}

TEST(MediaSaveModel, ValuesTakenAtOk) {
    struct Case {
        short type;
        const char *width, *height, *rate;
        int w, h, fps;
        const char* boxes;  // the texts written back
    };
    // The expected values follow from the table. For AVI, sizes are clamped to 16 to 999 and the
    // rate maps 0 and 75 to 60 while 1 stays 1. For WMV, each size is raised to at least 256 and
    // the rate to at least 15, but the typed texts stay in the boxes. For WAV, nothing changes.
    const Case cases[] = {
        {kMediaAvi, "5", "1200", "0", 16, 999, 60, "16/999/60"},
        {kMediaAvi, "320", "240", "75", 320, 240, 60, "320/240/60"},
        {kMediaAvi, "320", "240", "1", 320, 240, 1, "320/240/1"},
        {kMediaBmp, "64", "48", "60", 64, 48, 60, "64/48/60"},
        {kMediaWmv, "128", "128", "15", 256, 256, 15, "128/128/15"},
        {kMediaWmv, "300", "100", "5", 300, 256, 15, "300/100/5"},
        {kMediaWav, "128", "128", "15", 128, 128, 15, "128/128/15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.width + "x" + c.height + "@" + c.rate);
        // Both folders are present, so every requested type here is offered and preselected. The
        // assertion guards that.
        CMediaSaveModel m(BuildSaveFilter(c.type, true, true, Description));
        ASSERT_EQ(m.MediaType(), c.type);
        m.SetText(CMediaSaveModel::kWidth, c.width);
        m.SetText(CMediaSaveModel::kHeight, c.height);
        m.SetText(CMediaSaveModel::kRate, c.rate);
        // Where read-only copies stand for the boxes, they show the values taken.
        if (!m.EditsShown()) {
            EXPECT_EQ(m.CopyText(CMediaSaveModel::kWidth) + "/" + m.CopyText(CMediaSaveModel::kHeight) + "/" +
                          m.CopyText(CMediaSaveModel::kRate),
                      std::to_string(c.w) + "/" + std::to_string(c.h) + "/" + std::to_string(c.fps));
        }
        MediaOutput out;
        // Accept returns the folder of the chosen path, without the file name.
        EXPECT_EQ(m.Accept("/films/take.xyz", out), "/films");
        EXPECT_EQ(out.width, c.w);
        EXPECT_EQ(out.height, c.h);
        EXPECT_EQ(out.fps, c.fps);
        EXPECT_EQ(out.mediaType, c.type);
        EXPECT_EQ(m.Text(CMediaSaveModel::kWidth) + "/" + m.Text(CMediaSaveModel::kHeight) + "/" +
                      m.Text(CMediaSaveModel::kRate),
                  c.boxes);
    }
}

TEST(MediaSaveModel, TypeOfThePositionAndWhatThePanelShows) {
    // Without a profile, WMV is not offered, so the preselection falls back to AVI, position 3.
    CMediaSaveModel m(BuildSaveFilter(kMediaWmv, false, true, Description));  // WAV BMP AVI RM
    EXPECT_EQ(m.MediaType(), kMediaAvi);
    // Position 9 is past the end and is expected to report RealMedia, the same type as position 4.
    const std::pair<int, short> positions[] = {{1, kMediaWav}, {2, kMediaBmp}, {4, kMediaRealMedia}, {9, kMediaRealMedia}};
    for (auto [position, type] : positions) {
        m.SelectPosition(position);
        EXPECT_EQ(m.MediaType(), type) << position;
        // Here only WAV hides the edit boxes.
        EXPECT_EQ(m.EditsShown(), type != kMediaWav) << position;
    }
    CMediaSaveModel w(BuildSaveFilter(kMediaWmv, true, false, Description));
    // With the profile folder present, WMV is preselected and the edit boxes are hidden.
    EXPECT_FALSE(w.EditsShown());
}

TEST(MediaSaveModel, LettersAreRefused) {
    for (unsigned ch : {'a', 'z', 'A', 'Z', 'q'}) EXPECT_TRUE(CMediaSaveModel::RefusesChar(ch)) << char(ch);
    // The accepted characters include the neighbours of both letter ranges ('@', '[', '`', '{'), a
    // non-ASCII letter (0xE9), backspace, minus and space. So only ASCII A to Z and a to z are
    // refused.
    for (unsigned ch : {unsigned('0'), unsigned('9'), 8u, unsigned('-'), 32u, unsigned('@'), unsigned('['), unsigned('`'), unsigned('{'), 0xE9u}) EXPECT_FALSE(CMediaSaveModel::RefusesChar(ch)) << ch;
}

TEST(MediaSaveModel, OutputCarriesTheTypesExtension) {
    struct Case {
        short type;
        const char* chosen;
        const char* output;
    };
    // The extension after the last dot of the file name is replaced, or the type's extension is
    // appended. A dot in a folder name does not count, and the case is normalised: ".BMP" becomes
    // ".bmp". "y.tar.gz" keeps ".tar".
    const Case cases[] = {
        {kMediaAvi, "/films/movie.xyz", "/films/movie.avi"}, {kMediaWav, "/films/movie", "/films/movie.wav"},
        {kMediaBmp, "/films/shot.BMP", "/films/shot.bmp"},   {kMediaRealMedia, "/a.b/c", "/a.b/c.rm"},
        {kMediaWmv, "/top.wmv", "/top.wmv"},                  {kMediaMov, "/x/y.tar.gz", "/x/y.tar.mov"},
    };
    for (const Case& c : cases) EXPECT_EQ(CMediaSaveModel::OutputPath(c.type, c.chosen), c.output) << c.chosen;
}

class SequenceFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process ID in the folder name keeps parallel test runs apart. Any leftover from an
        // earlier run is removed first.
        dir = fs::path(::testing::TempDir()) / ("sequence-" + std::to_string(getpid()));
        fs::remove_all(dir);
        // A directory whose name matches the sequence pattern, so the search must skip
        // directories.
        fs::create_directories(dir / "shot0100.bmp");  // a folder: not a file of the sequence
        // Both branches give four digits: "000" plus 0 to 9, and "00" plus 10 to 99. That makes
        // shot0000 to shot0099.
        for (int i = 0; i < 100; ++i) Touch("shot" + std::string(i < 10 ? "000" : "00") + std::to_string(i) + ".bmp");
        // Near misses: a non-digit, three digits, five digits, another extension, a letter among
        // the digits, an extra suffix and another prefix.
        for (const char* other : {"shot_a.bmp", "shot123.bmp", "shot12345.bmp", "shot0001.avi", "shota001.bmp",
                                  "shot0001.bmp.bak", "other0001.bmp"})
            Touch(other);
    }
    void TearDown() override { fs::remove_all(dir); }
    void Touch(const std::string& name) { std::ofstream(dir / name) << "x"; }
    fs::path dir;
};

TEST_F(SequenceFolder, ListsExactlyTheNumberedFiles) {
    const std::vector<std::string> found = CMediaSaveModel::FindSequence((dir / "shot.bmp").string());
    // Exactly the 100 four-digit files are found, in ascending order.
    ASSERT_EQ(found.size(), 100u);
    EXPECT_EQ(found.front(), "shot0000.bmp");
    EXPECT_EQ(found.back(), "shot0099.bmp");
    EXPECT_TRUE(CMediaSaveModel::FindSequence((dir / "none.bmp").string()).empty());
    // The base name and extension are matched without regard to case.
    EXPECT_EQ(CMediaSaveModel::FindSequence((dir / "SHOT.Bmp").string()).size(), 100u) << "names without regard to case";
}

TEST_F(SequenceFolder, ResettingAttributesAddsTheWriteBitToFilesOnly) {
    Touch("target.txt");
    // These permissions leave only the owner read bit, so each file starts without write
    // permission.
    fs::permissions(dir / "shot0001.bmp", fs::perms::owner_read);
    fs::permissions(dir / "target.txt", fs::perms::owner_read);
    fs::create_symlink(dir / "target.txt", dir / "shot0002.bmp.link");
    fs::permissions(dir / "shot0100.bmp", fs::perms::owner_read | fs::perms::owner_exec);
    // The names cover a read-only file, a link, a directory and a missing name. The call must cope
    // with all four.
    CMediaSaveModel::ResetAttributes(dir.string(), {"shot0001.bmp", "shot0002.bmp.link", "shot0100.bmp", "missing.bmp"});
    EXPECT_NE(fs::status(dir / "shot0001.bmp").permissions() & fs::perms::owner_write, fs::perms::none);
    // The link's target gained no write bit, so links are not followed.
    EXPECT_EQ(fs::status(dir / "target.txt").permissions() & fs::perms::owner_write, fs::perms::none) << "link followed";
    EXPECT_EQ(fs::status(dir / "shot0100.bmp").permissions() & fs::perms::owner_write, fs::perms::none) << "folder changed";
    // Gives the directory back full owner rights so TearDown can remove it.
    fs::permissions(dir / "shot0100.bmp", fs::perms::owner_all);
}

TEST(PanelFont, FaceAndCharacterSetByCodePage) {
    // Each entry is a code page, the resource ID of its face text and its character set. Pages
    // without an entry, such as 1252 and 437, get the default face and character set 0.
    const std::tuple<int, int, int> cases[] = {
        {932, 61807, 128},  {936, 61808, 134},  {949, 61809, 129},  {950, 61810, 136},  {1250, 61812, 238},
        {1251, 61811, 204}, {1253, 61816, 161}, {1254, 61817, 162}, {1255, 61814, 177}, {1256, 61815, 178},
        {1257, 61818, 186}, {1252, 61813, 0},   {437, 61813, 0},
    };
    for (auto [page, face, charset] : cases) {
        EXPECT_EQ(PanelFontFor(page).faceText, face) << page;
        EXPECT_EQ(PanelFontFor(page).charSet, charset) << page;
    }
}

TEST(PanelFont, CodePageOfTheLocaleAndTheOverride) {
    // The three variables are saved and cleared so that only LANG, set in each case, decides the
    // code page.
    const char* saved[3];
    const char* names[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::string keep[3];
    for (int i = 0; i < 3; ++i) {
        saved[i] = getenv(names[i]);
        // The value is copied, because setenv and unsetenv may invalidate the pointer getenv
        // returned.
        if (saved[i]) keep[i] = saved[i];
        unsetenv(names[i]);
    }
    // The language and territory choose the page, whatever the encoding suffix. "C" and a bare
    // language name fall back to 1252.
    const std::pair<const char*, int> cases[] = {{"ja_JP.UTF-8", 932}, {"zh_CN.UTF-8", 936}, {"zh_TW.Big5", 950},
                                                 {"ko_KR", 949},       {"ru_RU.UTF-8", 1251}, {"pl_PL", 1250},
                                                 {"el_GR", 1253},      {"tr_TR", 1254},       {"he_IL", 1255},
                                                 {"ar_EG", 1256},      {"lt_LT", 1257},       {"en_GB.UTF-8", 1252},
                                                 {"C", 1252},          {"japanese", 1252}};
    for (auto [locale, page] : cases) {
        setenv("LANG", locale, 1);
        EXPECT_EQ(SystemAnsiCodePage(), page) << locale;
    }
    // An override takes precedence over the locale. 0 removes it again.
    SetAnsiCodePageOverride(1255);
    EXPECT_EQ(SystemAnsiCodePage(), 1255);
    SetAnsiCodePageOverride(0);
    // Restores each variable, or unsets it if it was unset before.
    for (int i = 0; i < 3; ++i) {
        if (saved[i]) setenv(names[i], keep[i].c_str(), 1);
        else unsetenv(names[i]);
    }
}

TEST(ResourceFormat, ConversionsTakeTheValuesInOrder) {
    // Conversions take the values in order. Length modifiers and widths are dropped, "%%" gives
    // "%", conversions with no value left become empty, and unknown conversions or a trailing "%"
    // are kept as text.
    const std::tuple<const char*, std::vector<std::string>, const char*> cases[] = {
        {"%d files", {"100"}, "100 files"},
        {"Free %lu MB on %s.", {"12", "/home"}, "Free 12 MB on /home."},
        {"%I64d MB %5s", {"7", "/"}, "7 MB /"},
        {"100%% of %d", {"3"}, "100% of 3"},
        {"%s %s %s", {"a"}, "a  "},
        {"%n %q % end%", {}, "%n %q % end%"},
    };
    for (const auto& [format, values, expected] : cases) EXPECT_EQ(FormatResource(format, values), expected) << format;
}

}  // namespace
