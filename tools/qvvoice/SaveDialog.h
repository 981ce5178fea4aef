#pragma once
// The save dialog: where the voice script goes, its voice quality (1-3 the adaptive-delta
// codec, 4 CELP) and whether the PCM is kept beside the encoding.
#include <string>

#include "platform/win/WinTypes.h"

namespace qvvoice {

enum SaveDialogItem {
    kSaveFileEdit = 301,
    kSaveBrowseButton = 302,
    kSaveQualityList = 303,
    kSaveKeepPcmCheck = 304,
};

inline constexpr const char* kSaveDialogTitle = "Save voice script";

struct SaveChoice {
    std::string path;
    int quality = 2;  // 1 to 4
    bool keepPcm = false;
};

// Shows the dialog with `choice` filled in; on OK with a file name writes the choice back
// and answers true.
bool RunSaveDialog(platform::win::HWND owner, SaveChoice* choice);

}  // namespace qvvoice
