#pragma once
// The editor's bitmaps by number (104: the expression pictures, 106: the toolbar), as bitmap file bytes: the
// installed resource bundle's file when it names one, else the copy built into the library.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace voxbench {

// The built-in copy (empty for a number the library does not carry).
std::span<const uint8_t> BuiltinBitmap(int number);
// The bundle's file over the built-in copy; empty, with the reason, when neither can be had.
std::vector<uint8_t> LoadEditorBitmap(int number, std::string* why = nullptr);

}  // namespace voxbench
