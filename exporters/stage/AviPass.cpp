#include "exporters/stage/AviPass.h"

#include <sys/stat.h>
#include <unistd.h>

#include "exporters/avi/SpaceCheck.h"
#include "platform/fs/VolumeSpace.h"
#include "platform/io/Paths.h"

std::string WorkFolderOf(const char* path) {
    const platform::io::PathParts p = platform::io::SplitPath(path);
    return p.drive + p.dir;
}

std::string OutputFolderOf(const char* output) {
    const platform::io::PathParts out = platform::io::SplitPath(output);
    return out.dir.empty() ? std::string(".") : out.drive + out.dir;
}

void ForwardMediaInfo(CAviSink& avi, const MEDIAINFO& info) {
    MEDIAINFO copy = info;
    copy.nOption = 0;
    avi.SetMediaInfo(&copy);
}

MEDIASPACEINFO ConverterSpace(CAviSink& avi, const MEDIAINFO& media, const std::string& workDir,
                              const std::string& outputFolder, const char* tempName,
                              MEDIASPACEINFO (*rule)(const ConvertSpaceFacts&)) {
    ConvertSpaceFacts f;
    f.avi = avi.CheckSpace((workDir + tempName).c_str());
    const auto work = platform::fs::QueryVolume(workDir.empty() ? "." : workDir);
    const auto dest = platform::fs::QueryVolume(outputFolder);
    f.raw = RawMediaBytes(media);
    f.sameDrive = platform::fs::SameVolume(work, dest);
    f.outputFree = dest.freeBytes;
    f.outputDrive = dest.mountPoint.c_str();
    f.workDrive = work.mountPoint.c_str();
    return rule(f);
}

void RemoveTemporary(const std::string& path) {
    ::chmod(path.c_str(), 0600);
    ::unlink(path.c_str());
}
