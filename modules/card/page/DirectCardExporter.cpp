/*
 * Adapts CardExporter to the export control's own functions: the player's settings are copied
 * field by field into the page export's input, and each call's error text is kept in error_ for
 * lastError().
 */
#include "modules/card/page/DirectCardExporter.h"

#include "exportcontrol/package/PackageMethods.h"
#include "exportcontrol/pages/PageExport.h"

namespace card::page {

bool DirectCardExporter::ExportHtml(const CardPlayer& player, const std::string& filled, const std::string& page) {
    exportcontrol::pages::PageInputs in;
    in.tjmPath = player.modelPath;
    in.tpsPath = player.scriptPath;
    in.settings.autoPlay = player.autoPlay;
    in.settings.autoLoop = player.loop;
    in.settings.posX = player.posX;
    in.settings.posY = player.posY;
    in.settings.sizeW = player.width;
    in.settings.sizeH = player.height;
    // Cleared before each call, so lastError() only reflects this export.
    error_.clear();
    return exportcontrol::pages::ExportHTML(in, filled, page, false, &error_);
}

bool DirectCardExporter::PackCab(const std::string& source, const std::string& nameInCabinet,
                                 const std::string& cabinet) {
    // Cleared here too, so a page export's error never shows after a packing call.
    error_.clear();
    return exportcontrol::PackCAB(source, nameInCabinet, cabinet, &error_);
}

}  // namespace card::page
