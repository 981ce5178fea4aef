#pragma once
// The lines of a UI script, the simulated input the main program's --ui-script runs:
//   page N               switch to page slot N (0 to 6)
//   click CHILD          a left click on the centre of the current page's child CHILD
//   select NAME          the album item NAME (its name or its stem)
//   type CHILD TEXT      a click on CHILD, then TEXT typed as keys ("\n" types Enter)
//   combo CHILD TEXT     the entry TEXT chosen in the drop-down list of CHILD
//   wait MS              the program runs on for MS milliseconds
//   shot PNG             the screen as shown, written as a PNG file
//   quit                 ends the program (status 0)
//   answer open PATH...  the next open dialog takes these files
//   answer save PATH     the next save dialog takes this file
//   answer box ok|yes|no|yesall|cancel   the next message box takes this answer
//                        (a skinned box: a click on its button of that meaning)
// A dialog whose next line is a shot (or a click on one of its panel children) runs the
// following lines inside it until it ends; a file dialog does so only with no files queued.
// Blank lines and lines starting with "#" are skipped. Words are separated by blanks; a
// word in double quotes may hold blanks. TEXT is the rest of the line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mainapp::uiscript {

enum class Verb { Page, Click, Select, Type, Combo, Wait, Shot, Quit, AnswerOpen, AnswerSave, AnswerBox };

// The answer ids of "answer box".
inline constexpr int kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7;
// "Yes to all" of the boxes that ask once for many files.
inline constexpr int kAnswerYesAll = 10;

struct UiCommand {
    int line = 0;
    Verb verb = Verb::Quit;
    std::vector<std::string> words;  // the arguments (CHILD and TEXT; the paths; the name...)
    int number = 0;                  // N, MS, or the box answer id
};

// The commands of a script text; none, with "LINE: what is wrong", at the first bad line.
std::optional<std::vector<UiCommand>> ParseUiScript(std::string_view text, std::string* error = nullptr);
// The same for a file; the error then starts with the file's name.
std::optional<std::vector<UiCommand>> LoadUiScript(const std::string& path, std::string* error = nullptr);

}  // namespace mainapp::uiscript
