#pragma once
// The text of a web page made from a page template: "%1", "%2" and "%3" become the three
// texts, HTML-escaped (a missing text counts as empty), and URL-encoded first where they
// stand as the value of an href or src attribute; every other character, other uses of
// "%" included, is copied as it stands.
#include <string>

namespace exportcontrol {

std::string HtmlEscape(const std::string& text);
// Percent-encodes every byte but letters, digits, "-._~" and "/".
std::string UrlEncode(const std::string& text);
std::string ExpandPageTemplate(const std::string& page, const char* text1, const char* text2, const char* text3);

}  // namespace exportcontrol
