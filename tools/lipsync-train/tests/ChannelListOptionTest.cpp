/*
 * Tests ParseChannelList, which reads comma-separated channel names into a vector in the order
 * given. ChannelName output must read back as that one channel, and AllChannels must hold
 * kChannelCount entries. Text it cannot read fails, names the text in quotes in the error, and
 * leaves the vector as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lipsync-train/ChannelListOption.h"

namespace lipsync::training {
namespace {

TEST(ChannelListOption, ReadsNamesInTheOrderGiven) {
    struct Case {
        const char* text;
        std::vector<Channel> expected;
    };
    const Case cases[] = {
        {"gsm", {Channel::Gsm}},
        {"telephone,gsm,amr", {Channel::Telephone, Channel::Gsm, Channel::Amr}},
        {"amr,telephone", {Channel::Amr, Channel::Telephone}},
        {"pitch,reverb,mp3,amr,gsm,telephone",
         {Channel::Pitch, Channel::Reverb, Channel::Mp3, Channel::Amr, Channel::Gsm, Channel::Telephone}},
    };
    for (const Case& c : cases) {
        // Starting from every channel shows that a successful parse replaces the vector rather
        // than appending to it.
        std::vector<Channel> channels = AllChannels();
        std::string error;
        ASSERT_TRUE(ParseChannelList(c.text, channels, &error)) << c.text << ": " << error;
        EXPECT_EQ(channels, c.expected) << c.text;
    }
}

TEST(ChannelListOption, EveryChannelNameReadsBack) {
    for (Channel channel : AllChannels()) {
        std::vector<Channel> channels;
        std::string error;
        ASSERT_TRUE(ParseChannelList(ChannelName(channel), channels, &error)) << error;
        EXPECT_EQ(channels, std::vector<Channel>{channel});
    }
    EXPECT_EQ(AllChannels().size(), static_cast<size_t>(kChannelCount));
}

TEST(ChannelListOption, RefusesWhatItCannotRead) {
    // Empty items, leading or trailing commas, upper case, a trailing space, an unknown name and
    // repeated names must each be refused.
    const char* bad[] = {"", ",", "gsm,", ",gsm", "gsm,,amr", "GSM", "gsm ", "g711", "gsm,gsm", "amr,gsm,amr"};
    for (const char* text : bad) {
        // A one-entry vector that no bad text should produce, so any partial write would show.
        std::vector<Channel> channels = {Channel::Pitch};
        std::string error;
        EXPECT_FALSE(ParseChannelList(text, channels, &error)) << text;
        // The error must quote the input exactly; for "" the search is for a pair of quotes.
        EXPECT_NE(error.find("\"" + std::string(text) + "\""), std::string::npos) << error;
        EXPECT_EQ(channels, std::vector<Channel>{Channel::Pitch}) << text;
    }
}

}  // namespace
}  // namespace lipsync::training
