#pragma once
#include <string>
#include <vector>

namespace lipsync::training {

// Reads "P1,P2,...=W" (phone names of the networks' 41, 0 <= W <= 100) into `weights`, one
// factor per network output: the named phones get W, the others keep theirs (1 when `weights`
// starts empty). False with a message, and `weights` unchanged, for anything else.
bool ParsePhoneWeight(const std::string& text, std::vector<float>& weights, std::string* error);

}  // namespace lipsync::training
