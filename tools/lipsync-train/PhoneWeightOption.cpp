/*
 * Turns one --phone-weight option into a per-output loss factor. The weight is checked first, then
 * every phone name, and only after all of them pass is `weights` sized and written, so a failed
 * parse leaves it as it was.
 */
#include "tools/lipsync-train/PhoneWeightOption.h"

#include <cstdlib>

#include "lipsync/network/RecurrentNet.h"
#include "lipsync/training/Corpus.h"

namespace lipsync::training {

bool ParsePhoneWeight(const std::string& text, std::vector<float>& weights, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "--phone-weight \"" + text + "\": " + why;
        return false;
    };
    // The last '=' splits names from weight. An '=' at position 0 means no names were given.
    const size_t equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0) return fail("wants PHONE,...=W");
    const std::string number = text.substr(equals + 1);
    char* end = nullptr;
    const float weight = std::strtof(number.c_str(), &end);
    if (number.empty() || *end != '\0' || !(weight >= 0.0f && weight <= 100.0f))
        return fail("the weight must be a number from 0 to 100");
    std::vector<int32_t> phones;
    // Because the loop runs while `begin <= equals`, the last name ends at the '='. For "m,p=2",
    // the names are "m" and "p" and `begin` stops at 4. A trailing comma or ",," gives an empty
    // name, which fails here.
    for (size_t begin = 0; begin <= equals;) {
        size_t comma = text.find(',', begin);
        if (comma == std::string::npos || comma > equals) comma = equals;
        const std::string name = text.substr(begin, comma - begin);
        const int32_t index = PhoneIndex(name);
        if (index < 0) return fail(name.empty() ? "an empty phone name" : "\"" + name + "\" is not one of the 41 phones");
        phones.push_back(index);
        begin = comma + 1;
    }
    // The vector is reset to all ones only when its size is wrong, so repeated options keep
    // earlier phones' weights. A phone named twice takes the later weight.
    if (weights.size() != static_cast<size_t>(kNetOutputs)) weights.assign(kNetOutputs, 1.0f);
    for (int32_t index : phones) weights[static_cast<size_t>(index)] = weight;
    return true;
}

}  // namespace lipsync::training
