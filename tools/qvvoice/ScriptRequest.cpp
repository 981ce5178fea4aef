/*
 * Reads the main program's request from the request file, records a stamp that identifies this
 * writing of the file, and turns the request into a RequestPlan. ReadScriptRequest resets both
 * outputs first. ClearScriptRequest hands back the Function and Category values exactly as they
 * were read.
 */
#include "tools/qvvoice/ScriptRequest.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "mainapp/editors/EditorFiles.h"
#include "platform/io/IniFile.h"

namespace qvvoice {

namespace {

// "-" is what the main program writes for "none".
std::string Given(const std::string& value) { return value == "-" ? std::string() : value; }

}  // namespace

bool ReadScriptRequest(ScriptRequest* request, std::string* stamp) {
    using namespace mainapp::editors;
    *request = {};
    stamp->clear();
    const std::string path = RequestFilePath();
    struct stat st {};
    // A missing path, a failed stat, or something other than a regular file (such as a directory)
    // answers false, with the request and stamp already reset.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    *stamp = std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" + bytes.str();
    const auto get = [&](const char* key) { return platform::io::ProfileGetString(path, kScriptSection, key); };
    request->function = get("Function");
    request->model = Given(get("TjmName"));
    request->script = Given(get("TpsName"));
    request->import = Given(get("ImportName"));
    request->categoryKey = get("Category");
    // categoryKey keeps "-" as written so the clear can pass back the raw value, while category
    // turns "-" into empty.
    request->category = Given(request->categoryKey);
    return true;
}

bool ClearScriptRequest(const ScriptRequest& request) {
    using namespace mainapp::editors;
    // Each key is paired with the value this request read from it.
    return ClearRequestKeys({{kScriptSection, "Function", request.function},
                             {kScriptSection, "Category", request.categoryKey}});
}

RequestPlan PlanRequest(const ScriptRequest& request) {
    RequestPlan plan;
    const std::string& f = request.function;
    if (f.empty()) return plan;
    plan.kind = RequestKind::New;
    // The comma expressions set both the kind and the file. A function of "tps" or "wav" without
    // its file falls through to New, as does an unknown function. Only an empty function leaves
    // None.
    if (f == "tps" && !request.script.empty()) plan.kind = RequestKind::OpenScript, plan.file = request.script;
    else if (f == "wav" && !request.import.empty()) plan.kind = RequestKind::ImportWave, plan.file = request.import;
    else if (f == "rec") plan.kind = RequestKind::Record;
    else if (f == "text") plan.kind = RequestKind::Text, plan.model = request.model;
    else if (f == "dc") plan.kind = RequestKind::Camera;
    return plan;
}

}  // namespace qvvoice
