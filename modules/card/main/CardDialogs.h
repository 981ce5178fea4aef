#pragma once
// The file dialogs the card page runs: the tune of "Others", where a card is saved, and the
// wave or picture an editor request starts from. The page runs the real ones unless it is
// given others (the tests script them).
#include <string>

#include "modules/common/EditorLaunch.h"
#include "platform/win/WinTypes.h"

namespace card::main {

class CardDialogs : public modules::LaunchFileChooser {
public:
    // A MIDI file that exists, in the remembered music folder; false when cancelled.
    virtual bool ChooseMusic(platform::win::HWND owner, const std::string& filter, const std::string& folder,
                             std::string* chosen) = 0;
    // Where to save the card (".cab" when no extension is typed); false when cancelled.
    virtual bool ChooseSaveFile(platform::win::HWND owner, const std::string& filter, const std::string& folder,
                                std::string* chosen) = 0;
};

// The window layer's open and save dialogs, and the image-preview dialog for pictures.
class SystemCardDialogs final : public CardDialogs {
public:
    bool Choose(modules::LaunchDialog kind, platform::win::HWND owner, const std::string& filter,
                const std::string& folder, std::string* chosen) override;
    bool ChooseMusic(platform::win::HWND owner, const std::string& filter, const std::string& folder,
                     std::string* chosen) override;
    bool ChooseSaveFile(platform::win::HWND owner, const std::string& filter, const std::string& folder,
                        std::string* chosen) override;
};

}  // namespace card::main
