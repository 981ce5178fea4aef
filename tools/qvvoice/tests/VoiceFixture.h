#pragma once
// What the script editor's tests share: a private data root, rendezvous folder and
// registry, the headless presenter, message boxes and dialogs answered by the test, a
// 1.5 s piece of the sample speech as the voice, and the window pumped as qvvoice does.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mainapp/editors/EditorFiles.h"
#include "platform/io/FileIO.h"
#include "platform/io/IniFile.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/wave/WavFile.h"
#include "platform/win/Dialog.h"
#include "platform/win/Presenter.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"
#include "platform/win/headless/HeadlessPresenter.h"
#include "tools/qvvoice/ExpressionDialog.h"
#include "tools/qvvoice/SaveDialog.h"
#include "tools/qvvoice/TextDialog.h"
#include "tools/qvvoice/VoiceWindow.h"
#include "platform/tests/ScopedEnv.h"

namespace qvvoicetest {

using namespace platform::win;

class VoiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        suite_ = new platform::io::PrivateTempDir;
        ASSERT_TRUE(suite_->Create("qvvoice-suite-"));
        platform::wave::WavData speech;
        std::string error;
        ASSERT_TRUE(platform::wave::ReadWavFile(std::string(QV_SOURCE_DIR) + "/data/samples/speech.wav", speech, &error))
            << error;
        const size_t bytes = std::min<size_t>(speech.data.size(), size_t(speech.format.nAvgBytesPerSec) * 3 / 2);
        speech.data.resize(bytes - bytes % speech.format.nBlockAlign);
        voice_ = suite_->path() + "/voice.wav";
        ASSERT_TRUE(platform::io::WriteFileAtomically(voice_, platform::wave::BuildWav(speech.format, speech.data)));
    }
    static void TearDownTestSuite() {
        delete suite_;
        suite_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(tmp.Create("qvvoice-"));
        root = tmp.path();
        std::filesystem::create_directories(root + "/registry");
        env.Set("QV_REGISTRY_DIR", root + "/registry");
        setenv("QV_WIN_RENDEZVOUS", (root + "/rv").c_str(), 1);
        platform::io::SetDataRoot(root);
        SetPresenter(std::make_unique<HeadlessPresenter>(1280, 800));
        SetMessageBoxResponder([this](const MessageBoxRecord& r) {
            boxes.push_back(r.text);
            return (r.type & 0xF) == 3 || (r.type & 0xF) == 4 ? IDNO : IDOK;
        });
        SetDialogResponder([this](HWND dialog) {
            // The editor's own dialogs (progress, preview, recorder) run by themselves.
            const std::string title = GetWindowTextString(dialog);
            if (!Ours(title)) return;
            dialogs.push_back(title);
            if (answer) answer(dialog);
            else EndDialog(dialog, IDCANCEL);
        });
        std::string error;
        window = std::make_unique<qvvoice::VoiceWindow>();
        ASSERT_TRUE(window->Create(0, 0, 1040, 480, &error)) << error;
        Pump();
    }
    void TearDown() override {
        window.reset();
        SetDialogResponder(nullptr);
        SetMessageBoxResponder(nullptr);
        SetPresenter(nullptr);
        platform::io::SetDataRoot({});
        unsetenv("QV_WIN_RENDEZVOUS");
        env.Restore();
    }

    static bool Ours(const std::string& title) {
        return title == qvvoice::kExpressionDialogTitle || title == qvvoice::kSaveDialogTitle ||
               title == qvvoice::kTextDialogTitle || title == qvvoice::kOpenDialogTitle;
    }
    void Pump() {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (window && window->TranslateShortcut(&m)) continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    // Pumps until the child ends; its exit status (-1 after 60 s).
    int PumpUntilExit(int pid) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < limit) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    // Writes the main program's request (keys with empty values are left out).
    void WriteRequest(const std::vector<std::pair<std::string, std::string>>& keys) {
        const std::string path = mainapp::editors::RequestFilePath();
        ASSERT_FALSE(path.empty());
        for (const auto& [key, value] : keys)
            ASSERT_TRUE(platform::io::ProfileWriteString(path, mainapp::editors::kScriptSection, key, value));
    }
    // The main program asks for a typed text, and "Hello there." is typed and spoken.
    void SpeakTypedText() {
        WriteRequest({{"Function", "text"}, {"TjmName", "-"}, {"TpsName", "-"}});
        answer = [](HWND dialog) {
            SetDlgItemText(dialog, qvvoice::kTypedTextEdit, "Hello there.");
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        };
        ASSERT_TRUE(window->FollowRequest());
        answer = nullptr;
    }
    // A voice script of the sample speech with its keys.
    std::string MakeScript(const std::string& name) {
        qvvoice::VoiceEditor& e = window->editor();
        EXPECT_EQ(0, e.ImportWave(voice_.c_str(), nullptr, 1));
        const std::string path = root + "/" + name;
        EXPECT_EQ(0, e.SaveTPS(path.c_str(), 2, 0));
        e.NewFile(0);
        return path;
    }
    // The centre of a child window in screen pixels, moved by (dx, dy).
    static POINT Centre(HWND child, int dx = 0, int dy = 0) {
        RECT r{};
        GetWindowRect(child, &r);
        return {(r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2 + dy};
    }

    static inline platform::io::PrivateTempDir* suite_ = nullptr;
    static inline std::string voice_;
    platform::io::PrivateTempDir tmp;
    std::string root;
    testenv::Env env;
    std::vector<std::string> boxes, dialogs;
    std::function<void(HWND)> answer;
    std::unique_ptr<qvvoice::VoiceWindow> window;
};

}  // namespace qvvoicetest
