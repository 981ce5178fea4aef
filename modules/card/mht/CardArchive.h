#pragma once
// The card as one web archive: the completeness check before every save, send and
// preview, the archive of the card's page and files, and the save and send roads. The
// fixed names ("OutHtmlTemp.htm", "WimboCard.mht", "WimboCard.cab") live in the
// temporary folder of the page generator.
#include "modules/card/page/CardExporter.h"
#include "modules/card/page/CardPageGenerator.h"
#include "modules/card/page/CardPageSource.h"

#include <string>

namespace card::mht {

constexpr const char* kSendArchiveName = "WimboCard.mht";
constexpr const char* kSendCabinetName = "WimboCard.cab";

class CardArchive {
public:
    // `exporter` null: the export control cannot be made (nothing is packed).
    CardArchive(page::CardPageSource& source, page::CardPageGenerator& generator, page::CardExporter* exporter);

    // Whether every file the card shows exists (no message).
    bool CheckData() const;
    // Writes the archive at `outPath`; false after a message (none for an empty path).
    bool MakeMhtFile(const std::string& outPath);
    // Saves to `chosenPath`: ".mht" directly, ".cab" as a cabinet holding the archive;
    // any other extension writes nothing. False after a message or for another extension.
    bool Save(const std::string& chosenPath);
    // Makes the archive, packs it and opens a new mail with the cabinet attached.
    bool Send();
    // Opens a new mail with `path` attached for the user to complete and send.
    static bool SendAttachMail(const std::string& path);

private:
    page::CardPageSource& source_;
    page::CardPageGenerator& generator_;
    page::CardExporter* exporter_;
};

}  // namespace card::mht
