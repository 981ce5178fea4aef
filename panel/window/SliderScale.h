#pragma once
// The scale of a slider thumb or a track: values in [lower, upper] against pixel offsets of
// the thumb along a track of length L (thumb length T).
#include <optional>

namespace panel {

struct SliderScale {
    int lower = 0;
    int upper = 0;
    int trackLength = 0;  // L: response width (horizontal) or height (vertical)
    int thumbLength = 0;  // T: image width or height

    int Clamp(int value) const { return value < lower ? lower : value > upper ? upper : value; }
    // Pixel offset of the thumb for a value (clamped first); none when the range is not
    // positive (the thumb stays where it is).
    std::optional<int> PixelForValue(int value) const;
    // Value for a pixel offset (clamped to 0..L-1), at most `upper`; none when L - T is below
    // 2 or the range is not positive (the value is kept and nothing is notified).
    std::optional<int> ValueForPixel(int pixel) const;
    // Largest thumb offset a drag may reach: L - T, never below 0.
    int MaxDragPixel() const { return trackLength > thumbLength ? trackLength - thumbLength : 0; }
};

}  // namespace panel
