#pragma once
// The expression names the expression dialog offers: those of the default face scene, in
// the order of the expression indices (0 "normal"), at most 21.
#include <string>
#include <vector>

namespace qvvoice {

// Read from the built-in scene on first use; only "normal" when it cannot be read.
const std::vector<std::string>& ExpressionNames();

}  // namespace qvvoice
