/*
 * Builds a model-and-script container through working files in the process temporary folder.
 * PackTJM exports the slim script to a fixed working name and packs it with the model into a
 * temporary file beside the target. That file is renamed over the target only when every step
 * succeeded. The working-files lock keeps builds that share fixed names from overlapping.
 */
#include "exportcontrol/pages/ContainerPack.h"

#include "exportcontrol/pages/QvmfWriter.h"
#include "exportcontrol/pages/ScriptCopy.h"
#include "platform/io/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace exportcontrol::pages {
namespace {

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

}  // namespace

std::recursive_mutex& WorkingFilesLock() {
    // A function-local static is initialised once even when first called concurrently; being
    // recursive, it can be taken again by a builder that already holds it.
    static std::recursive_mutex lock;
    return lock;
}

std::string WorkingFilePath(const std::string& name, std::string* error) {
    const std::string folder = platform::io::ProcessTempPath(error);
    return folder.empty() ? std::string() : folder + "/" + name;
}

bool PackTJM(const std::string& tjmName, const std::string& tpsName, const std::string& path, std::string* error) {
    std::lock_guard<std::recursive_mutex> hold(WorkingFilesLock());
    // The fixed name becomes the chunk name "_qvpk1224" with extension ".tps"; a stale copy is
    // unlinked first.
    const std::string slim = WorkingFilePath("_qvpk1224.tps", error);
    if (slim.empty()) return false;
    unlink(slim.c_str());
    if (!ExportTPS(tpsName, slim, error)) return false;

    std::string partial = path + ".partXXXXXX";
    // Created beside `path` so the final rename stays within one folder.
    const int fd = mkstemp(partial.data());
    if (fd < 0) {
        unlink(slim.c_str());
        return Fail(error, path + ": cannot create a file beside it");
    }
    // The container gets the mode of a new file of the user, not mkstemp's 0600.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    CQvmfWriter writer;
    // keepExisting false on the empty mkstemp file gives a fresh header; Reset writes it and Flush
    // cuts the file to the header size.
    bool ok = writer.Open(partial, "QVMF", false, kQvmfVersion) && writer.Reset() && writer.Flush();
    if (ok && !tjmName.empty() && writer.AddFile(tjmName) < 0) ok = Fail(error, tjmName + ": cannot be added to the container");
    if (ok && writer.AddFile(slim) < 0) ok = Fail(error, tpsName + ": cannot be added to the container");
    if (!writer.Close() && ok) ok = Fail(error, path + ": write failed");
    unlink(slim.c_str());
    if (ok && std::rename(partial.c_str(), path.c_str()) != 0) ok = Fail(error, path + ": cannot be replaced");
    if (!ok) unlink(partial.c_str());
    return ok;
}

}  // namespace exportcontrol::pages
