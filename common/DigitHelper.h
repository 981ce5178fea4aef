#pragma once
#include <string>

// Zero-padded decimal index: DigitHelper(7, 4) == "0007". Values with more digits than
// asked keep all of them (12345 -> "12345"), so numbered files never collide.
std::string DigitHelper(int value, int digits);

// Name of frame `index` for a frame-name template: the template's folder and file name
// (extension dropped) + DigitHelper(index, 4) + ".bmp". Both separators are accepted.
std::string FrameFileName(const std::string& frameTemplate, int index);
