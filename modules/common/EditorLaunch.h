#pragma once
// Carries out a page's editor request (LaunchQV): the file dialog first when the request
// has one (its folder remembered as the page's wave- or image-import folder), then the
// fitting or the script editor through the page's host, with a message when the host
// refuses. The busy cursor shows meanwhile.
#include <functional>
#include <string>

#include "modules/common/LaunchRequest.h"
#include "platform/win/WinTypes.h"

class CQVZOProcBase;

namespace modules {

// The message and filter strings of one module.
struct LaunchTexts {
    int fittingRefused;
    int expressionRefused;
    int waveFilter;
    int imageFilter;
};
inline constexpr LaunchTexts kCardLaunchTexts{3086, 3087, 3177, 3176};
inline constexpr LaunchTexts kMessengerLaunchTexts{5054, 5055, 5057, 5056};

// Asks for one existing file. `filter` is in the module's string form
// ("Wave File(*.wav)|*.wav||"); folder may be empty. False when cancelled.
class LaunchFileChooser {
public:
    virtual ~LaunchFileChooser() = default;
    virtual bool Choose(LaunchDialog kind, platform::win::HWND owner, const std::string& filter,
                        const std::string& folder, std::string* chosen) = 0;
};

struct LaunchServices {
    LaunchFileChooser* chooser = nullptr;
    // The module's string of an id (filters).
    std::function<std::string(int id)> text;
    // Shows the module's message of an id on the page.
    std::function<void(int id)> message;
};

// 1 when an editor took the request; 0 when nothing was launched or the host refused.
int RunEditorLaunch(CQVZOProcBase& page, const LaunchRequest& request, const LaunchTexts& texts,
                    const LaunchServices& services);

// The request of LaunchQV(target, type, path, category) for a page whose current files are
// `paths`, carried out.
int LaunchQV(CQVZOProcBase& page, int target, int type, const char* path, const char* category,
             const LaunchPagePaths& paths, const LaunchTexts& texts, const LaunchServices& services);

}  // namespace modules
