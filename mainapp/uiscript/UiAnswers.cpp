/*
 * Holds two first-in, first-out queues: file answers for open and save dialogs, and box answers.
 * QueueFiles makes each path absolute when it is queued. Each Take call removes the front entry.
 * TakeBox falls back to DefaultButton, which reads the button set and the default index from the
 * bits of the box type.
 */
#include "mainapp/uiscript/UiAnswers.h"

#include <filesystem>

namespace mainapp::uiscript {

void UiAnswers::QueueFiles(bool save, std::vector<std::string> paths) {
    FileAnswer a;
    a.save = save;
    for (const std::string& p : paths) {
        std::error_code ec;
        // If absolute fails, the path is kept as it was given. Otherwise lexically_normal removes
        // "." and "..": from the folder /w, "a/../b.txt" becomes "/w/b.txt".
        const std::filesystem::path full = std::filesystem::absolute(p, ec);
        a.paths.push_back(ec ? p : full.lexically_normal().string());
    }
    files_.push_back(std::move(a));
}

std::optional<FileAnswer> UiAnswers::TakeFiles() {
    if (files_.empty()) return std::nullopt;
    FileAnswer a = std::move(files_.front());
    files_.pop_front();
    return a;
}

std::optional<int> UiAnswers::TakeQueuedBox() {
    if (boxes_.empty()) return std::nullopt;
    const int a = boxes_.front();
    boxes_.pop_front();
    return a;
}

int UiAnswers::TakeBox(platform::win::UINT type) {
    if (auto a = TakeQueuedBox()) return *a;
    return DefaultButton(type);
}

int UiAnswers::DefaultButton(platform::win::UINT type) {
    // The buttons of each box type, in their order.
    static const std::vector<int> kButtons[] = {
        {1}, {1, 2}, {3, 4, 5}, {6, 7, 2}, {6, 7}, {4, 2},
    };
    // The low four bits choose the row and bits 8 to 11 the index, each falling back to 0 when out
    // of range. For example, 0x104 gives row 4, index 1, and returns 7; 0x201 gives row 1, index
    // 2, which is past the two entries, and returns 1.
    const unsigned kind = type & 0xF;
    const std::vector<int>& buttons = kind < std::size(kButtons) ? kButtons[kind] : kButtons[0];
    const size_t index = (type >> 8) & 0xF;
    return buttons[index < buttons.size() ? index : 0];
}

}  // namespace mainapp::uiscript
