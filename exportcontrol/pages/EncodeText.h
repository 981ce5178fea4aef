#pragma once
// The page text encoding of a container: the base64 alphabet with our own bit
// arrangement per group of three bytes, and a CR LF after every 256 characters of full
// groups.
#include <cstddef>
#include <cstdint>
#include <string>

namespace exportcontrol::pages {

// Characters the encoding of `size` bytes takes (line breaks included, no terminator).
size_t EncodedLength(size_t size);

// Encodes `size` bytes into `out` (room for EncodedLength(size) + 1: a NUL follows) and
// answers the characters written. With `out` null it answers the length only.
size_t EncodeText(const uint8_t* data, size_t size, char* out);

// Reads the whole file and answers its encoded text. False with a one-line reason.
bool ReadFileAsBase64(const std::string& path, std::string& out, std::string* error = nullptr);

}  // namespace exportcontrol::pages
