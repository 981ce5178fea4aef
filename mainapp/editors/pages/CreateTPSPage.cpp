/*
 * Builds the create-script page from a table of layout child names, each routed to the script
 * editor or, for one row, the web editor.
 */
#include "mainapp/editors/pages/CreateTPSPage.h"

#include "mainapp/editors/EditorLaunch.h"

namespace {

using createpages::Editor;
using createpages::LaunchButton;
using namespace mainapp::editors;

// Script rows keep the last model in their request; OPENTPS also adds the last script, and WEB
// carries function 0.
constexpr LaunchButton kButtons[] = {
    {"NEWSCRIPT", Editor::Script, kLaunchNewScript},
    {"OPENTPS", Editor::Script, kLaunchOpenScript, LaunchButton::File::LastScript},
    {"RECORD", Editor::Script, kLaunchRecord},
    {"WAVE", Editor::Script, kLaunchImportWave, LaunchButton::File::Wave},
    {"TEXT", Editor::Script, kLaunchText},
    {"CAMERA", Editor::Script, kLaunchCamera},
    {"WEB", Editor::Web, 0},
};

}  // namespace

CCreateTPSMainCnt::CCreateTPSMainCnt() : CLaunchPage("tpspage", kButtons) {}
