#pragma once
// What the converting exporters do alike around their embedded AVI exporter: the working
// folder, the media they hand it, the free-space question and the export's private folder.
#include <memory>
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

// An encoder's reason with the movie's place in the private folder named as the output
// the user gave.
std::string NameTheOutput(std::string text, const std::string& movie, const std::string& output);

// Deletes a temporary file, read-only or not.
void RemoveTemporary(const std::string& path);

// One converting export's private work: the folder "_AVI_WORK_XXXXXX" in the working
// folder (owned by this process; what exports killed before their end left there is swept
// first) for the movie being made, and the output's lock, held until
// the movie is in place. Nothing with a fixed name ever lies beside the output.
class ConvertStage {
public:
    ConvertStage();
    ~ConvertStage();
    ConvertStage(const ConvertStage&) = delete;
    ConvertStage& operator=(const ConvertStage&) = delete;

    // Refuses an output that is one of the inputs and an output another export is writing;
    // then makes the folder. False with a reason naming the file.
    bool Begin(const MEDIAINFO& media, const std::string& workDir, const std::string& output, std::string* why);
    // A file in the folder.
    std::string File(const std::string& name) const;
    // Moves the finished movie over the output; then, when asked, deletes the sources.
    bool Finish(const std::string& movie, const std::string& output, const MEDIAINFO& media, bool deleteSources,
                std::string* why);
    // Removes the folder with all it holds and releases the lock (also on destruction).
    void End();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
