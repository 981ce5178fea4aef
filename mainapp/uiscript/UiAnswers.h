#pragma once
// The answers a UI script queues for the dialogs its input opens: files for the next open
// and save dialogs, and answers for the next message boxes. A box without a queued answer
// takes its default button.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

namespace mainapp::uiscript {

struct FileAnswer {
    bool save = false;
    std::vector<std::string> paths;  // absolute
};

class UiAnswers {
public:
    void QueueFiles(bool save, std::vector<std::string> paths);
    void QueueBox(int answer) { boxes_.push_back(answer); }

    // The next file answer, taken from the queue; none when nothing is queued.
    std::optional<FileAnswer> TakeFiles();
    // The answer for a box of that type (MB_OK ... MB_RETRYCANCEL, default-button bits):
    // the next queued answer, else the box's default button.
    int TakeBox(platform::win::UINT type);
    bool HasBoxAnswer() const { return !boxes_.empty(); }
    bool HasFileAnswer() const { return !files_.empty(); }
    // The next queued box answer, taken; none when nothing is queued.
    std::optional<int> TakeQueuedBox();

    // The default button of a box type.
    static int DefaultButton(platform::win::UINT type);

private:
    std::deque<FileAnswer> files_;
    std::deque<int> boxes_;
};

}  // namespace mainapp::uiscript
