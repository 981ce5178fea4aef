/*
 * Maps the AVI video codecs to stream handler codes and back; the reverse map folds each of the
 * four bytes to upper case before comparing, so any letter case matches.
 */
#include "platform/media/VideoCodec.h"

#include <cctype>

#include "platform/media/FourCC.h"

namespace platform::media {

uint32_t HandlerOf(VideoCodec codec) {
    switch (codec) {
        case VideoCodec::Dib: return FourCC("DIB ");
        case VideoCodec::Mjpeg: return FourCC("MJPG");
        case VideoCodec::Mpeg4: return FourCC("FMP4");
    }
    return 0;
}

std::optional<VideoCodec> CodecOfHandler(uint32_t handler) {
    uint32_t upper = 0;
    for (int i = 0; i < 4; ++i) {
        auto c = static_cast<unsigned char>((handler >> (8 * i)) & 0xFF);
        upper |= static_cast<uint32_t>(std::toupper(c)) << (8 * i);
    }
    // A zero handler counts as uncompressed DIB, the same as "DIB ".
    if (upper == FourCC("DIB ") || upper == 0) return VideoCodec::Dib;
    if (upper == FourCC("MJPG")) return VideoCodec::Mjpeg;
    // Several MPEG-4 part 2 handler codes all read as Mpeg4, though HandlerOf writes only "FMP4".
    if (upper == FourCC("FMP4") || upper == FourCC("XVID") || upper == FourCC("DIVX") || upper == FourCC("DX50") ||
        upper == FourCC("MP4V"))
        return VideoCodec::Mpeg4;
    return std::nullopt;
}

}  // namespace platform::media
