#pragma once
// A card design's own ini ([CardInfo] of <card folder>/<card>.ini).
#include <string>

namespace card::settings {

struct EditDefaults {
    std::string font;  // font info text
    std::string text;
};

struct CardDesign {
    std::string name = "Not found";
    std::string thumbnail = "Not found";
    std::string content = "Not found";  // the layout file name
    std::string image = ".jpg";         // background extension
    std::string htmlFile = "Not found"; // template file name
    std::string music = "None";
    std::string effect;
    EditDefaults to, body, from;

    // False when the file does not exist.
    bool Load(const std::string& iniPath);
};

// The default texts of the receiver, message and sender.
constexpr const char* kDefaultReceiverText = "Enter Receiver";
constexpr const char* kDefaultMessageText = "Enter Message";
constexpr const char* kDefaultSenderText = "Enter your name";
constexpr const char* kNoneEntry = "None";
constexpr const char* kOthersEntry = "Others";
constexpr const char* kNotFound = "Not found";

}  // namespace card::settings
