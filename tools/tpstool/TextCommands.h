#pragma once
// tpstool's text-script commands: "text" writes a "ps2" script from typed text with
// markup; "speak" has the render kernel speak one into a voice script with keys.
#include <string>

namespace tpstool {

// Exit status 0 on success, 1 on failure (a message on stderr).
int WriteTextScript(const std::string& text, const std::string& modelPath, const std::string& outPath);
int SpeakTextScript(const std::string& inPath, const std::string& modelPath, const std::string& outPath);

}  // namespace tpstool
