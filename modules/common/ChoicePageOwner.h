#pragma once
// What a choice page asks of the module page that opened it: the card page's and the
// messenger page's call-backs, named by what they do for a choice page.
namespace modules {

enum class ChoiceKind;

class ChoicePageOwner {
public:
    virtual ~ChoicePageOwner() = default;
    // SelectedCard, SelectedFrame (the item text), SelectedTjm, SelectedTps (the path);
    // non-zero: taken, and the page closes.
    virtual int Selected(ChoiceKind kind, char* item) = 0;
    // CancelCard, CancelFrame, CancelTjm, CancelTps: the page is to close.
    virtual void Cancelled(ChoiceKind kind) = 0;
    virtual void LaunchQV(int target, int type, char* path, char* category) = 0;
    virtual void SetScriptPreview(int on) = 0;
    virtual int CheckPreview() = 0;
    // The create dialog of a model (kind Model) or a script (Script): the chosen function,
    // or 0 when it was closed without one.
    virtual int RunCreateDialog(ChoiceKind kind) = 0;
};

}  // namespace modules
