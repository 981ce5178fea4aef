#pragma once
// A headless editor for the fuzzers: the input in a file of the process's temporary
// folder, message boxes answered at once.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/win/Dialog.h"
#include "platform/win/WinMessages.h"
#include "voxbench/WaveEditor.h"

namespace voxfuzz {

inline std::string InputFile(const uint8_t* data, size_t size, const char* name) {
    static const bool quiet = [] {
        platform::win::SetMessageBoxResponder([](const platform::win::MessageBoxRecord&) { return platform::win::IDOK; });
        return true;
    }();
    (void)quiet;
    const std::string path = platform::io::ProcessTempPath() + "/" + name;
    platform::io::WriteFileReplacing(path, std::span<const uint8_t>(data, size));
    return path;
}

}  // namespace voxfuzz
