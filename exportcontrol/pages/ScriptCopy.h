#pragma once
// The slim copy of a script that travels in pages and mails: everything but the kept
// uncompressed voice.
#include <cstdint>
#include <string>
#include <vector>

namespace exportcontrol::pages {

// The copy of a script's bytes: a "px0" script loses its PCM block (its flag becomes 0),
// "ps3" and other "px"/"ps" scripts are copied as they are. False, with a reason, for
// anything that is not a script or whose counts do not fit the file.
bool SlimScript(const std::vector<uint8_t>& script, std::vector<uint8_t>& out, std::string* error = nullptr);

// SlimScript from file to file (not flushed to the disk: a copy is made again at will).
// The destination is replaced only by a complete copy; a
// failure leaves it as it was. False when nothing was copied.
bool ExportTPS(const std::string& source, const std::string& dest, std::string* error = nullptr);

}  // namespace exportcontrol::pages
