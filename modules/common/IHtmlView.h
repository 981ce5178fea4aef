#pragma once
// What a module page asks of the view that shows a generated web page: navigate to a page,
// refresh it, reach the player object inside it, show and place it.
#include <string>

#include "platform/win/WinTypes.h"

namespace modules {

class IHtmlView {
public:
    // What AccessPlayerObject asks of the player object inside the shown page.
    static constexpr int kHalt = 1;
    static constexpr int kResume = 2;

    virtual ~IHtmlView() = default;
    // The model and script the page carries, for a view that plays them itself.
    virtual void SetHead(const std::string& /*model*/, const std::string& /*script*/) {}
    // Shows the page; false with a one-line reason when it cannot be shown.
    virtual bool Navigate(const std::string& page, std::string* error = nullptr) = 0;
    virtual void Refresh() = 0;
    // 1 when the page's player object was reached and did the action; 0 otherwise.
    virtual int AccessPlayerObject(int action) = 0;
    virtual platform::win::HWND Window() const = 0;
    // Key messages the view takes before the page does; true when consumed.
    virtual bool PreTranslateMessage(platform::win::MSG* message) = 0;
};

}  // namespace modules
