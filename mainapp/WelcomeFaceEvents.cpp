/*
 * Loads and replays a timed list of face changes. Read or SetEvents replaces the list and rewinds
 * the cursor `next_`. As playback time advances, OnPosition hands each event whose time has passed
 * to the caller's `setFace`, in list order, and moves the cursor past it. The cursor only moves
 * forward until Reset or a new list.
 */
#include "mainapp/WelcomeFaceEvents.h"

#include <charconv>
#include <fstream>

namespace mainapp {

namespace {

// Takes one whole line as an integer, trimming spaces, tabs and line-end characters. Trailing text
// such as "12x", or a value outside int, answers false.
bool ReadNumber(std::istream& in, int* out) {
    std::string line;
    if (!std::getline(in, line)) return false;
    size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string::npos) return false;
    size_t end = line.find_last_not_of(" \t\r\n");
    const char* first = line.data() + begin;
    const char* last = line.data() + end + 1;
    const auto [stop, ec] = std::from_chars(first, last, *out);
    return ec == std::errc() && stop == last;
}

}  // namespace

bool WelcomeFaceEvents::Read(const std::string& path) {
    events_.clear();
    next_ = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    int count = 0;
    if (!ReadNumber(in, &count) || count < 0 || size_t(count) > kMaxEvents) return false;
    // Events gather here and replace `events_` only once all `count` have parsed, so a short file
    // leaves the table empty rather than half filled.
    std::vector<WelcomeFaceEvent> read;
    for (int i = 0; i < count; ++i) {
        WelcomeFaceEvent e;
        std::string name;
        if (!std::getline(in, name)) return false;
        // Trailing control characters (the line end) go.
        while (!name.empty() && static_cast<unsigned char>(name.back()) < 32) name.pop_back();
        if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
        e.name = name;
        if (!ReadNumber(in, &e.face) || !ReadNumber(in, &e.time)) return false;
        read.push_back(std::move(e));
    }
    events_ = std::move(read);
    return true;
}

void WelcomeFaceEvents::SetEvents(std::vector<WelcomeFaceEvent> events) {
    if (events.size() > kMaxEvents) events.resize(kMaxEvents);
    events_ = std::move(events);
    next_ = 0;
}

void WelcomeFaceEvents::OnPosition(int time, const SetFace& setFace) {
    // The comparison is strict: an event at time 500 fires on a call with 501, not with 500. The
    // loop stops at the first event not yet due, so the rising order matters.
    while (next_ < events_.size() && events_[next_].time < time) {
        setFace(events_[next_].name, events_[next_].face);
        ++next_;
    }
}

void WelcomeFaceEvents::OnStopped(const SetFace& setFace) {
    // Only the child of the first unapplied event is reset, and the cursor stays where it is.
    if (next_ < events_.size()) setFace(events_[next_].name, 0);
}

}  // namespace mainapp
