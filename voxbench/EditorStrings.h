#pragma once
// The editor's texts: its own string table, built into the library, under the outside
// resource bundle "VoxBenchRes" when one is installed. A text that the bundle leaves out,
// leaves empty or marks "*" comes from the own table.
#include <string>

#include "platform/win/WinTypes.h"

namespace voxbench {

// Text number n (empty when neither table has it).
std::string LoadResString(int n);
// The own table's text.
std::string OwnString(int n);

// The own table with its dialog templates as the window layer's resources (registered
// once per process).
platform::win::HINSTANCE OwnResourceModule();

// The resource bundle is taken by every editor that finds it and released by its
// destructor; the last release returns to the own table. Acquire answers whether this
// editor took one.
bool AcquireResourceBundle();
void ReleaseResourceBundle();
// The bundle folder in use, or empty.
std::string ResourceBundleFolder();

}  // namespace voxbench
