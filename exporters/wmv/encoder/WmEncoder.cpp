/*
 * Runs the encoder objects that the WMV exporter drives. Profiles come from a per-user folder, and
 * ProfileCollection puts the stock ones first and the folder's parsed ".prx" files after them. The
 * Encoder takes the audio and video sources of the first source group, with that group's profile
 * and the output name. Calls go in order: PrepareToEncode checks them and picks a hidden staging
 * name beside the output, Start writes an asf movie there on a thread of its own, Stop joins that
 * thread and Commit renames the staging file over the output. Progress and run state are shared
 * through atomics, and state changes are signalled on a condition variable.
 */
#include "exporters/wmv/encoder/WmEncoder.h"

#include <dirent.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"
#include "platform/io/UserFolders.h"
#include "platform/media/MovieWriter.h"

namespace wmenc {

// Takes the marker file's path and cuts "/.folder" off the end, so
// ".../WMEncoder/Profiles/.folder" gives ".../WMEncoder/Profiles"; an empty path comes back empty,
// with the reason left in error by UserFilePath.
std::string ProfileManager::ProfileFolder(std::string* error) const {
    std::string marker = platform::io::UserFilePath(platform::io::UserFolderKind::Data, "WMEncoder/Profiles/.folder", error);
    if (marker.empty()) return {};
    return marker.substr(0, marker.size() - std::string("/.folder").size());
}

bool Source::SetInput(const std::string& file, const std::string&, const std::string&) {
    if (file.empty()) return false;
    input = file;
    return true;
}

// Only kAudio and kVideo are accepted. The pointer returned stays valid while the vector grows,
// because each Source is held by unique_ptr, but it dies when RemoveSource erases it.
Source* SourceGroup::AddSource(int type) {
    if (type != kAudio && type != kVideo) return nullptr;
    sources_.push_back(std::make_unique<Source>());
    sources_.back()->type = type;
    return sources_.back().get();
}

// index counts only sources of the given type, since seen++ runs only when the type matches:
// RemoveSource(kVideo, 1) removes the second video source and skips over any audio ones.
bool SourceGroup::RemoveSource(int type, int index) {
    int seen = 0;
    for (auto it = sources_.begin(); it != sources_.end(); ++it)
        if ((*it)->type == type && seen++ == index) {
            sources_.erase(it);
            return true;
        }
    return false;
}

int SourceGroup::SourceCount(int type) const {
    return static_cast<int>(std::count_if(sources_.begin(), sources_.end(), [&](const auto& s) { return s->type == type; }));
}

// Returns the first source of the type; PrepareToEncode looks at no other.
const Source* SourceGroup::SourceOf(int type) const {
    for (const auto& s : sources_)
        if (s->type == type) return s.get();
    return nullptr;
}

// A duplicate name is refused with null. Active() is always the group added first.
SourceGroup* SourceGroupCollection::Add(const std::string& name) {
    for (const auto& g : groups_)
        if (g->Name() == name) return nullptr;
    groups_.push_back(std::make_unique<SourceGroup>(name));
    return groups_.back().get();
}

bool OutputFile::SetLocalFileName(const std::string& path) {
    if (path.empty()) return false;
    localName = path;
    return true;
}

// The stock profiles come first, so indexes 0 to 4 always name them. Names must be longer than
// ".prx", matched in any case, and are sorted so the order does not depend on readdir. Files that
// cannot be read or parsed are skipped without a reason.
ProfileCollection::ProfileCollection(const std::string& folder) : profiles_(StockWmvProfiles()) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 4 && platform::io::EqualsNoCase(n.substr(n.size() - 4), ".prx")) names.push_back(n);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    for (const auto& n : names) {
        std::vector<uint8_t> bytes;
        if (!platform::io::ReadFileBytes(folder + "/" + n, bytes, nullptr, 64 * 1024)) continue;
        if (auto p = ParsePrx(bytes)) profiles_.push_back(*p);
    }
}

Encoder::Encoder() = default;

// Setting stop_ first makes a running write cancel through the progress callback, so the join
// returns. A staging file still named here was never committed, and removing it leaves no partial
// movie beside the output.
Encoder::~Encoder() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (!staging_.empty()) ::unlink(staging_.c_str());
}

// Needs the thread joined (Stop called), state kStopped and a staging file. The rename stays
// within one folder. Clearing staging_ keeps the destructor from unlinking the movie that is now
// in place.
bool Encoder::Commit(std::string* error) {
    if (thread_.joinable() || state_ != kStopped || staging_.empty()) {
        if (error) *error = "no finished movie to put in place";
        return false;
    }
    if (::rename(staging_.c_str(), file_.localName.c_str()) != 0) {
        if (error) *error = "cannot put the movie in place at '" + file_.localName + "': " + std::strerror(errno);
        return false;
    }
    staging_.clear();
    return true;
}

std::unique_ptr<ProfileCollection> Encoder::ProfileCollectionOf(std::string* error) const {
    std::string folder = ProfileManager().ProfileFolder(error);
    if (folder.empty()) return nullptr;
    return std::make_unique<ProfileCollection>(folder);
}

// Both sources must name the same non-empty file. The staging name is a hidden sibling of the
// output, "/out/a.wmv" → "/out/.a.wmv.wmenc" and "a.wmv" → ".a.wmv.wmenc", so Commit's rename
// never crosses folders. The profile is copied, so changing the group afterwards has no effect on
// this encoding.
bool Encoder::PrepareToEncode(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    SourceGroup* g = groups_.Active();
    if (!g) return fail("no source group");
    const Source* a = g->SourceOf(kAudio);
    const Source* v = g->SourceOf(kVideo);
    if (!a || !v || v->input.empty()) return fail("the source group lacks its audio or video source");
    if (a->input != v->input) return fail("audio and video sources name different files");
    if (!g->Profile()) return fail("no profile");
    if (file_.localName.empty()) return fail("no output file");
    input_ = v->input;
    const size_t slash = file_.localName.find_last_of('/');
    staging_ = slash == std::string::npos ? "." + file_.localName + ".wmenc"
                                          : file_.localName.substr(0, slash + 1) + "." + file_.localName.substr(slash + 1) + ".wmenc";
    profile_ = *g->Profile();
    prepared_ = true;
    return true;
}

// A thread that has finished but not been joined still counts as started, so Stop must come before
// a second Start.
bool Encoder::Start(std::string* error) {
    if (!prepared_ || thread_.joinable()) {
        if (error) *error = prepared_ ? "already started" : "not prepared";
        return false;
    }
    state_ = kStarting;
    stop_ = false;
    encodedMs_ = 0;
    thread_ = std::thread([this] { run(); });
    return true;
}

// If the source cannot be opened, the state goes straight to kFailed without passing kRunning.
void Encoder::run() {
    std::string why;
    auto source = material_ ? material_(&why) : platform::media::OpenAviMovieSource(input_, &why);
    if (!source) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            error_ = why;
        }
        setState(kFailed);
        return;
    }
    // Duration in milliseconds is frames × 1000 × scale / rate: 250 frames at rate 25 and scale 1
    // give 10000. The max with 1 keeps a zero rate or scale from dividing by zero.
    const int64_t duration = source->FrameCount() * 1000 * std::max(source->Scale(), 1u) / std::max(source->Rate(), 1u);
    platform::media::MovieSettings s;
    s.container = "asf";
    s.videoCodec = "wmv2";
    s.audioCodec = "wmav2";
    s.videoBitRate = profile_.videoBitRate;
    s.audioBitRate = profile_.audioBitRate;
    s.rate = profile_.frameRate;
    s.metadata = {{"comment", profile_.name}};
    platform::media::MovieWriter writer;
    std::atomic<int> percent{0};
    // Each report updates encodedMs_ in proportion: at 40% of 10000 ms it reads 4000. Returning
    // false cancels the writer.
    writer.SetProgress([&](int p) {
        percent = p;
        encodedMs_ = duration * p / 100;
        // A stop asked before the end cancels; once everything is encoded the movie is finished.
        return !(stop_ && p < 99);
    });
    setState(kRunning);
    const bool ok = writer.Write(*source, s, staging_, &why);
    // A cancelled write ends as kStopped, not kFailed, and leaves error_ untouched.
    if (!ok && !writer.Cancelled()) {
        {
            // The staging file is the encoder's own: the reason names the file it was given.
            std::lock_guard<std::mutex> lock(mutex_);
            error_ = platform::io::ReplacePathInText(why, staging_, file_.localName);
        }
        setState(kFailed);
    } else {
        setState(kStopped);
    }
}

// The state is stored under the mutex before notify, so a WaitWhile caller between its predicate
// check and its wait cannot miss the change.
void Encoder::setState(int state) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = state;
    }
    changed_.notify_all();
}

// Returns early once the state differs from the one passed; on timeout it returns the state as it
// stands, which may still equal it.
int Encoder::WaitWhile(int state, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return state_ != state; });
    return state_;
}

// Only sets the flag and joins; the write ends at its next progress report, which sees stop_.
void Encoder::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

std::string Encoder::LastError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

}  // namespace wmenc
