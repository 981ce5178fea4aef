#pragma once
// What the card page keeps besides its own members: the card data folders and settings
// file, the music and effect lists, the page generation and the archive, the module's
// strings and key table, and the two call-back faces the kit's parts see it by (a choice
// page's owner, the page generation's source).
#include <memory>
#include <string>
#include <vector>

#include "modules/card/mht/CardArchive.h"
#include "modules/card/page/CardPageGenerator.h"
#include "modules/card/page/CardPageSource.h"
#include "modules/card/page/DirectCardExporter.h"
#include "modules/card/settings/CardFolders.h"
#include "modules/card/settings/EffectList.h"
#include "modules/card/settings/MusicList.h"
#include "modules/common/BusyCursorFile.h"
#include "modules/common/ChoicePageOwner.h"
#include "modules/common/ModuleCursors.h"
#include "modules/common/ModuleStrings.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinTypes.h"

class CCardMainCnt;
class CQVZOProcBase;

namespace card::main {

class SystemCardDialogs;

// Posted to the card page's window: the sub-pages closed from their own call-backs are
// deleted.
inline constexpr platform::win::UINT kDeleteClosedPages = platform::win::WM_APP + 0x3C1;

class CardPageParts {
public:
    CardPageParts(CCardMainCnt& page, const std::string& programFolder);
    ~CardPageParts();
    CardPageParts(const CardPageParts&) = delete;
    CardPageParts& operator=(const CardPageParts&) = delete;

    // The choice pages' owner: their selections and cancels go to the page's call-backs.
    class ChoiceOwner final : public modules::ChoicePageOwner {
    public:
        explicit ChoiceOwner(CCardMainCnt& page) : page_(page) {}
        int Selected(modules::ChoiceKind kind, char* item) override;
        void Cancelled(modules::ChoiceKind kind) override;
        void LaunchQV(int target, int type, char* path, char* category) override;
        void SetScriptPreview(int on) override;
        int CheckPreview() override;
        int RunCreateDialog(modules::ChoiceKind kind) override;

    private:
        CCardMainCnt& page_;
    };

    // The page generation's view of the page.
    class Source final : public page::CardPageSource {
    public:
        explicit Source(CCardMainCnt& page) : page_(page) {}
        bool UpdateBackground() override;
        page::CardPageInputs Inputs() const override;
        void Message(int id) override;

    private:
        CCardMainCnt& page_;
    };

    std::string programFolder;  // with a trailing '/'
    settings::CardFolders folders;  // the user's card, model, script, music and effect albums
    std::string settingsPath;       // the page's settings file
    std::string tempFolder;         // the process's private temporary folder
    modules::ModuleStrings strings;
    platform::win::HACCEL accelerators = nullptr;
    modules::BusyCursorFile busyCursor;  // "Content/Waiting.ANI", looked at again on each WM_SETCURSOR
    modules::ModuleCursors cursors;      // the resource library's, for the hand (3996)
    // The hand over the page's, the card view's and the toolbar's buttons: the resource
    // library's cursor 3996, else the system's hand.
    platform::win::HCURSOR Hand() { return cursors.Get(kHandCursor, platform::win::IDC_HAND); }
    static constexpr unsigned kHandCursor = 3996;
    settings::MusicList music;
    settings::EffectList effects;
    ChoiceOwner choiceOwner;
    Source source;
    page::DirectCardExporter exporter;
    page::CardPageGenerator generator;
    mht::CardArchive archive;
    std::unique_ptr<SystemCardDialogs> systemDialogs;
    // Sub-pages closed from inside their own call-backs, deleted once those have returned.
    std::vector<std::unique_ptr<CQVZOProcBase>> closed;
};

}  // namespace card::main
