#pragma once
// A windowed editor for the dialog tests: a top window holding the host window that the
// editor fills, on the headless presenter and the virtual clock, with its boxes answered,
// a private data root and a table lip-sync engine.
#include <gtest/gtest.h>

#include <memory>

#include "platform/win/Clock.h"
#include "platform/win/Dialog.h"
#include "platform/win/User.h"
#include "platform/win/WinStyles.h"
#include "platform/win/tests/WinTestSupport.h"
#include "voxbench/tests/EditorTestUtil.h"

namespace dialogtest {

using namespace platform::win;

class Editor : public voxtest::TestEditor {
public:
    using CWaveEditor::FoldToMono16;
    unsigned AnalysisSpeed() const { return analysisSpeed_; }
};

class WindowedEditor : public ::testing::Test {
protected:
    void SetUp() override {
        UseVirtualClock();
        wintest::EnsureClass("DialogTestHost", DefWindowProc);
        top_ = CreateWindowEx(0, "DialogTestHost", "top", WS_POPUP | WS_VISIBLE, 0, 0, 700, 300, nullptr, nullptr,
                              nullptr, nullptr);
        host_ = CreateWindowEx(0, "DialogTestHost", "host", WS_CHILD | WS_VISIBLE, 0, 0, 700, 300, top_, nullptr,
                               nullptr, nullptr);
        editor_ = std::make_unique<Editor>();
        editor_->ApplyWindow(host_);
        editor_->Show(1);
        wintest::Pump();
    }
    void TearDown() override {
        SetDialogResponder(nullptr);
        editor_.reset();
        if (IsWindow(top_)) DestroyWindow(top_);
        wintest::Pump();
        UseRealClock();
    }
    static std::string ItemText(HWND dialog, int id) {
        char text[256] = {};
        GetDlgItemText(dialog, id, text, sizeof text);
        return text;
    }

    voxtest::DataRoot root_;
    voxtest::MessageBoxes boxes_;
    HWND top_ = nullptr, host_ = nullptr;
    std::unique_ptr<Editor> editor_;
};

}  // namespace dialogtest
