#pragma once
// The mouth of every phone of the lip-sync phone set, from the lip-sync engine's mapping
// ini ("WimboMapping.ini": targets width, height and tension, 0..1 each), so that spoken
// text and analysed recordings shape the mouth from one table.
#include <string>
#include <string_view>

#include "platform/speech/SpeechEngine.h"

namespace kernel {

// From mapping ini text: each of the 41 phones (silence included) with its number and
// its mouth (each weight x 255, truncated, clamped to 0..255). False with a reason for a
// text without three targets or with a row that lacks them.
bool PhoneMouthsFromMapping(std::string_view iniText, platform::speech::PhoneShapes& shapes, std::string* error);

// The mapping beside this library (the lip-sync data folder) when there is one, else
// the copy of data/OsculaData/WimboMapping.ini built into the kernel.
platform::speech::PhoneShapes KernelPhoneMouths();

}  // namespace kernel
