/*
 * Builds the page's command table and holds its built-in strings. CommandTable puts each entry at
 * the index equal to its code, taking the child names in MgrCommand order, so the names and the
 * enum must change together.
 */
#include "modules/filemanager/main/MgrTables.h"

#include <cstddef>

namespace filemanager {

std::array<panel::CCntMapping, kCmdCount + 1> CommandTable() {
    static constexpr const char* kNames[kCmdCount] = {
        "More", "HELP", "MINI", "CLOSE", "www", "@2Pal", "@2Message", "#pal", "#Preview", "play", "stop",
        "pause", "Album", "send1", "send2", "apply", "insert", "save", "back", "export1", "#ef", "ef"};
    std::array<panel::CCntMapping, kCmdCount + 1> table{};
    for (int32_t code = 0; code < kCmdCount; ++code)
        table[size_t(code)] = {code, kNames[code], code == kCmdApply ? panel::kMappingOptional : 0};
    table[kCmdCount] = {panel::kMappingEnd, nullptr, 0};
    return table;
}

// A "[Strings]" section whose ids are the ones named in the text namespace and kExportChoices.
const char* const kMgrStrings = R"([Strings]
11000=TPS File(*.tps)|*.tps||
11001=TJM File(*.tjm)|*.tjm||
11002=Image File (*.bmp, *.jpg)|*.bmp;*.jpg||
11003=Wave File(*.wav)|*.wav||
11004=The file '%s' alreay exists. Do you want to overwrite it ?
11005=Launch Zuraru Dirivud Error!
11006=Please Select a TJM
11007=Please Select a TPS
11008=Please Select a TJM and TPS 
11009=Wave Files
11010=Video for Window file 
11011=Bmp File 
11012=RealMedia Formatted Stream
11013=Windows Media Streaming File 
11014=Load Content File Error !!
11015=External Device
11016=Arial
11017=120
11018=80
11019=Please select a file to export.
11020=Export File Error !
11021=Export File Successfully
11022=These files could not be copied:
11023=Please choose an album category to import into.
)";

}  // namespace filemanager
