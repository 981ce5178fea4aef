#pragma once
// Filling a card template and an effect script.
//
// Template placeholders (case-sensitive): %CW and %CH the card's width and height; %BG
// the background; %MID the music ("<embed ...>" of the tune, one blank for none);
// %PYI, %PYO, %PYD, %PEI, %PEO, %PED, %SI, %SO, %SD the play, pause and stop buttons
// (picture, rollover, pressed); %LD the loading picture; %FACE the face at rest (the
// model's photo), shown in the head's place where no player runs. A value that is not set leaves
// its placeholder as it is. In an effect script "%JP<n>" stands for picture n, read as
// a whole number (%JP1 never matches the start of %JP10).
#include <string>
#include <string_view>
#include <vector>

namespace card::page {

struct PageValues {
    int width = 0, height = 0;
    std::string background;  // URL; empty: not set
    std::string music;       // "None", a URL, or empty (not set)
    std::string play, playOver, playDown, pause, pauseOver, pauseDown, stop, stopOver, stopDown, loading;
    std::string face;  // URL
};

// The template with every placeholder replaced; values are escaped for where they land.
std::string FillCardTemplate(std::string_view text, const PageValues& values);

// The effect script with each "%JP<n>" of a picture URL replaced (an empty URL leaves its
// placeholder).
std::string FillEffectScript(std::string_view script, const std::vector<std::string>& pictureUrls);

// The page text as a template gives it: up to its first NUL byte, trailing white space cut.
std::string TemplateText(std::string_view bytes);
// Cuts the text after its closing tag: the last "<" and the 7 characters of "</html>"
// (nothing when "<" is not found after the first character).
std::string CutAfterClosingTag(std::string text);
// Cuts the text after its last ">".
std::string CutAfterLastBracket(std::string text);

}  // namespace card::page
