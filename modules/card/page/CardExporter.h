#pragma once
// The export control as the card page uses it: the player put into the filled page, and
// a file packed into a one-file cabinet.
#include "modules/card/page/CardPageInputs.h"

#include <string>

namespace card::page {

class CardExporter {
public:
    virtual ~CardExporter() = default;
    // Writes `page` from the filled template `filled` with the player of `player`.
    virtual bool ExportHtml(const CardPlayer& player, const std::string& filled, const std::string& page) = 0;
    // Writes the cabinet `cabinet` holding `source` as `nameInCabinet`.
    virtual bool PackCab(const std::string& source, const std::string& nameInCabinet, const std::string& cabinet) = 0;
};

}  // namespace card::page
