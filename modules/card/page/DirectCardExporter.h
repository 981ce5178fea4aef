#pragma once
#include "modules/card/page/CardExporter.h"

#include <string>

namespace card::page {

// The export control's own page and cabinet writers, called directly.
class DirectCardExporter : public CardExporter {
public:
    bool ExportHtml(const CardPlayer& player, const std::string& filled, const std::string& page) override;
    bool PackCab(const std::string& source, const std::string& nameInCabinet, const std::string& cabinet) override;
    const std::string& lastError() const { return error_; }

private:
    std::string error_;
};

}  // namespace card::page
