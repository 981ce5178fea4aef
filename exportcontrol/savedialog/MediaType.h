#pragma once
// The media types of ExportMedia's argument and of the export control's media type.

namespace exportcontrol {

enum MediaType : short {
    kMediaWav = 1,
    kMediaBmp = 2,
    kMediaGif = 3,
    kMediaAvi = 4,
    kMediaWmv = 5,
    kMediaRealMedia = 6,
    kMediaMov = 7,
    kMediaDevice = 9,
};

}  // namespace exportcontrol
