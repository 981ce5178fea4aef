#pragma once
// The plain page a module shows until it is built: a child window over the host's client
// area that says which page this will be and that it is not built yet. Esc (the host's
// rule) leads back to the main page.
#include <string>

#include "platform/win/WinTypes.h"

namespace modules {

class NotBuiltPanel {
public:
    // text: what the page says (empty: that it is not built yet).
    explicit NotBuiltPanel(std::string title, std::string text = {})
        : title_(std::move(title)), text_(std::move(text)) {}
    ~NotBuiltPanel() { Destroy(); }
    NotBuiltPanel(const NotBuiltPanel&) = delete;
    NotBuiltPanel& operator=(const NotBuiltPanel&) = delete;

    // Hidden until Show; false when the window cannot be made.
    bool Create(platform::win::HWND host);
    void Show(bool on);
    void Destroy();
    platform::win::HWND window() const { return window_; }
    const std::string& title() const { return title_; }
    // The text the page shows.
    std::string Text() const;

private:
    static platform::win::LRESULT Procedure(platform::win::HWND h, platform::win::UINT msg, platform::win::WPARAM w,
                                            platform::win::LPARAM l);
    std::string title_;
    std::string text_;
    platform::win::HWND window_ = nullptr;
};

}  // namespace modules
