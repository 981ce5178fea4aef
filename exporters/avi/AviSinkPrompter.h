#pragma once
#include <cstdint>

#include "exporters/avi/AviSaveOptions.h"
#include "exporters/avi/AviSinkApi.h"

// What the AVI exporter asks of the user: message boxes and the compression choice. The
// window layer installs its dialogs here; without one, runs are headless: messages go to
// the diagnostics and every choice keeps its default.
class AVISINK_API CAviSinkPrompter {
public:
    virtual ~CAviSinkPrompter();
    virtual void ShowMessage(void* owner, const char* text, const char* caption);
    // The compression of the video stream; the options may be changed. False cancels.
    virtual bool ChooseCompression(void* owner, AviSaveOptions& video);
    // A prompter whose answer is settled before the export starts (a command line) gives
    // it here, in place of ChooseCompression after the frames: true when `video` holds
    // it. The frames are then compressed as they come, in one pass. By default the
    // question waits for the frames.
    virtual bool ChoiceMadeInAdvance(AviSaveOptions& video);
};

// Installs a prompter (not owned; nullptr puts the headless one back).
AVISINK_API void SetAviSinkPrompter(CAviSinkPrompter* prompter);
AVISINK_API CAviSinkPrompter& GetAviSinkPrompter();

// Lowers the size of the movie's RIFF parts (0: the normal 1 GiB), so tests reach the
// OpenDML continuation with small movies.
AVISINK_API void AviSinkSetRiffLimitForTesting(uint64_t bytes);
