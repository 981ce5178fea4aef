#pragma once
// The Windows Media encoder's automation objects as the WMV exporter drives them: a
// profile manager, the encoder with its source groups, sources, output file, profile
// collection and statistics. Encoding runs on the encoder's own thread through the FFmpeg
// movie writer (asf, wmv2 + wmav2) and stops by itself at the end of its source. The
// movie is finished beside the output and put in its place by Commit, so an export
// cancelled at any moment leaves an older output as it was.
#include <atomic>
#include <cstdint>
#include <memory>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "exporters/wmv/encoder/WmvProfile.h"
#include "platform/media/MovieSource.h"

namespace wmenc {

// Where the encoder keeps its profiles: a per-user folder.
class ProfileManager {
public:
    // The folder (made when missing); empty with a reason when it cannot be made.
    std::string ProfileFolder(std::string* error = nullptr) const;
};

enum SourceType { kAudio = 1, kVideo = 2 };
enum RunState { kStopped = 0, kStarting = 1, kRunning = 2, kFailed = 3 };

struct Source {
    int type = 0;
    std::string input;
    bool SetInput(const std::string& file, const std::string& scheme, const std::string& stream);
};

class SourceGroup {
public:
    explicit SourceGroup(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    Source* AddSource(int type);
    bool RemoveSource(int type, int index);
    int SourceCount(int type) const;
    const Source* SourceOf(int type) const;
    void SetProfile(const WmvProfile& profile) { profile_ = profile, hasProfile_ = true; }
    const WmvProfile* Profile() const { return hasProfile_ ? &profile_ : nullptr; }

private:
    std::string name_;
    std::vector<std::unique_ptr<Source>> sources_;
    WmvProfile profile_;
    bool hasProfile_ = false;
};

class SourceGroupCollection {
public:
    SourceGroup* Add(const std::string& name);
    SourceGroup* Active() { return groups_.empty() ? nullptr : groups_.front().get(); }

private:
    std::vector<std::unique_ptr<SourceGroup>> groups_;
};

struct OutputFile {
    std::string localName;
    bool SetLocalFileName(const std::string& path);
};

// The stock profiles, then every readable ".prx" file of the profile folder (by name).
class ProfileCollection {
public:
    explicit ProfileCollection(const std::string& folder);
    int Count() const { return static_cast<int>(profiles_.size()); }
    const WmvProfile& Item(int index) const { return profiles_[static_cast<size_t>(index)]; }

private:
    std::vector<WmvProfile> profiles_;
};

class Encoder {
public:
    Encoder();
    ~Encoder();  // stops and joins the encoding thread
    SourceGroupCollection& SourceGroups() { return groups_; }
    OutputFile& File() { return file_; }
    // Failing when the profile folder cannot be made.
    std::unique_ptr<ProfileCollection> ProfileCollectionOf(std::string* error = nullptr) const;
    // What the sources' input names, opened when the encoding begins; without it the
    // input is read as an AVI file.
    void SetMaterial(platform::media::MovieSourceOpener open) { material_ = std::move(open); }
    bool PrepareToEncode(std::string* error = nullptr);
    bool Start(std::string* error = nullptr);
    int RunState() const { return state_; }
    int64_t EncodedMilliseconds() const { return encodedMs_; }
    // Waits at most `timeout` for the run state to leave `state` (an end of the encoding
    // wakes the waiter at once); the run state then.
    int WaitWhile(int state, std::chrono::milliseconds timeout) const;
    // Ends the encoding: an unfinished one is cancelled. Joins the encoding thread.
    void Stop();
    // Puts the finished movie in the output's place (after Stop).
    bool Commit(std::string* error = nullptr);
    // Why the encoding failed (RunState kFailed).
    std::string LastError() const;

private:
    void run();
    void setState(int state);
    SourceGroupCollection groups_;
    OutputFile file_;
    bool prepared_ = false;
    std::string input_, staging_;
    platform::media::MovieSourceOpener material_;
    WmvProfile profile_;
    std::thread thread_;
    std::atomic<int> state_{kStopped};
    std::atomic<int64_t> encodedMs_{0};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::string error_;
};

}  // namespace wmenc
