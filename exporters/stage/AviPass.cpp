/*
 * Shared steps of the converting exporters, plus ConvertStage, which owns one export's private
 * work folder and the output's lock. Begin first calls End, so a stage can be reused. It then
 * refuses an output that names an input or is already locked, sweeps leftovers in the working
 * folder and creates a fresh folder. File names paths inside that folder. Finish moves the movie
 * over the output and, when asked, deletes the sources. End removes the folder and releases the
 * lock, and the destructor also calls it.
 */
#include "exporters/stage/AviPass.h"

#include <sys/stat.h>
#include <unistd.h>

#include "exporters/avi/OutputPlace.h"
#include "exporters/avi/SpaceCheck.h"
#include "platform/fs/VolumeSpace.h"
#include "platform/io/Paths.h"
#include "platform/io/TempDir.h"

std::string WorkFolderOf(const char* path) {
    const platform::io::PathParts p = platform::io::SplitPath(path);
    // A bare name yields an empty string, which the callers here treat as the current folder.
    return p.drive + p.dir;
}

std::string OutputFolderOf(const char* output) {
    const platform::io::PathParts out = platform::io::SplitPath(output);
    return out.dir.empty() ? std::string(".") : out.drive + out.dir;
}

void ForwardMediaInfo(CAviSink& avi, const MEDIAINFO& info) {
    MEDIAINFO copy = info;
    // nOption is zeroed on a copy, so the caller's MEDIAINFO keeps the converter's profile index
    // while the AVI pass gets option 0.
    copy.nOption = 0;
    avi.SetMediaInfo(&copy);
}

MEDIASPACEINFO ConverterSpace(CAviSink& avi, const MEDIAINFO& media, const std::string& workDir,
                              const std::string& outputFolder, const char* tempName,
                              MEDIASPACEINFO (*rule)(const ConvertSpaceFacts&)) {
    ConvertSpaceFacts f;
    // The temporary name is appended directly to workDir, with no separator added.
    f.avi = avi.CheckSpace((workDir + tempName).c_str());
    const auto work = platform::fs::QueryVolume(workDir.empty() ? "." : workDir);
    const auto dest = platform::fs::QueryVolume(outputFolder);
    f.raw = RawMediaBytes(media);
    f.sameDrive = platform::fs::SameVolume(work, dest);
    f.outputFree = dest.freeBytes;
    // These pointers refer into the local volume records; the rules in ConvertSpace copy them into
    // fixed buffers before this function returns.
    f.outputDrive = dest.mountPoint.c_str();
    f.workDrive = work.mountPoint.c_str();
    return rule(f);
}

std::string NameTheOutput(std::string text, const std::string& movie, const std::string& output) {
    return platform::io::ReplacePathInText(std::move(text), movie, output);
}

void RemoveTemporary(const std::string& path) {
    ::chmod(path.c_str(), 0600);
    ::unlink(path.c_str());
}

struct ConvertStage::Impl {
    platform::io::PrivateTempDir folder;
    OutputLock lock;
};

ConvertStage::ConvertStage() : m_impl(std::make_unique<Impl>()) {}
ConvertStage::~ConvertStage() { End(); }

bool ConvertStage::Begin(const MEDIAINFO& media, const std::string& workDir, const std::string& output,
                         std::string* why) {
    End();
    if (OutputNamesAnInput(media, output, why)) return false;
    if (!m_impl->lock.Take(output, why)) return false;
    // Trailing slashes are trimmed but one character is always kept, so "/tmp//" becomes "/tmp"
    // and "/" stays as it is.
    std::string parent = workDir.empty() ? "." : workDir;
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    platform::io::SweepDeadTempDirs(parent, CAviSink::kWorkFolderPrefix);
    std::string error;
    if (!m_impl->folder.CreateOwned(CAviSink::kWorkFolderPrefix, parent, &error)) {
        if (why) *why = "cannot make a work folder in '" + parent + "': " + error;
        // The lock was taken above, so it is released here; without this a failed Begin would keep
        // the output locked until End.
        m_impl->lock.Release();
        return false;
    }
    return true;
}

std::string ConvertStage::File(const std::string& name) const { return m_impl->folder.file(name); }

bool ConvertStage::Finish(const std::string& movie, const std::string& output, const MEDIAINFO& media,
                          bool deleteSources, std::string* why) {
    if (!PutMovieInPlace(movie, output, why)) return false;
    if (deleteSources) DeleteSourcesOf(media);
    return true;
}

void ConvertStage::End() {
    m_impl->folder.Remove();
    m_impl->lock.Release();
}
