#pragma once
// What every exporter does alike with its output: refusing an output that is one of its
// inputs, holding the output's lock while the movie is made, putting the finished movie
// in place with the mode the user expects, and deleting the sources after that.
#include <memory>
#include <string>

#include "common/MediaInfo.h"

namespace platform::fs {
class FileLock;
}

// True (with a reason naming both files) when `output` resolves to the WAV or one of the
// frames of `media`, also through links.
bool OutputNamesAnInput(const MEDIAINFO& media, const std::string& output, std::string* why);

// The lock of one output: held by an export from its start until its movie is in place,
// so two exports never write one output at once. The lock is named after the output's
// resolved folder and name.
class OutputLock {
public:
    OutputLock();
    ~OutputLock();
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;
    // False with a reason when another export holds the output (or no lock can be had).
    bool Take(const std::string& output, std::string* why);
    void Release();

private:
    std::unique_ptr<platform::fs::FileLock> lock_;
};

// Moves a finished movie over `output` in one step: renamed when both lie on one file
// system, else copied beside the output and renamed there; either way it is flushed to the
// disk before it takes the output's name, and the name after. The movie keeps the mode of
// the file it replaces; a new one gets 0666 less the umask.
bool PutMovieInPlace(const std::string& movie, const std::string& output, std::string* why);

// Deletes the frames and the WAV of `media` (done only once the movie is in place).
void DeleteSourcesOf(const MEDIAINFO& media);
