#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/BmpImage.h"

namespace mediatest {

// Runs a shell command; its standard output (and the exit status) come back.
int Run(const std::string& command, std::string* output = nullptr);
bool HaveTool(const char* name);
// Quotes a path for the shell.
std::string Quote(const std::string& s);
// A picture whose every pixel depends on x, y and the seed.
platform::media::Dib24 Pattern(int32_t width, int32_t height, int seed);
// The frame as top-down bgr24 rows without padding (what ffmpeg's rawvideo output gives).
std::vector<uint8_t> TopDownRows(const platform::media::Dib24& dib);
// ffprobe's value of one entry of one stream ("codec_name", "nb_frames", ...).
std::string Probe(const std::string& file, const std::string& stream, const std::string& entry,
                  bool countFrames = false);

}  // namespace mediatest
