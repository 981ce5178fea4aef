#pragma once
// The package methods of the export control, over explicit inputs: a talking-message
// package (PackExe), a framed-message package (ExportFrame) and a one-file cabinet
// (PackCAB). The fixed work names live in the given private temporary folder; a
// process-wide lock keeps two builds from sharing them.
#include <functional>
#include <string>

namespace exportcontrol {

// Copies a script for a package (the control passes its ExportTPS); false when nothing
// usable was written.
using ScriptCopier = std::function<bool(const std::string& source, const std::string& copy)>;

struct PackExeInputs {
    std::string installFolder;  // holds unfurler.exe and postplayer.exe
    std::string model;          // TjmName
    std::string script;         // TpsName
    std::string tempFolder;     // the process's private temporary folder
    ScriptCopier copyScript;
};
// Writes `output`: the launcher, then postplayer.exe, the model and the script copy
// "_qvpk1224.tps" as cabinets; it runs postplayer.exe "<model name>" "_qvpk1224.tps".
bool PackExe(const PackExeInputs& in, const std::string& output, std::string* error = nullptr);

struct ExportFrameInputs {
    std::string installFolder;  // holds unfurler.exe and stillplayer.exe
    std::string model, script, tempFolder;
    ScriptCopier copyScript;
    // The frame: its panel content file, region and mask files, and how it is shown.
    std::string contentName, regionName, maskName, imageType, fontName, link;
    long fontSize = 0, fontStyle = 0, backColor = 0, foreColor = 0;
    int transparent = 0, fitFrame = 0, frameAngle = 0, autoPlay = 0, autoLoop = 0;
    float fpRotate = 0, fpScale = 0, fpTranslateX = 0, fpTranslateY = 0;
};
// Writes `output`: the launcher, then the model, the script copy "_qvzopk.tps", the frame
// description "_qvzopk.ini", stillplayer.exe and the frame's files (with the ini of the
// layout's name beside it, which holds the layout's texts) as cabinets; it runs
// stillplayer.exe ["/p"] ["/l"] "_qvzopk.ini" "<model name>" "_qvzopk.tps".
bool ExportFrame(const ExportFrameInputs& in, const std::string& output, std::string* error = nullptr);

// The two image names of a panel content file (12-byte fields at offsets 48 and 60,
// trailing blanks cut). False for a file under 72 bytes or a name with a folder part or "..".
bool ReadFrameImageNames(const std::string& contentFile, std::string& first, std::string& second,
                         std::string* error = nullptr);

// The cabinet `cabinetPath` (its extension becomes ".cab") holding `source` as `nameInCabinet`.
bool PackCAB(const std::string& source, const std::string& nameInCabinet, const std::string& cabinetPath,
             std::string* error = nullptr);

}  // namespace exportcontrol
