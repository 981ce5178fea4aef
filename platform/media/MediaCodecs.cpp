// Finds and loads libQvMediaCodecs.so, and forwards the encoder and movie-writer calls to it.
#include "platform/media/MediaCodecs.h"

#include <dlfcn.h>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace platform::media {
namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Where the library may lie, most likely first: beside the library or program holding this
// code and in the lib/ folder beside its bin/ folder (the install layout), then where this
// build made it. Every place comes from our own files, never from the environment.
std::vector<std::string> Places() {
    std::vector<std::string> folders;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&MediaCodecs), &info) && info.dli_fname && info.dli_fname[0] == '/')
        folders.push_back(FolderOf(info.dli_fname));
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) folders.push_back(FolderOf(std::string(self, static_cast<size_t>(n))));
    std::vector<std::string> places;
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        places.push_back(folder + "/" + kMediaCodecLibrary);
        places.push_back(folder + "/../lib/" + kMediaCodecLibrary);
    }
#ifdef QV_MEDIA_CODECS_BUILD_PATH
    places.push_back(QV_MEDIA_CODECS_BUILD_PATH);
#endif
    return places;
}

struct Loaded {
    const MediaCodecTable* table = nullptr;
    std::string error;
};

const Loaded& Load() {
    static Loaded loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string tried;
        for (const std::string& place : Places()) {
            if (::access(place.c_str(), R_OK) != 0) continue;
            // Never closed: its encoders may live as long as the process.
            void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* why = ::dlerror();
                tried = why ? why : place;
                continue;
            }
            auto entry = reinterpret_cast<const MediaCodecTable* (*)()>(::dlsym(handle, "QvMediaCodecTable"));
            const MediaCodecTable* table = entry ? entry() : nullptr;
            if (!table || table->size != sizeof(MediaCodecTable)) {
                tried = "'" + place + "' is not the codec library of this build";
                continue;
            }
            loaded.table = table;
            return;
        }
        loaded.error = "the video and movie codecs are not available (" +
                       (tried.empty() ? std::string(kMediaCodecLibrary) + " not found" : tried) + ")";
    });
    return loaded;
}

}  // namespace

const MediaCodecTable* MediaCodecs(std::string* error) {
    const Loaded& loaded = Load();
    if (!loaded.table && error) *error = loaded.error;
    return loaded.table;
}

std::unique_ptr<VideoEncoder> VideoEncoder::Create(const VideoEncoderSettings& settings, std::string* error) {
    if (settings.codec == VideoCodec::Dib) {
        if (error) *error = "uncompressed frames need no encoder";
        return nullptr;
    }
    const MediaCodecTable* codecs = MediaCodecs(error);
    return codecs ? codecs->createVideoEncoder(settings, error) : nullptr;
}

bool MovieWriter::Write(MovieSource& source, const MovieSettings& settings, const std::string& output,
                        std::string* error) {
    const MediaCodecTable* codecs = MediaCodecs(error);
    return codecs && codecs->writeMovie(*this, source, settings, output, error);
}

bool MovieWriter::HasEncoder(const std::string& name) {
    const MediaCodecTable* codecs = MediaCodecs();
    return codecs && codecs->hasEncoder(name);
}

bool MovieWriter::HasMuxer(const std::string& name) {
    const MediaCodecTable* codecs = MediaCodecs();
    return codecs && codecs->hasMuxer(name);
}

std::pair<int32_t, int32_t> MovieWriter::PaddedSize(const std::string& encoder, int32_t w, int32_t h) {
    const MediaCodecTable* codecs = MediaCodecs();
    return codecs ? codecs->paddedSize(encoder, w, h) : std::pair<int32_t, int32_t>{w, h};
}

int MovieWriter::EncoderRate(const std::string& encoder, int sourceRate) {
    const MediaCodecTable* codecs = MediaCodecs();
    return codecs ? codecs->encoderRate(encoder, sourceRate) : 0;
}

}  // namespace platform::media
