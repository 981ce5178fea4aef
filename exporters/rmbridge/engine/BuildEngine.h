#pragma once
// The RealMedia build engine as the bridge drives it: input pins by MIME type, clip
// properties, target settings with audiences, samples pushed pin by pin, and notifications
// while it finishes. Pushed samples are spooled into an uncompressed AVI in a private
// temporary folder (constant memory); finishing encodes the spool through the FFmpeg movie
// writer into the .rm output (rm muxer, rv20 video, real_144 sound for the low audiences
// and ac3 for the others).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace rmbe {

inline constexpr const char* kAudioMime = "audio/x-pn-realaudio";
inline constexpr const char* kVideoMime = "video/x-pn-realvideo";
inline constexpr const char* kEventMime = "application/x-pn-realevent";
inline constexpr const char* kImageMapMime = "application/x-pn-imagemap";

// What each target audience (0 to 8) encodes with.
struct Audience {
    const char* name;
    int64_t videoBitRate;
    const char* audioCodec;
    int64_t audioBitRate;
};
const Audience& AudienceAt(int index);  // index 0 to 8
inline constexpr int kAudiences = 9;

struct InputPin {
    std::string mime;
    bool enabled = true;
};

class ClipProperties {
public:
    void SetTitle(const std::string& t) { title = t; }
    void SetAuthor(const std::string& a) { author = a; }
    void SetCopyright(const std::string& c) { copyright = c; }
    void SetFlags(int flags) { this->flags = flags; }
    bool SetOutputFilename(const std::string& path);
    std::string title, author, copyright, output;
    int flags = 0;
};

class TargetSettings {
public:
    bool SetSetting1(int v);
    bool SetSetting2(int v);
    void RemoveAllAudiences() { audiences.clear(); }
    bool AddAudience(int index);
    std::vector<int> audiences;
    int setting1 = 0, setting2 = 0;
};

// The bridge's notification object.
class Notification {
public:
    virtual ~Notification() = default;
    virtual void OnStart() = 0;
    virtual bool OnProgress(int percent) = 0;  // false stops the finishing
    virtual void OnDone() = 0;
};

class BuildEngine {
public:
    BuildEngine();
    ~BuildEngine();
    std::vector<InputPin>& Pins() { return pins_; }
    bool EnablePin(const std::string& mime, bool enabled);
    void ApplyFixedSettings() {}
    ClipProperties& Clip() { return clip_; }
    TargetSettings& Target() { return target_; }
    bool SetMeta(const std::string& name, const std::string& value);

    bool SetAudioProperties(int channels, int rate, int bits);
    bool SetVideoProperties(int width, int height, int zero1, int zero2, double frameRate);
    // The audio pin's preferred block: a tenth of a second.
    uint32_t PreferredAudioSampleSize() const;

    bool PrepareToEncode(std::string* error = nullptr);
    bool EncodeAudio(std::span<const uint8_t> samples, int64_t startMs, int64_t endMs, bool last);
    // A bottom-up 24-bit frame of the size set on the video pin.
    bool EncodeVideo(std::span<const uint8_t> pixels, uint32_t imageSize, int64_t timeMs, bool last);

    void RegisterNotification(Notification* n) { notification_ = n; }
    void UnregisterNotification() { notification_ = nullptr; }
    // Writes the movie from what was pushed; false (with a reason) on failure or when the
    // notification stopped it.
    bool DoneEncoding(std::string* error = nullptr);
    // Drops what was pushed without writing anything.
    void Abort();

private:
    struct Spool;
    std::vector<InputPin> pins_;
    ClipProperties clip_;
    TargetSettings target_;
    std::vector<std::pair<std::string, std::string>> meta_;
    int channels_ = 0, rate_ = 0, bits_ = 0;
    int width_ = 0, height_ = 0;
    double frameRate_ = 0;
    Notification* notification_ = nullptr;
    std::unique_ptr<Spool> spool_;
};

// Creates the engine; 0 on success (the engine's result codes).
long RMACreateRMBuildEngine(std::unique_ptr<BuildEngine>& out);
// The library folders "name=folder" list (each entry and the list NUL-ended).
long SetDLLAccessPath(const char* list);
// The folders of the last list, "name=folder" each (for diagnostics and tests).
std::vector<std::string> DLLAccessPath();

}  // namespace rmbe
