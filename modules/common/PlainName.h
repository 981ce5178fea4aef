#pragma once
// Names that card and frame data give for files inside a fixed folder: a plain name holds
// no folder separator (either kind), is not "." or "..", and has no "..", so it can only
// name something inside its folder.
#include <string_view>

namespace modules {

bool IsPlainName(std::string_view name);
// An image type as ".jpg": a dot and 1 to 8 letters or digits.
bool IsImageType(std::string_view type);

}  // namespace modules
