#pragma once
#include <string>

#include "exporters/mov/qvqtutil/QtSequenceCompressionInfo.h"
#include "exporters/mov/qvqtutil/QvProgress.h"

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
    // Frames: the sequence name ("...\\qvb-.bmp") with its ".bmp" dropped + 4 digits + ".bmp".
    int SequenceToMovTemplate(const char* templateFile, const char* sequence, const char* wav, const char* mov,
                              const QtSequenceCompressionInfo* info);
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
