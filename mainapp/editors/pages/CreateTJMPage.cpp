/*
 * Builds the create-model page from a table of layout child names, each routed to the fitting
 * editor with its launch function and optional file.
 */
#include "mainapp/editors/pages/CreateTJMPage.h"

#include "mainapp/editors/EditorLaunch.h"

namespace {

using createpages::Editor;
using createpages::LaunchButton;
using namespace mainapp::editors;

// Rows of File::None start without a model, because Launch clears it for fitting rows; PICTURE
// keeps the last model.
constexpr LaunchButton kButtons[] = {
    {"NEWMODEL", Editor::Fitting, kLaunchNewModel},
    {"OPENMODEL", Editor::Fitting, kLaunchOpenModel, LaunchButton::File::LastModel},
    {"PICTURE", Editor::Fitting, kLaunchImportPicture, LaunchButton::File::Picture},
    {"CAMERA", Editor::Fitting, kLaunchCamera},
    {"SCANNER", Editor::Fitting, kLaunchScanner},
};

}  // namespace

CCreateTJMMainCnt::CCreateTJMMainCnt() : CLaunchPage("tjmpage", kButtons) {}
