#pragma once
// What the exporters that convert a temporary AVI do alike around their embedded AVI
// exporter: the working folder, the media they hand it, the free-space question and the
// removal of the temporary file.
#include <string>

#include "common/MediaInfo.h"
#include "exporters/avi/AviSink.h"
#include "exporters/stage/ConvertSpace.h"

// The drive and folder of a path (empty for a bare name).
std::string WorkFolderOf(const char* path);

// The folder of an output path for the volume query ("." for a bare name).
std::string OutputFolderOf(const char* output);

// The media as the embedded exporter gets it: the option index is the converter's own,
// so the AVI pass always writes uncompressed (option 0).
void ForwardMediaInfo(CAviSink& avi, const MEDIAINFO& info);

// The converter's free-space answer: the embedded exporter's record for the temporary AVI
// `tempName` in `workDir`, the volumes of `workDir` and `outputFolder`, and the rule of
// the format (ComputeConvertSpace or ComputeMovSpace).
MEDIASPACEINFO ConverterSpace(CAviSink& avi, const MEDIAINFO& media, const std::string& workDir,
                              const std::string& outputFolder, const char* tempName,
                              MEDIASPACEINFO (*rule)(const ConvertSpaceFacts&));

// Deletes a temporary file, read-only or not.
void RemoveTemporary(const std::string& path);
