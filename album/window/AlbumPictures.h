#pragma once
// The album's compiled-in pictures (drawn by tools/album-pictures): the bytes of a bitmap
// file or an icon file by resource id; empty for an id the album does not have.
#include <cstdint>
#include <span>

namespace album {

std::span<const uint8_t> BuiltinBitmapBytes(int id);
std::span<const uint8_t> BuiltinIconBytes(int id);

}  // namespace album
