#pragma once
// What the media save dialog chooses: the media type in force when it closed, the output
// path (always with that type's extension) and the frame size and rate.
#include <string>

namespace exportcontrol {

struct MediaOutput {
    short mediaType = 0;
    int width = 256;
    int height = 256;
    int fps = 15;
    std::string outputPath;
    std::string defaultExtension;  // pattern of the preselected filter entry ("*.avi")
};

}  // namespace exportcontrol
