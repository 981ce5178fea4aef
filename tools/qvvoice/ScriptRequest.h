#pragma once
// The main program's request to the script editor: section "QVZO expression communication"
// of the request file, and what carrying it out means. Keys an earlier request left behind
// are read but only the function's own keys are used ("tps" the script, "wav" the import).
#include <string>

namespace qvvoice {

struct ScriptRequest {
    std::string function, model, script, import, category;
    std::string categoryKey;  // the "Category" key as written ("-" for none)
};

enum class RequestKind { None, New, OpenScript, Record, ImportWave, Text, Camera };

struct RequestPlan {
    RequestKind kind = RequestKind::None;
    std::string file;   // the script ("tps") or the wave ("wav")
    std::string model;  // the model that speaks typed text; empty for the built-in defaults
};

// False when the request file does not exist or cannot be read; `stamp` then is empty.
// Otherwise `stamp` tells this writing of the file from any other (time and contents).
bool ReadScriptRequest(ScriptRequest* request, std::string* stamp);

// Takes the request off the file once it is carried out: its function and its category go
// (unless a newer request replaced them), so that a later start does not repeat it.
bool ClearScriptRequest(const ScriptRequest& request);

// An unknown function, or "tps"/"wav" without their file, starts empty.
RequestPlan PlanRequest(const ScriptRequest& request);

}  // namespace qvvoice
