#pragma once
#include <string>

#include "exporters/mov/qvqtutil/QtSequenceCompressionInfo.h"
#include "exporters/mov/qvqtutil/QvProgress.h"
#include "platform/media/MovieSource.h"

// The movie layer of the MOV exporter, over the FFmpeg movie writer: AVI to MOV, a device
// movie from numbered frames and a WAV with a settings template, JPEG thumbnails through
// ImageMagick and their Exif form through libexif. Every operation answers nonzero for
// success; LastError() says why one failed.
class CQvqtutil {
public:
    // The mov muxer with H.264 or MPEG-4 video and AAC sound.
    int IsQuickTimeInstalled();
    void SetProgressPtr(CQvProgress* progress) { m_pProgress = progress; }
    int AviToMov(void* owner, const char* avi, const char* mov);
    // The same movie from a source opened here (frames and a WAV, or an AVI).
    int SourceToMov(void* owner, const platform::media::MovieSourceOpener& open, const char* mov);
    // Frames: the sequence name ("...\\qvb-.bmp") with its ".bmp" dropped + 4 digits + ".bmp",
    // made at `sourceRate` frames per second (0: the record's rate). The movie runs at the
    // record's rate with frames picked by time, so it lasts as long as the frames do. The
    // record's quality (0 lowest .. 5 lossless; -1: the template's, else 2) goes before the
    // template's; the template's bit rate before the record's frame size in bytes; every
    // frame is a key frame when the image sequence flag is set, else the template says.
    int SequenceToMovTemplate(const char* templateFile, const char* sequence, const char* wav, const char* mov,
                              const QtSequenceCompressionInfo* info, int sourceRate = 0);
    // The fixed quantiser (31 coarsest .. 1 finest) of a record's image quality 0 .. 5.
    static int QuantiserOf(int imageQuality);
    int ExportJpg(const char* bmp, const char* jpg, int width, int height, int quality);
    // The JPEG with an APP1 Exif block after its start marker.
    int ParseJpgToExif(const char* jpg, const char* exif);

    // The encoders for a video or sound code of a device section; empty for codes that
    // are not offered.
    static std::string VideoEncoderOf(int32_t code);
    static std::string AudioEncoderOf(int32_t code, int sampleSize);
    const std::string& LastError() const { return m_strError; }

private:
    int fail(const std::string& why);
    CQvProgress* m_pProgress = nullptr;
    std::string m_strError;
};
