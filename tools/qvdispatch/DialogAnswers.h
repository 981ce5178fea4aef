#pragma once
// The answers qvdispatch gives to the dialogs and message boxes of the control it hosts,
// so that a batch run never waits for a user: the save dialog takes a path (and the frame
// size and rate of its panel), the encoder option dialog a choice and its two page flags,
// the device dialog an entry of its list (its save dialog then takes the proposed name
// unless a path is given), message boxes one button.
#include <string>

#include "platform/win/User.h"

namespace qvdispatch {

struct SaveAnswer {
    bool given = false;
    std::string path;
    int width = -1, height = -1, framesPerSecond = -1;  // -1: leave the panel's value
};
struct OptionAnswer {
    bool given = false;
    int index = 0;
    int makePage = -1, openPage = -1;  // -1: leave the box as it is
};
struct DeviceAnswer {
    bool given = false;
    int index = 0;  // the device list's entry
};
enum class BoxAnswer { Default, Ok, Cancel, Retry, Yes, No };

// "PATH[:W,H,FPS]", "N[:PAGE,OPEN]" and "ok|cancel|retry|yes|no|default"; false with a
// reason when the text does not read.
bool ParseSaveAnswer(const std::string& text, SaveAnswer* out, std::string* error);
bool ParseOptionAnswer(const std::string& text, OptionAnswer* out, std::string* error);
bool ParseBoxAnswer(const std::string& text, BoxAnswer* out, std::string* error);
// "N": the device dialog's entry.
bool ParseDeviceAnswer(const std::string& text, DeviceAnswer* out, std::string* error);

// The button a box of that type gives for the answer: the asked one when the box has it,
// else the box's default button.
int BoxButton(BoxAnswer answer, platform::win::UINT type);

// Installs the answers for every box and modal dialog of this thread; each one answered
// is noted on stderr.
void InstallAnswers(const SaveAnswer& save, const OptionAnswer& option, BoxAnswer box,
                    const DeviceAnswer& device = {});

}  // namespace qvdispatch
