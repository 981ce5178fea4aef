/*
 * Tests ParsePhoneWeight, which reads "names=weight" into a weight per network output. Calls add
 * to the same vector, which ends with kNetOutputs entries and 1 for phones never named. Text it
 * cannot read fails with the text in the message and leaves the vector unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lipsync/network/RecurrentNet.h"
#include "lipsync/training/Corpus.h"
#include "tools/lipsync-train/PhoneWeightOption.h"

namespace lipsync::training {
namespace {

TEST(PhoneWeightOption, NamedPhonesGetTheWeight) {
    std::vector<float> weights;
    std::string error;
    ASSERT_TRUE(ParsePhoneWeight("p,b,m=2", weights, &error)) << error;
    // The second call keeps the weights set by the first.
    ASSERT_TRUE(ParsePhoneWeight("sil=0.5", weights, &error)) << error;
    ASSERT_EQ(weights.size(), static_cast<size_t>(kNetOutputs));
    for (int32_t k = 0; k < kNetOutputs; ++k) {
        const std::string name = PhoneName(k);
        // p, b and m get 2, sil gets 0.5 from the second call, and every other phone gets 1.
        const float expected = name == "p" || name == "b" || name == "m" ? 2.0f : name == "sil" ? 0.5f : 1.0f;
        EXPECT_EQ(weights[static_cast<size_t>(k)], expected) << name;
    }
}

TEST(PhoneWeightOption, RefusesWhatItCannotRead) {
    // Refused: no weight, no names, non-numeric or trailing text, below 0, above 100, empty names,
    // an unknown phone and upper case.
    const char* bad[] = {"p,b,m", "=2", "p=", "p=x", "p=2x", "p=-1", "p=101", "p,,m=2", "p,=2", "xx=2", "P=2"};
    for (const char* text : bad) {
        // Every entry set to 3 so any write by a failing parse would show.
        std::vector<float> weights(static_cast<size_t>(kNetOutputs), 3.0f);
        std::string error;
        EXPECT_FALSE(ParsePhoneWeight(text, weights, &error)) << text;
        EXPECT_NE(error.find(text), std::string::npos) << error;
        EXPECT_EQ(weights, std::vector<float>(static_cast<size_t>(kNetOutputs), 3.0f)) << text;
    }
}

}  // namespace
}  // namespace lipsync::training
