// The entry of libQvCabinet.so: one-file cabinets through libgcab.
#include "exportcontrol/package/CabinetLibrary.h"

#include <cstdlib>
#include <cstring>

#include <libgcab.h>

#include "platform/io/FileIO.h"

namespace exportcontrol {
namespace {

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

std::string TakeGError(GError* e) {
    std::string text = e && e->message ? e->message : "unknown cabinet library error";
    if (e) g_error_free(e);
    return text;
}

// Releases a GObject reference at the end of a scope.
template <typename T>
struct GRef {
    T* p = nullptr;
    ~GRef() {
        if (p) g_object_unref(p);
    }
};

bool Write(const std::string& target, const std::string& nameInCabinet, const std::string& source, uint64_t sourceSize,
           const CabinetStamp& stamp, std::string* error) {
    // The library sets up and ends a compressor for each 32 KB block: some 270 KB of zlib
    // state, taken and given back 650 times for 20 MB. By default the C library hands the
    // freed top of its heap back to the system each time and faults it in again for the
    // next block, which costs more than the compression. Freeing one mapped block of 1 MB
    // first raises its thresholds (as any program's first large free does), so the state
    // stays in the heap and is reused.
    void* volatile warm = malloc(size_t(1) << 20);
    free(warm);

    // The library reads the source itself, block by block, and writes the cabinet into a
    // buffer sized for a source that does not compress (MSZIP adds a few bytes per 32 KB
    // block), so it is neither copied first nor grown while it is written.
    GRef<GCabCabinet> cabinet{gcab_cabinet_new()};
    GRef<GCabFolder> folder{gcab_folder_new(GCAB_COMPRESSION_MSZIP)};
    GRef<GFile> input{g_file_new_for_path(source.c_str())};
    GRef<GCabFile> file{gcab_file_new_with_file(nameInCabinet.c_str(), input.p)};
    GError* gerror = nullptr;
    if (!gcab_folder_add_file(folder.p, file.p, FALSE, nullptr, &gerror))
        return Fail(error, target + ": " + TakeGError(gerror));
    // After the adding, which takes the file's own date and attributes.
    GDateTime* when = g_date_time_new_local(stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second);
    gcab_file_set_date_time(file.p, when);
    g_date_time_unref(when);
    gcab_file_set_attributes(file.p, stamp.attributes);
    if (!gcab_cabinet_add_folder(cabinet.p, folder.p, &gerror)) return Fail(error, target + ": " + TakeGError(gerror));
    const size_t room = static_cast<size_t>(sourceSize) + static_cast<size_t>(sourceSize) / 256 + 4096 + nameInCabinet.size();
    GRef<GOutputStream> out{g_memory_output_stream_new(g_malloc(room), room, g_realloc, g_free)};
    if (!gcab_cabinet_write_simple(cabinet.p, out.p, nullptr, nullptr, nullptr, &gerror) ||
        !g_output_stream_close(out.p, nullptr, &gerror))
        return Fail(error, target + ": " + TakeGError(gerror));
    auto* memory = G_MEMORY_OUTPUT_STREAM(out.p);
    const size_t size = g_memory_output_stream_get_data_size(memory);
    auto* cab = static_cast<uint8_t*>(g_memory_output_stream_get_data(memory));
    if (size < 36 || std::memcmp(cab, "MSCF", 4) != 0) return Fail(error, target + ": the cabinet library wrote no cabinet");
    if (size > kCabinetMaxSize) return Fail(error, target + ": the cabinet would exceed " + std::to_string(kCabinetMaxSize) + " bytes");
    // The library leaves the set identifier at its own value; ours goes into the header.
    cab[32] = kCabinetSetId & 0xFF;
    cab[33] = kCabinetSetId >> 8;
    std::string writeError;
    if (!platform::io::WriteFileAtomically(target, {cab, size}, &writeError)) return Fail(error, writeError);
    return true;
}

const CabinetTable kTable = [] {
    CabinetTable t;
    t.write = Write;
    return t;
}();

}  // namespace
}  // namespace exportcontrol

extern "C" __attribute__((visibility("default"))) const exportcontrol::CabinetTable* QvCabinetTable() {
    return &exportcontrol::kTable;
}
