#pragma once
// What one of our generated web pages shows, read from its text the way our templates write
// it (style rules by element id, inline styles, paragraphs, pictures): the page colour, the
// card box and its picture, the paragraphs, the box of the talking head and the play, pause
// and stop pictures. The view that shows a page inside a module page draws from this.
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/WinTypes.h"

namespace modules {

struct PagePicture {
    std::string id;    // the element's id ("play", "pause", "stop")
    std::string path;  // the picture file
    platform::win::RECT box{};  // page coordinates
};

struct PageLook {
    platform::win::COLORREF background = platform::win::RGB(255, 255, 255);
    std::string title;
    // The card box at the page's top left (empty: the page has none).
    platform::win::SIZE box{0, 0};
    std::string boxPicture;
    // Visible text of the paragraphs, in order, blanks folded; empty ones left out.
    std::vector<std::string> paragraphs;
    // The head's box. Placed inside the card box, it is in page coordinates; otherwise it
    // follows the paragraphs, moved by its left and top offsets.
    bool hasHead = false;
    bool headFollowsText = false;
    platform::win::RECT head{};
    std::vector<PagePicture> pictures;
};

// Reads the page text. Relative picture paths are taken from `pageFolder`; "file://" is
// taken off and backslashes become slashes.
PageLook ReadPageLook(std::string_view html, const std::string& pageFolder);

}  // namespace modules
