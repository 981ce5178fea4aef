// Message-box rows by type, answers of chosen buttons, wrapping of long texts and the
// box's geometry.
#include <gtest/gtest.h>

#include <string>

#include "panel/dialogs/MessageBoxLayout.h"

using namespace panel;
using platform::win::POINT;
using platform::win::RECT;
using platform::win::SIZE;

namespace {

// Renders rows as name:id/image, with * after the default row; for example, MessageButton(1,
// "IDOK", 0, 1) gives IDOK:1/0*. Rows are joined by single spaces, and an empty list gives "".
std::string Describe(const std::vector<MSGBUTTONLIST>& rows) {
    std::string s;
    for (const auto& r : rows) {
        if (!s.empty()) s += ' ';
        s += std::string(r.name) + ":" + std::to_string(r.id) + "/" + std::to_string(r.image) + (r.isDefault ? "*" : "");
    }
    return s;
}

// Types 2, 5 and 7 give no rows. Type 3's IDNO row carries id 7 and type 4's carries id 2, yet
// both answer 7, because fixed names win over ids.
TEST(MessageBoxLayout, RowsByType) {
    const struct {
        unsigned type;
        const char* rows;
    } cases[] = {
        {0, "IDOK:1/0*"},
        {1, "IDOK:1/0* IDCANCEL:2/2"},
        {2, ""},
        {3, "IDYES:1/0* IDNO:7/1 IDCANCEL:2/2"},
        {4, "IDYES:1/0* IDNO:2/1"},
        {5, ""},
        {7, ""},
        {0x30 | 4, "IDYES:1/0* IDNO:2/1"},  // icon bits do not change the rows
        {8, "IDOK:1/0*"},                    // only the low three bits count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Describe(MessageButtonsForType(c.type)), c.rows);
    }
}

// The word is the profile label when one is given; otherwise it comes from the row's name, with an
// ID prefix matched in any case. So "idyes" gives Yes, while "Yes_All" gives "Yes All" and
// "cancel" keeps its spelling. The picture is then picked from the word alone, case-insensitively,
// so the row's picture field never matters.
TEST(MessageBoxLayout, AButtonsFaceFollowsItsWordNotItsRowsPicture) {
    const struct {
        MSGBUTTONLIST row;
        const char* label;  // the message profile's text for the button
        const char* word;
        MessageButtonPicture picture;
    } cases[] = {
        {MessageButton(1, "IDOK", kPictureOk, 1), "", "OK", kPictureOk},
        {MessageButton(1, "idyes", kPictureOk, 1), "", "Yes", kPicturePlain},  // the OK picture says OK
        {MessageButton(7, "IDNO", kPictureNo, 0), "", "No", kPictureNo},
        {MessageButton(2, "IdCancel", kPicturePlain, 0), "", "Cancel", kPictureCancel},
        {MessageButton(1, "Yes_All", kPictureNo, 0), "", "Yes All", kPicturePlain},
        {MessageButton(1, "Yes_All", kPictureNo, 0), "Yes to all", "Yes to all", kPicturePlain},
        {MessageButton(2, "No", kPictureCancel, 1), "", "No", kPictureNo},
        {MessageButton(7, "IDNO", kPictureNo, 0), "Nein", "Nein", kPicturePlain},
        {MessageButton(3, "cancel", kPicturePlain, 0), "", "cancel", kPictureCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row.name) + " / " + c.label);
        const std::string word = MessageButtonWord(c.row, c.label);
        EXPECT_EQ(word, c.word);
        EXPECT_EQ(PictureForWord(word), c.picture);
    }
}

// The four fixed names answer 1, 6, 7 and 2 in any letter case, even where the row carries another
// id (idyes answers 6, not 42). Other names are matched against the rows case-insensitively, and
// an unknown or empty name gives no answer.
TEST(MessageBoxLayout, AnswerOfAChosenButton) {
    std::vector<MSGBUTTONLIST> rows = {MessageButton(42, "idyes", 0, 1), MessageButton(4, "Retry", 3, 0),
                                       MessageButton(9, "Later", 3, 0)};
    const struct {
        const char* name;
        std::optional<int> answer;
    } cases[] = {
        {"IDOK", 1}, {"idyes", 6},  // the fixed names win over the row's own id
        {"IdNo", 7}, {"IDCANCEL", 2}, {"retry", 4}, {"LATER", 9}, {"Never", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageAnswerForButton(c.name, rows), c.answer);
    }
}

TEST(MessageBoxLayout, LongTextsAreWrapped) {
    // Ten pixels a character, lines of at most 100 pixels: ten characters fit.
    TextWidth w = [](std::string_view s) { return int(s.size()) * 10; };
    const std::string a10(10, 'a'), b19(19, 'b');
    const struct {
        const char* what;
        std::string text, wrapped;
    } cases[] = {
        {"fits: unchanged", "short text", "short text"},
        {"a blank right after the fit ends the line after it", a10 + " bbbbbbbbbb", a10 + " \r\nbbbbbbbbbb"},
        {"a blank within 19 characters", a10 + "bbbbb ccc", a10 + "bbbbb \r\nccc"},
        {"19 characters without a blank: cut at the fit", a10 + b19 + " c", a10 + "\r\n" + b19 + " \r\nc"},
        {"a line break before any blank ends the word's line", a10 + "bb\ncc", a10 + "bb\r\ncc"},
        {"the end of the text ends the word's line", "No such file or directory",
         "No such file \r\nor directory"},
        {"a long word after a blank goes to the next line", "one " + a10 + b19 + " c",
         "one \r\n" + a10 + "\r\n" + b19 + " \r\nc"},
        {"no blanks at all", std::string(40, 'x'),
         "xxxxxxxxxx\r\nxxxxxxxxxx\r\nxxxxxxxxxxxxxxxxxxxx"},
        {"the text's own line breaks", "one\r\ntwo three four five", "one\r\ntwo three four \r\nfive"},
    };
    // For example, in "No such file or directory" the fit ends after "No such fi". The line runs
    // on to the blank after "file" and breaks after it, and "or directory" stays whole although it
    // is 12 characters, because the text ends there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WrapMessageText(c.text, 100, w), c.wrapped);
    }
}

TEST(MessageBoxLayout, WrappingStopsPastAbout255Characters) {
    TextWidth w = [](std::string_view s) { return int(s.size()) * 10; };
    // 600 characters go in but only 22 lines come out: the line that carries the output past 255
    // is finished, and the rest of the text is dropped.
    std::string out = WrapMessageText(std::string(600, 'z'), 100, w);
    // Lines of 10 joined by CR LF: the 22nd line takes the output from 250 to 262.
    EXPECT_EQ(out.size(), 262u);
    EXPECT_EQ(out.substr(out.size() - 12), "\r\nzzzzzzzzzz");
}

// At 500 pixels a character, nothing fits in 100, yet each line still takes one character and its
// blank, so wrapping moves on instead of stalling.
TEST(MessageBoxLayout, AWideCharacterStillMovesOn) {
    TextWidth w = [](std::string_view s) { return int(s.size()) * 500; };
    EXPECT_EQ(WrapMessageText("a b c", 100, w), "a \r\nb \r\nc");
}

// The height is three margins plus the text and button heights, whatever the widths; in the first
// case that is 3 x 32 + 20 + 24 = 140.
TEST(MessageBoxLayout, ClientSize) {
    const struct {
        const char* what;
        MessageBoxMetrics m;
        SIZE size;
    } cases[] = {
        // buttons: 32 + 2 x (80 + 32) = 256; caption 100 + 64 + 48 = 212 is not above: 256
        {"the buttons' row", {100, 150, 20, 80, 24, 2, 32}, {256, 3 * 32 + 20 + 24}},
        // buttons: 32 + 112 = 144 below 200 + 64 + 48: caption width + 48
        {"a long caption", {200, 50, 16, 80, 24, 1, 32}, {248, 3 * 32 + 16 + 24}},
        // text 400 + 64 wins over both
        {"a wide text", {100, 400, 48, 80, 24, 3, 32}, {464, 3 * 32 + 48 + 24}},
        {"no buttons", {10, 10, 10, 80, 24, 0, 32}, {74, 3 * 32 + 10 + 24}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MessageBoxClientSize(c.m), c.size);
    }
}

TEST(MessageBoxLayout, ButtonsAreCentredInARow) {
    MessageBoxMetrics m{0, 0, 0, 80, 24, 3, 32};
    // (32 + 400 - 3 x 112) / 2 = 48, then every 112 pixels
    EXPECT_EQ(MessageButtonLefts(m, 400), (std::vector<int>{48, 160, 272}));
    // A zero button count gives an empty list.
    m.buttonCount = 0;
    EXPECT_TRUE(MessageButtonLefts(m, 400).empty());
}

// Centred on the owner, its middle 300,250 less half the box 100,50 gives 200,200, and without an
// owner the screen's middle gives (1024 - 200) / 2 = 412. Off the right edge, the centred 950,650
// is pulled back to 1024 - 300 = 724 and 768 - 200 = 568. Anything negative, including a box
// larger than the screen, becomes 0.
TEST(MessageBoxLayout, Placement) {
    const SIZE screen{1024, 768};
    const RECT owner{100, 100, 500, 400};
    const RECT offLeft{-300, -200, 100, 100};
    const RECT offRight{900, 600, 1300, 900};
    const struct {
        const char* what;
        SIZE box;
        const RECT* owner;
        POINT at;
    } cases[] = {
        {"centred on the owner", {200, 100}, &owner, {200, 200}},
        {"centred on the screen", {200, 100}, nullptr, {412, 334}},
        {"negative coordinates become 0", {300, 200}, &offLeft, {0, 0}},
        {"kept inside the screen", {300, 200}, &offRight, {724, 568}},
        {"larger than the screen", {2000, 1000}, nullptr, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlaceMessageBox(c.box, c.owner, screen), c.at);
    }
}

}  // namespace
