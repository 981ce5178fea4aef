#pragma once
// The two "create" dialogs of the choose-model and choose-script pages: how a new model
// (from a picture file, a scanner or a camera) or a new script (new, from a wave file, a
// camera, typed text) is to be started. Each choice button stands for a launch type.
#include <vector>

namespace modules {

enum class CreateKind { Image, Message };

struct CreateChoice {
    const char* child;
    int function;
};

struct CreateDialogParams {
    CreateKind kind;
    const char* layout;   // in the Content folder
    const char* section;  // of qvzoui.ini
    std::vector<const char*> children;  // the mapping, in code order
    std::vector<CreateChoice> choices;
    int initialFunction;
};

const CreateDialogParams& CreateDialogFor(CreateKind kind);
// The launch type of a choice child (names compared without regard to case), or 0.
int CreateFunctionOf(const CreateDialogParams& params, const char* child);
// The choice child of a function, or null.
const char* CreateChildOf(const CreateDialogParams& params, int function);

}  // namespace modules
