#pragma once
// Our own libraries that a program loads only once it needs them, so that programs which
// never call them never load the large libraries behind them (FFmpeg, ImageMagick).
#include <string>

namespace platform::io {

// Loads the library `fileName` once and returns its function `entry` (never unloaded).
// It is looked for beside the library or program that holds `anchor` (any function of
// the caller's), in the lib/ folder beside that one's bin/ folder (the install layout),
// and then at `buildPath`, where the build made it. Every place comes from our own files,
// never from the environment. Null, and why, when none loads.
void* LoadOwnLibraryEntry(const char* fileName, const char* entry, const void* anchor, const char* buildPath,
                          std::string* error = nullptr);

// A library's table of functions: `entry` returns it, and its first member `size` must be
// this build's sizeof(Table), so a library of another build is refused.
template <class Table>
struct OwnLibraryTable {
    const Table* table = nullptr;
    std::string error;  // when there is no table: "<unavailable> (why)"
};

// `kind` names the library in the reason ("a picture library of another build"),
// `unavailable` opens the error ("the picture library is not available").
template <class Table>
OwnLibraryTable<Table> LoadOwnLibraryTable(const char* fileName, const char* entry, const void* anchor,
                                           const char* buildPath, const char* kind, const char* unavailable) {
    std::string why;
    auto get = reinterpret_cast<const Table* (*)()>(LoadOwnLibraryEntry(fileName, entry, anchor, buildPath, &why));
    const Table* table = get ? get() : nullptr;
    OwnLibraryTable<Table> loaded;
    if (table && table->size == sizeof(Table)) {
        loaded.table = table;
    } else {
        if (get) why = std::string("a ") + kind + " of another build";
        loaded.error = std::string(unavailable) + " (" + why + ")";
    }
    return loaded;
}

// LoadOwnLibraryTable on the first call, once for each of our libraries and programs that
// calls it (hidden: its answer is kept in the caller's own copy).
template <class Table>
__attribute__((visibility("hidden"))) const OwnLibraryTable<Table>& OwnLibraryTableOnce(
    const char* fileName, const char* entry, const void* anchor, const char* buildPath, const char* kind,
    const char* unavailable) {
    static const OwnLibraryTable<Table> loaded =
        LoadOwnLibraryTable<Table>(fileName, entry, anchor, buildPath, kind, unavailable);
    return loaded;
}

}  // namespace platform::io
