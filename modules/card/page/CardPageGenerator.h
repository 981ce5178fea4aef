#pragma once
// Makes the card's web page: the files it shows staged in a private work folder, the
// template filled with their URLs, the chosen effect's script after it, and the player
// put in by the export control. The preview page is "temp.htm", the e-card's page
// "OutHtmlTemp.htm", both in the temporary folder.
#include "modules/card/page/CardExporter.h"
#include "modules/card/page/CardPageSource.h"
#include "modules/card/page/StagedParts.h"

#include "platform/io/TempDir.h"

#include <string>

namespace card::page {

constexpr const char* kPreviewPageName = "temp.htm";
constexpr const char* kArchivePageName = "OutHtmlTemp.htm";

class CardPageGenerator {
public:
    // `exporter` null: the export control cannot be made. `tempFolder` empty: the
    // process's temporary folder.
    CardPageGenerator(CardPageSource& source, CardExporter* exporter, std::string tempFolder = {});

    // Generates the preview page or the e-card's page from the source's inputs; false
    // after a message.
    bool RefreshBrowse(bool forArchive);
    // Fills `templatePath` for `in` into `outPath`. False after a message when the
    // template cannot be read, the page cannot be made, the export control is missing,
    // or its page is missing or empty.
    // With `forArchive` the page names the files by their Content-IDs.
    bool ApplyHtml(const CardPageInputs& in, const std::string& templatePath, const std::string& outPath,
                   bool forArchive = false);

    std::string PagePath(bool forArchive) const;
    const std::string& tempFolder() const { return temp_; }
    // The work folder of the staged files (made on first use); empty when it cannot be.
    const std::string& WorkFolder();
    // What the last page showed.
    const StagedParts& parts() const { return parts_; }
    // Removes the pages and the work folder (the card page leaves).
    void Clear();

private:
    CardPageSource& source_;
    CardExporter* exporter_;
    std::string temp_;
    platform::io::PrivateTempDir work_;
    StagedParts parts_;
};

}  // namespace card::page
