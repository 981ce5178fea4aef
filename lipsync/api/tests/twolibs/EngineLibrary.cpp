// A shared library that contains its own copy of the engine (built twice, as two libraries
// with different entry names).
#include <string>

#include "lipsync/api/DataFolder.h"
#include "lipsync/api/Murmex.h"

#define JOIN2(a, b) a##b
#define JOIN(a, b) JOIN2(a, b)
#define ENTRY(name) JOIN(ENGINE_PREFIX, name)

extern "C" __attribute__((visibility("default"))) int ENTRY(Startup)(const char* folder) {
    return MurmexStartupLibrary(folder);
}

extern "C" __attribute__((visibility("default"))) int ENTRY(Shutdown)() { return MurmexShutdownLibrary(); }

// Starts the engine with the data folder beside this library; -1 when there is none.
extern "C" __attribute__((visibility("default"))) int ENTRY(StartupBeside)() {
    std::string folder = lipsync::FindDataFolderBesideLibrary();
    return folder.empty() ? -1 : MurmexStartupLibrary(folder.c_str());
}

extern "C" __attribute__((visibility("default"))) int ENTRY(Folder)(char* buffer, int length) {
    std::string folder = lipsync::EngineBinaryFolder();
    if (static_cast<int>(folder.size()) >= length) return -1;
    folder.copy(buffer, folder.size());
    buffer[folder.size()] = '\0';
    return 0;
}
