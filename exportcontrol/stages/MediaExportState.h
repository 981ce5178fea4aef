#pragma once
// The export control's media export fields: what the save dialog chose, the option
// indexes and page flags kept from one export to the next, and the working paths made
// anew by each export.
#include <atomic>
#include <string>

#include "exportcontrol/savedialog/MediaOutput.h"

namespace exportcontrol {

struct MediaExportState {
    MediaOutput output;  // media type, frame size and rate, output path
    int keepSquare = 1;
    int makeWebPage = 1;
    int openWebPage = 1;
    std::atomic<bool> pageOpened{false};  // set on the worker when the web page was opened
    int wmvOption = 0;
    int realMediaOption = 0;

    // What the device dialog chose for a device movie: the profile file, its section and
    // whether a thumbnail goes beside the movie.
    std::string deviceProfile;
    std::string deviceSection;
    int deviceThumbnail = 0;
    // Kept from one device export to the next: once the user has saved outside a card,
    // the warnings about a missing card stay away.
    int deviceSavedOutside = 0;

    std::string wavePath;     // the voice of this export ("qvw<tick>.wav" in the work folder)
    std::string framePrefix;  // the frames of this export ("qvb<tick>-" in the work folder)
    std::string workFolder;   // "QVMEDIA<tick>" in the temporary folder
};

}  // namespace exportcontrol
