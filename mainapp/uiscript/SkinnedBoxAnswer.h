#pragma once
// The message boxes the panels draw with a control skin, answered for a UI script: a queued
// answer clicks the box's button of that meaning ("yesall" the "Yes_All" button of the boxes
// that ask once for many files); without one the box takes its default button, or its close
// button when no button is the default. An answer the box has no button for is a problem
// of the line that opened it; the box then takes its default, so nothing is chosen for the
// user that the script did not ask for.
#include <functional>
#include <optional>
#include <string>

#include "platform/win/WinTypes.h"

namespace panel {
class CContentMessageBox;
}

namespace mainapp::uiscript {

// The skinned message box shown in `dialog`; null for any other dialog.
panel::CContentMessageBox* SkinnedMessageBoxOf(platform::win::HWND dialog);

struct SkinnedBoxAnswer {
    std::string button;   // the name of the button clicked; "close" for the close button
    std::string problem;  // why the queued answer could not be given; empty when it was
};

// Answers `box` with the queued `answer` (kAnswerOk ...; none for the default). `click`
// clicks a screen point, serving what the click brings.
SkinnedBoxAnswer AnswerSkinnedBox(panel::CContentMessageBox& box, std::optional<int> answer,
                                  const std::function<void(int x, int y)>& click);

// The box's text on one line (its line breaks as single blanks), for the trace.
std::string SkinnedBoxText(const panel::CContentMessageBox& box);

}  // namespace mainapp::uiscript
