#pragma once
// Filling a text of the resource bundle that holds printf-style conversions ("%d files",
// "%d MB on %s"). The bundle is data, not code: its conversions are never handed to printf.
#include <string>
#include <vector>

namespace exportcontrol {

// Each conversion (%d, %i, %u, %s, %x, with flags, width and "l", "ll" or "I64") takes the
// next value in order, as text; "%%" gives "%"; a conversion without a value left gives "".
std::string FormatResource(const std::string& format, const std::vector<std::string>& values);

}  // namespace exportcontrol
