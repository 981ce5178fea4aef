#pragma once
// What a skinned message box shows and where: its button rows by box type, the answer of
// a chosen button, the wrapping of long texts and the box's size and button places.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "panel/dialogs/MessageButtonList.h"
#include "platform/win/WinTypes.h"

namespace panel {

// Rows by type & 7: 0 OK; 1 OK, Cancel; 3 Yes, No, Cancel; 4 Yes, No; others none.
std::vector<MSGBUTTONLIST> MessageButtonsForType(platform::win::DWORD type);
MSGBUTTONLIST MessageButton(int id, const char* name, int image, int isDefault);

// The answer of the button named `name` (without regard to case): "idok" 1, "idyes" 6,
// "idno" 7, "idcancel" 2, else the id of the row of that name; none when no row has it.
std::optional<int> MessageAnswerForButton(std::string_view name, const std::vector<MSGBUTTONLIST>& rows);

// The word a button's face shows: `label` when the message profile gives one for the
// button, else the word of its fixed name ("idok" OK, "idyes" Yes, "idno" No, "idcancel"
// Cancel, in any case), else its name with every '_' as a blank. The face follows what the
// button does, never the picture number of its row: a "No" face on a button that answers
// "Yes to all" overwrote a user's files.
std::string MessageButtonWord(const MSGBUTTONLIST& row, std::string_view label);

// The picture that shows `word` (in any case); any other word is drawn as text on the plain one.
MessageButtonPicture PictureForWord(std::string_view word);

// Pixel width of a run of text in the box's font.
using TextWidth = std::function<int(std::string_view)>;

// Rewraps a text wider than `maxWidth` between words: each line takes as many characters
// as fit, then up to 19 more to reach a blank (the line ends just after it), a line break
// or the end of the text (the line ends before it). When none comes within them, the line
// ends after its last blank; only a word longer than a line is cut where the line is full.
// Lines are joined with CR LF; after the line that takes the output past 255 characters the
// rest is dropped.
std::string WrapMessageText(std::string_view text, int maxWidth, const TextWidth& width);

struct MessageBoxMetrics {
    int captionWidth = 0;
    int textWidth = 0, textHeight = 0;
    int buttonWidth = 0, buttonHeight = 0;  // the skin's plain button piece
    int buttonCount = 0;
    int margin = 32;
};

// Client size of the box (the title bar not included).
platform::win::SIZE MessageBoxClientSize(const MessageBoxMetrics& m);
// Left edges of the buttons, centred in a row across a client area `clientWidth` wide.
std::vector<int> MessageButtonLefts(const MessageBoxMetrics& m, int clientWidth);
// Top-left of a box of `size` centred on `owner` (the screen without owner), kept on a
// screen of `screen` size.
platform::win::POINT PlaceMessageBox(platform::win::SIZE size, const platform::win::RECT* owner, platform::win::SIZE screen);

}  // namespace panel
