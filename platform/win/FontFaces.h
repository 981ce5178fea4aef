#pragma once
// The faces the layer's fonts can be made with, as a font list offers them.
#include <string>
#include <vector>

namespace platform::win {

// Every scalable family fontconfig lists, and the common face names that stand for one of
// them, in alphabetical order (case ignored), each once.
std::vector<std::string> FontFaceNames();

}  // namespace platform::win
