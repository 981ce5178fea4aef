/*
 * Turns frames and sound into QuickTime movies, and pictures into JPEG thumbnails with an Exif
 * block. Each operation checks its arguments and does its work through the platform readers and
 * the MovieWriter. On any failure fail stores the reason and answers 0, so callers test for
 * nonzero and read LastError. AviToMov wraps its AVI in an opener for SourceToMov, while
 * SequenceToMovTemplate checks a device record, merges it with an optional template and writes
 * from numbered frames plus a WAV. ExportJpg makes the thumbnail that ParseJpgToExif then rewrites
 * with its Exif block, and SetProgressPtr must come before a write for percentages to reach the
 * progress object.
 */
#include "exporters/mov/qvqtutil/Qvqtutil.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

extern "C" {
#include <libexif/exif-data.h>
}

#include "exporters/mov/qvqtutil/MovTemplate.h"
#include "platform/image/ImageLibrary.h"
#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"
#include "platform/media/BmpImage.h"
#include "platform/media/MovieWriter.h"

using platform::media::MovieSettings;
using platform::media::MovieWriter;

namespace {

// Adapts the progress object for the writer, where true means carry on. With no object set, every
// report carries on; an object answering 0 turns the answer false.
MovieWriter::Progress progressOf(CQvProgress* p) {
    return [p](int percent) { return !p || p->Progress(percent) != 0; };
}

// Example: sequence "dir/qvb-.bmp" and i = 7 give "dir/qvb-0007.bmp". The ".bmp" is matched in any
// case, and i = 12345 wraps to "2345" through i % 10000.
std::string frameName(const std::string& sequence, int i) {
    std::string prefix = sequence;
    if (prefix.size() >= 4 && platform::io::EqualsNoCase(prefix.substr(prefix.size() - 4), ".bmp"))
        prefix.resize(prefix.size() - 4);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", i % 10000);
    return prefix + digits + ".bmp";
}

// The width and height in a JPEG's frame header (SOF0 .. SOF15 but DHT, JPG and DAC);
// false when none is found within the bytes.
bool JpegSize(const std::vector<uint8_t>& b, int32_t& width, int32_t& height) {
    // Starts past the two-byte start-of-image marker. Each segment is 0xFF, a marker byte, then a
    // big-endian length that counts its own two bytes but not the marker.
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) return false;
        const uint8_t marker = b[at + 1];
        // A run of 0xFF fill bytes before a marker is stepped over one byte at a time.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const size_t length = size_t(b[at + 2]) << 8 | b[at + 3];
        // The whole segment, ending at at + 2 + length, must lie inside the bytes, and a length
        // under 2 cannot even hold itself.
        if (length < 2 || at + 2 + length > b.size()) return false;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // A frame header needs at least 7 length bytes: the length, one precision byte, then
            // the height and the width of two bytes each. That places the height at at + 5 and the
            // width at at + 7.
            if (length < 7) return false;
            height = int32_t(b[at + 5]) << 8 | b[at + 6];
            width = int32_t(b[at + 7]) << 8 | b[at + 8];
            return width > 0 && height > 0;
        }
        if (marker == 0xDA) return false;  // the picture data begins: no frame header before it
        at += 2 + length;
    }
    return false;
}

}  // namespace

int CQvqtutil::fail(const std::string& why) {
    m_strError = why;
    return 0;
}

// Answers 1 only when the mov muxer, the AAC encoder and at least one of libx264 or mpeg4 are
// present, the same encoders SourceToMov chooses between.
int CQvqtutil::IsQuickTimeInstalled() {
    return MovieWriter::HasMuxer("mov") && (MovieWriter::HasEncoder("libx264") || MovieWriter::HasEncoder("mpeg4")) &&
                   MovieWriter::HasEncoder("aac")
               ? 1
               : 0;
}

std::string CQvqtutil::VideoEncoderOf(int32_t code) {
    // Example: the code FourCharCode("avc1") maps to libx264. A code not in the table gives an
    // empty name, which SequenceToMovTemplate refuses.
    struct Entry { const char* fourcc; const char* encoder; };
    static const Entry table[] = {{"jpeg", "mjpeg"}, {"mp4v", "mpeg4"}, {"avc1", "libx264"}, {"rle ", "qtrle"},
                                  {"cvid", "cinepak"}};
    for (const auto& e : table)
        if (FourCharCode(e.fourcc) == code) return e.encoder;
    return {};
}

std::string CQvqtutil::AudioEncoderOf(int32_t code, int sampleSize) {
    // Raw sound is taken only as 8-bit and unsigned; with other sample sizes it gets an empty name
    // and so no encoder. "twos" is signed, 8-bit or else 16-bit big-endian.
    if (code == FourCharCode("raw ")) return sampleSize == 8 ? "pcm_u8" : std::string();
    if (code == FourCharCode("twos")) return sampleSize == 8 ? "pcm_s8" : "pcm_s16be";
    if (code == FourCharCode("sowt")) return "pcm_s16le";
    if (code == FourCharCode("ima4")) return "adpcm_ima_qt";
    if (code == FourCharCode("ulaw")) return "pcm_mulaw";
    if (code == FourCharCode("alaw")) return "pcm_alaw";
    if (code == FourCharCode("mp4a")) return "aac";
    return {};
}

int CQvqtutil::AviToMov(void* owner, const char* avi, const char* mov) {
    if (!avi || !mov) return fail("no AVI or movie name");
    const std::string path = avi;
    // The path is copied into the opener, so the opener does not depend on the caller's string.
    return SourceToMov(owner, [path](std::string* why) { return platform::media::OpenAviMovieSource(path, why); }, mov);
}

int CQvqtutil::SourceToMov(void*, const platform::media::MovieSourceOpener& open, const char* mov) {
    if (!open || !mov) return fail("no input or movie name");
    std::string why;
    auto source = open(&why);
    if (!source) return fail(why);
    MovieSettings s;
    s.container = "mov";
    // Prefers H.264 and falls back to MPEG-4 video; the sound is always AAC.
    s.videoCodec = MovieWriter::HasEncoder("libx264") ? "libx264" : "mpeg4";
    s.audioCodec = "aac";
    MovieWriter writer;
    writer.SetProgress(progressOf(m_pProgress));
    return writer.Write(*source, s, mov, &why) ? 1 : fail(why);
}

int CQvqtutil::SequenceToMovTemplate(const char* templateFile, const char* sequence, const char* wav, const char* mov,
                                     const QtSequenceCompressionInfo* info, int sourceRate) {
    if (!sequence || !wav || !mov || !info) return fail("no sequence, WAV, movie or settings");
    MovTemplate t;
    std::string why;
    std::vector<uint8_t> bytes;
    // A template is used only when it is named and read. A file that cannot be read leaves the
    // defaults, while one that is read but malformed fails with its name and reason.
    if (templateFile && *templateFile && platform::io::ReadFileBytes(templateFile, bytes, &why, 64 * 1024)) {
        auto parsed = ParseMovTemplate(bytes, &why);
        if (!parsed) return fail("settings template '" + std::string(templateFile) + "': " + why);
        t = *parsed;
    }
    MovieSettings s;
    s.container = "mov";
    s.videoCodec = VideoEncoderOf(info->imageCodec);
    s.audioCodec = AudioEncoderOf(info->soundCodec, info->sampleSize);
    // Both encoders are resolved before the range checks, so an unknown code fails first.
    if (s.videoCodec.empty()) return fail("no video encoder for the image codec " + std::to_string(info->imageCodec));
    if (s.audioCodec.empty()) return fail("no sound encoder for the sound codec " + std::to_string(info->soundCodec));
    // Each setting by the name of its device profile key.
    struct Range {
        const char* key;
        int64_t value, lo, hi;
    };
    // Every setting is checked before any is used, and the first one out of range names itself,
    // for example "setting ImageWidth = 5000 is out of range (1 to 4096)".
    for (const Range& r : {Range{"ImageWidth", info->width, 1, 4096}, Range{"ImageHeight", info->height, 1, 4096},
                           Range{"ImageFrameRate", info->frameRate, 1, 120},
                           Range{"frame count", info->frameCount, 1, INT32_MAX},
                           Range{"SoundSampleRate", info->sampleRate, 8000, 48000},
                           Range{"SoundChannels", info->channels, 1, 8},
                           Range{"ImageQuality", info->imageQuality, -1, 5},
                           Range{"FrameSize", info->frameSize, 0, 1 << 24},
                           Range{"frame rate of the frames", sourceRate, 0, 1000}}) {
        if (r.value < r.lo || r.value > r.hi)
            return fail(std::string("setting ") + r.key + " = " + std::to_string(r.value) + " is out of range (" +
                        std::to_string(r.lo) + " to " + std::to_string(r.hi) + ")");
    }
    s.width = info->width;
    s.height = info->height;
    s.audioRate = info->sampleRate;
    s.audioChannels = info->channels;
    s.fastStart = info->moovFront != 0;
    s.rate = static_cast<uint32_t>(info->frameRate);
    // The section's own quality first; without one the template's, else the normal one.
    s.videoQuality = info->imageQuality >= 0 ? QuantiserOf(info->imageQuality)
                     : t.videoQuality > 0    ? t.videoQuality
                                             : QuantiserOf(2);
    // The product is taken in 64 bits: FrameSize 4000 bytes at 15 frames per second gives 4000 * 8
    // * 15 = 480000 bits per second. The largest allowed values, 2^24 bytes at 120 frames per
    // second, still fit.
    s.videoBitRate = t.videoBitRate > 0 ? t.videoBitRate : int64_t(info->frameSize) * 8 * info->frameRate;
    // With the image sequence flag set, every frame is a key frame. Otherwise the template's
    // interval is used, which is 0 when the template has none.
    s.keyFrameEvery = info->imageSequence ? 1 : t.keyFrameEvery;
    s.audioBitRate = t.audioBitRate;
    const std::string seq = sequence;
    // The source reads the frames at the rate they were made, which may differ from the movie's
    // rate s.rate. A sourceRate of 0 falls back to the record's rate.
    const uint32_t madeAt = static_cast<uint32_t>(sourceRate > 0 ? sourceRate : info->frameRate);
    auto source = platform::media::OpenSequenceMovieSource([seq](int i) { return frameName(seq, i); },
                                                           info->frameCount, madeAt, wav, &why);
    if (!source) return fail(why);
    MovieWriter writer;
    writer.SetProgress(progressOf(m_pProgress));
    return writer.Write(*source, s, mov, &why) ? 1 : fail(why);
}

int CQvqtutil::QuantiserOf(int imageQuality) {
    // Indexed by quality: 0 gives 24, the coarsest, up to 5 giving 1. Values outside 0 .. 5 are
    // clamped, so 9 gives 1 and -1 gives 24.
    static const int kQuantiser[6] = {24, 12, 6, 4, 2, 1};
    return kQuantiser[std::clamp(imageQuality, 0, 5)];
}

int CQvqtutil::ExportJpg(const char* bmp, const char* jpg, int width, int height, int quality) {
    if (!bmp || !jpg) return fail("no picture names");
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return fail("thumbnail size out of range");
    std::vector<uint8_t> bytes;
    std::string why;
    if (!platform::io::ReadFileBytes(bmp, bytes, &why, uint64_t(1) << 30)) return fail(why);
    platform::media::Dib24 dib;
    if (platform::media::DecodeBmp(bytes, dib, &why) != platform::media::BmpStatus::Ok)
        return fail("'" + std::string(bmp) + "': " + why);
    // The decoded bitmap is stored bottom row first, with rows padded to stride bytes. This copy
    // packs it top row first at exactly width * 3 bytes a row before scaling.
    std::vector<uint8_t> rows(size_t(dib.width) * 3 * size_t(dib.height));
    for (int32_t y = 0; y < dib.height; ++y)
        std::memcpy(rows.data() + size_t(y) * size_t(dib.width) * 3,
                    dib.bits.data() + size_t(dib.height - 1 - y) * dib.stride, size_t(dib.width) * 3);
    std::vector<uint8_t> scaled(size_t(width) * 3 * size_t(height));
    // Scaling also swaps the channel order from BGR to RGB for the encoder.
    if (!platform::image::ResizePixels(rows.data(), dib.width, dib.height, "BGR", width, height, "RGB", scaled.data(), &why))
        return fail(why);
    std::vector<uint8_t> jpeg;
    // The quality is clamped to 1 .. 100, so 120 is encoded as 100 and 0 as 1.
    if (!platform::image::EncodePicture(scaled.data(), width, height, "RGB", platform::image::PictureFormat::Jpeg, jpeg,
                                        &why, std::clamp(quality, 1, 100)))
        return fail(why);
    return platform::io::WriteFileAtomically(jpg, jpeg, &why) ? 1 : fail(why);
}

int CQvqtutil::ParseJpgToExif(const char* jpg, const char* exif) {
    if (!jpg || !exif) return fail("no picture names");
    std::vector<uint8_t> bytes;
    std::string why;
    if (!platform::io::ReadFileBytes(jpg, bytes, &why, uint64_t(1) << 28)) return fail(why);
    // Only the start-of-image marker is checked here. If the size search below finds no frame
    // header, the size tags keep what exif_data_fix put in.
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return fail("'" + std::string(jpg) + "' is not a JPEG");
    ExifData* data = exif_data_new();
    if (!data) return fail("out of memory");
    // A fresh Exif block with the mandatory entries that exif_data_fix adds, in little-endian
    // (Intel) order. Apart from the pixel size, nothing in it comes from the picture.
    exif_data_set_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_data_type(data, EXIF_DATA_TYPE_COMPRESSED);
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    exif_data_fix(data);
    // The picture's own size, from its frame header, in place of the zeros the fix leaves.
    int32_t width = 0, height = 0;
    if (JpegSize(bytes, width, height)) {
        const std::pair<ExifTag, int32_t> sizes[] = {{EXIF_TAG_PIXEL_X_DIMENSION, width},
                                                     {EXIF_TAG_PIXEL_Y_DIMENSION, height}};
        for (const auto& [tag, value] : sizes) {
            ExifEntry* e = exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], tag);
            if (!e || !e->data) continue;
            // Each value is written in its entry's own format, and an entry too small for that
            // format is left as it is.
            if (e->format == EXIF_FORMAT_SHORT && e->size >= 2)
                exif_set_short(e->data, EXIF_BYTE_ORDER_INTEL, static_cast<ExifShort>(value));
            else if (e->format == EXIF_FORMAT_LONG && e->size >= 4)
                exif_set_long(e->data, EXIF_BYTE_ORDER_INTEL, static_cast<ExifLong>(value));
        }
    }
    unsigned char* block = nullptr;
    unsigned int size = 0;
    // The saved block is a separate buffer that the caller frees, so it stays usable after the
    // data is released on the next line.
    exif_data_save_data(data, &block, &size);
    exif_data_unref(data);
    // The APP1 length field is 16 bits and counts its own two bytes, so the block can be at most
    // 65533 bytes.
    if (!block || size == 0 || size + 2 > 0xFFFF) {
        free(block);
        return fail("cannot make the Exif block");
    }
    // APP1: marker, big-endian length (with itself), then "Exif\0\0" and the TIFF data, which
    // exif_data_save_data already starts with.
    std::vector<uint8_t> out = {0xFF, 0xD8, 0xFF, 0xE1, static_cast<uint8_t>((size + 2) >> 8),
                                static_cast<uint8_t>((size + 2) & 0xFF)};
    out.insert(out.end(), block, block + size);
    free(block);
    // The picture follows from just past its own start marker, so the output has a single start
    // marker with the Exif segment right after it.
    out.insert(out.end(), bytes.begin() + 2, bytes.end());
    return platform::io::WriteFileAtomically(exif, out, &why) ? 1 : fail(why);
}
