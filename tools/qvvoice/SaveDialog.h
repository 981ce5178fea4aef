#pragma once
// The save dialog: where the voice script goes, its voice quality (1-3 the adaptive-delta
// codec, 4 CELP) and whether the PCM is kept beside the encoding.
#include <functional>
#include <string>

#include "platform/win/WinTypes.h"

namespace qvvoice {

enum SaveDialogItem {
    kSaveFileEdit = 301,
    kSaveBrowseButton = 302,
    kSaveQualityList = 303,
    kSaveKeepPcmCheck = 304,
    kSavePreviewButton = 305,
};

inline constexpr const char* kSaveDialogTitle = "Save voice script";

struct SaveChoice {
    std::string path;
    int quality = 2;  // 1 to 4
    bool keepPcm = false;
};

// Plays a few seconds of the voice as the quality chosen in the dialog would keep it.
using SavePreview = std::function<void(platform::win::HWND dialog, int quality)>;

// Shows the dialog with `choice` filled in; on OK with a file name writes the choice back
// and answers true. The Preview button is there only with `preview`.
bool RunSaveDialog(platform::win::HWND owner, SaveChoice* choice, const SavePreview& preview = {});

}  // namespace qvvoice
