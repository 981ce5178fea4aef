#include "exportcontrol/package/Cabinet.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <libgcab.h>

#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"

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

}  // namespace

std::string CabinetFileName(const std::string& cabinetPath) {
    const size_t slash = cabinetPath.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = cabinetPath.find_last_of('.');
    const std::string stem = dot != std::string::npos && dot > nameStart ? cabinetPath.substr(0, dot) : cabinetPath;
    return stem + ".cab";
}

CabinetStamp StampOf(const struct stat& st) {
    CabinetStamp s;
    struct tm local {};
    const time_t t = st.st_mtime;
    if (localtime_r(&t, &local)) {
        const int year = local.tm_year + 1900;
        if (year >= 1980 && year <= 2107) {
            s.year = year;
            s.month = local.tm_mon + 1;
            s.day = local.tm_mday;
            s.hour = local.tm_hour;
            s.minute = local.tm_min;
            s.second = local.tm_sec & ~1;  // DOS times count two-second steps
        } else if (year > 2107) {
            s = {2107, 12, 31, 23, 59, 58, 0};
        }
    }
    s.attributes = 0x20;
    if (!(st.st_mode & S_IWUSR)) s.attributes |= 0x01;
    return s;
}

bool WriteCabinet(const std::string& cabinetPath, const std::string& nameInCabinet, const std::string& source,
                  std::string* error, std::string* written) {
    if (nameInCabinet.empty() || nameInCabinet == "." || nameInCabinet == ".." ||
        nameInCabinet.find_first_of("/\\") != std::string::npos)
        return Fail(error, "cabinet: the name inside '" + nameInCabinet + "' must be a plain file name");
    const std::string target = CabinetFileName(cabinetPath);
    if (written) *written = target;
    struct stat st {};
    if (stat(source.c_str(), &st) != 0) return Fail(error, source + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return Fail(error, source + ": not a regular file");
    if (static_cast<uint64_t>(st.st_size) > kCabinetMaxSize)
        return Fail(error, source + ": larger than a cabinet may be (" + std::to_string(kCabinetMaxSize) + " bytes)");
    if (platform::io::SameFile(source, target)) return Fail(error, target + ": the cabinet would replace its own source");
    const CabinetStamp stamp = StampOf(st);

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
    const size_t room = static_cast<size_t>(st.st_size) + static_cast<size_t>(st.st_size) / 256 + 4096 + nameInCabinet.size();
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

}  // namespace exportcontrol
