/*
 * Gives each editors test a fresh temporary root and points process-wide state at it. That state
 * is the registry folder through the restorable Env, the rendezvous folder through a raw setenv,
 * the data root, and the module path, which is the install folder under share/talkinghead with a
 * trailing slash. SetUp also installs a headless 800 by 600 presenter and a recording launcher.
 * TearDown clears the same settings so that none of them leaks into the next test. The launcher
 * pointer kept in the fixture is borrowed from the launcher handed to SetProcessLauncher.
 */
#pragma once
// A private data root, registry and rendezvous folder, the headless presenter, an install
// folder of our own and a recording launcher for each editors test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/QVZOProcBase.h"
#include "platform/io/IniFile.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Presenter.h"
#include "platform/win/headless/HeadlessPresenter.h"
#include "platform/win/process/ProcessLauncher.h"
#include "platform/tests/ScopedEnv.h"

namespace editorstest {

class EditorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal assertion here ends SetUp early, and gtest then skips the test body.
        ASSERT_TRUE(tmp.Create("editors-", {}, &error)) << error;
        root = tmp.path();
        install = root + "/share/talkinghead";
        std::filesystem::create_directories(install + "/editor");
        std::filesystem::create_directories(root + "/registry");
        env.Set("QV_REGISTRY_DIR", root + "/registry");
        setenv("QV_WIN_RENDEZVOUS", (root + "/rv").c_str(), 1);
        platform::io::SetDataRoot(root);
        std::snprintf(CQVZOProcBase::m_tszModulePath, kQVZOPathSize, "%s/", install.c_str());
        platform::win::SetPresenter(std::make_unique<platform::win::HeadlessPresenter>(800, 600));
        // The raw pointer is taken before the move so that tests can still read what was launched.
        auto recorder = std::make_unique<platform::win::RecordingLauncher>();
        launches = recorder.get();
        platform::win::SetProcessLauncher(std::move(recorder));
    }
    void TearDown() override {
        platform::win::SetProcessLauncher(nullptr);
        platform::win::SetPresenter(nullptr);
        CQVZOProcBase::m_tszModulePath[0] = 0;
        platform::io::SetDataRoot({});
        unsetenv("QV_WIN_RENDEZVOUS");
        env.Restore();
    }
    testenv::Env env;
    std::string ConfigFile(const std::string& name) const {
        return platform::io::UserFolder(platform::io::UserFolderKind::Config) + "/" + name;
    }
    // Every "section|key=value" of an ini file, in file order.
    static std::vector<std::string> Entries(const std::string& file) {
        std::vector<std::string> out;
        for (const std::string& s : platform::io::ProfileSections(file))
            for (const std::string& k : platform::io::ProfileKeys(file, s))
                out.push_back(s + "|" + k + "=" + platform::io::ProfileGetString(file, s, k));
        return out;
    }
    platform::io::PrivateTempDir tmp;
    std::string root, install;
    platform::win::RecordingLauncher* launches = nullptr;
};

}  // namespace editorstest
