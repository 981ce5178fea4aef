/*
 * Two fixed create-dialog descriptions, each built once on first call, with lookups from a choice
 * child to its launch type and back.
 */
#include "modules/common/CreateDialogParams.h"

#include "platform/io/Paths.h"

namespace modules {

const CreateDialogParams& CreateDialogFor(CreateKind kind) {
    static const CreateDialogParams image{CreateKind::Image, "5-1.cnt", "CreateImageDialog",
                                          {"@1hd", "@1scanner", "@1DC", "ok", "cancel", "exit", "#title"},
                                          {{"@1hd", 9}, {"@1scanner", 11}, {"@1DC", 10}}, 9};
    static const CreateDialogParams message{CreateKind::Message, "5-2.cnt", "CreateMessageDialog",
                                            {"@1new", "@1hd", "@1DC", "@1Type", "ok", "cancel", "exit", "#title"},
                                            {{"@1new", 7}, {"@1hd", 8}, {"@1DC", 10}, {"@1Type", 12}}, 7};
    // Any kind but Image gives the message dialog.
    return kind == CreateKind::Image ? image : message;
}

int CreateFunctionOf(const CreateDialogParams& params, const char* child) {
    if (!child) return 0;
    for (const CreateChoice& c : params.choices)
        if (platform::io::EqualsNoCase(c.child, child)) return c.function;
    return 0;
}

const char* CreateChildOf(const CreateDialogParams& params, int function) {
    for (const CreateChoice& c : params.choices)
        if (c.function == function) return c.child;
    return nullptr;
}

}  // namespace modules
