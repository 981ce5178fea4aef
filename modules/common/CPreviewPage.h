#pragma once
// The preview page: the generated card page shown through the modules' HTML view over the
// child "Card"; "Ok" (or Esc) removes the view and the page file and tells the owner.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/QVZOProcBase.h"
#include "modules/common/CHtmlBrowse.h"

namespace modules {

class CPreviewPage final : public CQVZOProcBase {
public:
    // closed: the owner's CancelEditMsg.
    explicit CPreviewPage(std::function<void()> closed);
    ~CPreviewPage() override;

    // Once the panel is made from "1-4.cnt": the mapping, then a view over "Card" (grown by
    // two pixels on every side) that shows the page, the head speaking `model` and `script`.
    // 1, or 0 when the mapping or the view fails.
    int SetUp(const std::string& pagePath, const std::string& model = {}, const std::string& script = {});
    // The view's and the page file's end (also when the owner page leaves).
    void CleanUp();

    int ChildClick(int index, const char* name) override;
    void OnDialogCancel() override;

    CHtmlBrowse* view() const { return view_.get(); }

private:
    std::function<void()> closed_;
    std::unique_ptr<CHtmlBrowse> view_;
    std::string page_;
    std::vector<panel::CCntMapping> mapping_;
};

}  // namespace modules
