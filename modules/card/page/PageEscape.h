#pragma once
// Values put into a card page, made safe for where they land: inside a script as the
// content of a JavaScript string, elsewhere as HTML text or attribute content (the export
// control's HtmlEscape). Neither form holds a percent sign, so a value never forms a
// placeholder of the player page.
#include <string>
#include <string_view>

namespace card::page {

std::string JsStringEscape(std::string_view value);

// Follows a page text from its start and tells whether a position lies inside a
// <script> element (tags matched without regard to case).
class ScriptContext {
public:
    // Advances over text[from, to); answers whether `to` is inside a script.
    bool Advance(std::string_view text, size_t to);
    bool inScript() const { return inScript_; }

private:
    size_t at_ = 0;
    bool inScript_ = false;
};

// The file:// URL of an absolute path (characters outside the unreserved set and "/"
// percent-encoded).
std::string FileUrl(const std::string& path);

}  // namespace card::page
