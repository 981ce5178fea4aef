#pragma once
// Starting the outside editors with a request: the request goes into the request file
// (EditorFiles.h), then the editor in the install folder's "editor" folder is started, or
// brought to the front when it already runs. Programs start as argument vectors through
// the layer's process launcher. The host's iLaunchDovazoz, iLaunchExpression and
// iLaunchWeb answer what these answer.
#include <string>

#include "common/LaunchInfo.h"

namespace mainapp::editors {

// The editors' programs (relative to the install folder) and how a running one is found.
inline constexpr const char* kFittingProgram = "editor/Dovazoz.exe";
inline constexpr const char* kFittingClass = "DovazozClass";
inline constexpr const char* kScriptProgram = "editor/talkwriter.exe";
inline constexpr const char* kScriptClass = "ExpressionClass";
inline constexpr const char* kWebProgram = "editor/pagesmith.exe";
inline constexpr const char* kWebTitle = "_JkPiYunWl_q81n57";

// Request functions.
enum LaunchFunction {
    kLaunchNewModel = 1,
    kLaunchNewScript = 2,
    kLaunchOpenModel = 3,
    kLaunchOpenScript = 4,
    kLaunchRecord = 6,
    kLaunchImportWave = 7,
    kLaunchImportPicture = 8,
    kLaunchText = 9,
    kLaunchCamera = 10,
    kLaunchScanner = 11,
};

// 1 when the fitting editor was started or brought to the front; 0 when info is null, its
// function is not one the fitting editor takes, or its program cannot be started. A request
// with a text of 1024 characters or more, or with a line break, is refused and not written.
int LaunchDovazoz(QVZOLAUNCHINFO* info);
// Likewise for the script editor.
int LaunchExpression(QVZOLAUNCHINFO* info);
// Always 0. The web editor is asked only when its program is installed; when it is not,
// or the request is refused, `refusal` (when given) says why in words for the user, and is
// left empty otherwise.
int LaunchWeb(QVZOLAUNCHINFO* info, std::string* refusal = nullptr);

}  // namespace mainapp::editors
