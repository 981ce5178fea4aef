#pragma once
// Fills a message text's one placeholder ("%s" or "%d") with a value. Texts may come from
// an outside resource bundle, so they are never used as a printf format.
#include <string>

namespace album {

// The first "%s" or "%d" becomes `value`, "%%" becomes "%"; any other '%' stays.
std::string FormatMessageText(const std::string& text, const std::string& value);

}  // namespace album
