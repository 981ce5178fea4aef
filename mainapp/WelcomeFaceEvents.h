#pragma once
// The main page's face events: children whose face changes while the welcome player
// speaks, read from "welcomes.txt" (the count, then three lines per event: child name,
// face index, player time in ms, in rising time order).
#include <functional>
#include <string>
#include <vector>

namespace mainapp {

struct WelcomeFaceEvent {
    std::string name;  // a child of the main page, at most 15 characters
    int face = 0;
    int time = 0;
};

class WelcomeFaceEvents {
public:
    static constexpr size_t kMaxEvents = 63;
    static constexpr size_t kMaxNameLength = 15;
    using SetFace = std::function<void(const std::string& child, int face)>;

    // Reads the file; a missing, unreadable or short file (or a count outside 0..63)
    // leaves the table empty and answers false.
    bool Read(const std::string& path);
    void SetEvents(std::vector<WelcomeFaceEvent> events);
    const std::vector<WelcomeFaceEvent>& events() const { return events_; }
    size_t next() const { return next_; }

    // The player's time reached `time`: every event not yet applied whose time is below it.
    void OnPosition(int time, const SetFace& setFace);
    // The player stopped: the child of the next event (if any) back to face 0.
    void OnStopped(const SetFace& setFace);
    // From the first event again (Stop, a new start, the script's end).
    void Reset() { next_ = 0; }

private:
    std::vector<WelcomeFaceEvent> events_;
    size_t next_ = 0;
};

}  // namespace mainapp
