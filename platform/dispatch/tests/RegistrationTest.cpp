/*
 * Tests registering a control library from end to end. RegisterLibrary writes the keys,
 * ClassIdFromText and CreateInstance find and load the class by CLSID or ProgID, and the same call
 * with true takes it out again. Each test points QV_REGISTRY_DIR at a private temporary folder, so
 * registrations do not leak between tests, and TearDown restores the variable. The failure test
 * checks each refusal for its own code.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/dispatch/ClassRegistry.h"
#include "platform/dispatch/tests/TestControl.h"
#include "platform/io/TempDir.h"
#include "platform/win/registry/Registry.h"
#include "platform/tests/ScopedEnv.h"

namespace {

using namespace platform::dispatch;
namespace win = platform::win;

// Each test has a registry of its own.
class Registration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.Create("dispatch-reg-"));
        env_.Set("QV_REGISTRY_DIR", dir_.path());
    }
    void TearDown() override { env_.Restore(); }
    testenv::Env env_;

    // Tells a missing key ("<missing>") from a key without a default value ("<no value>"), so the
    // unregister checks can tell the two apart.
    static std::string ReadDefault(const std::string& path) {
        win::HKEY key = nullptr;
        if (win::RegOpenKeyEx(win::HKEY_CLASSES_ROOT, path.c_str(), 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
            return "<missing>";
        char data[1024] = {};
        win::DWORD size = sizeof data, type = 0;
        win::LSTATUS s = win::RegQueryValueEx(key, "", nullptr, &type, reinterpret_cast<win::BYTE*>(data), &size);
        win::RegCloseKey(key);
        return s == win::ERROR_SUCCESS ? data : "<no value>";
    }
    platform::io::PrivateTempDir dir_;
};

TEST_F(Registration, RegistersCreatesByIdAndProgIdAndUnregisters) {
    std::string error;
    ASSERT_EQ(RegisterLibrary(TEST_CONTROL_GOOD, false, &error), S_OK) << error;
    std::string clsid = FormatGuid(dispatchtest::kTestControlClsid);
    // canonical resolves the path the way ModulePath's realpath does, so the registered path
    // compares equal.
    std::string lib = std::filesystem::canonical(TEST_CONTROL_GOOD).string();
    EXPECT_EQ(ReadDefault("CLSID\\" + clsid + "\\InprocServer32"), lib);
    EXPECT_EQ(ReadDefault("CLSID\\" + clsid + "\\ProgID"), "QvTest.Counter.1");
    EXPECT_EQ(ReadDefault("CLSID\\" + clsid + "\\TypeLib"), "{285C61D3-9B7A-4C55-80C9-E18D4CC482A6}");
    EXPECT_EQ(ReadDefault("CLSID\\" + clsid + "\\MiscStatus\\1"), "131217");
    EXPECT_EQ(ReadDefault("TypeLib\\{285C61D3-9B7A-4C55-80C9-E18D4CC482A6}\\1.0\\409\\linux"), lib);

    // The braced CLSID, the ProgID and its lower-case form all reach the same class.
    for (const char* id : {"{1423EEDF-86DF-4F4D-BB2A-53ECD4FF4413}", "QvTest.Counter.1", "qvtest.counter.1"}) {
        SCOPED_TRACE(id);
        CLSID c;
        ASSERT_EQ(ClassIdFromText(id, &c), S_OK);
        void* object = nullptr;
        ASSERT_EQ(CreateInstance(c, IID_IDispatch, &object, &error), S_OK) << error;
        auto* d = static_cast<IDispatch*>(object);
        DISPID dispid = 0;
        ASSERT_EQ(d->GetIDOfName("describe", &dispid), S_OK);
        Variant r;
        ASSERT_EQ(d->Invoke(dispid, InvokeKind::Method, {}, &r, nullptr), S_OK);
        // A new instance's describe shows the default label and count.
        EXPECT_EQ(r, Variant::String("hello:7"));
        d->Release();
    }

    // Passing true unregisters. Afterwards the class, the ProgID and the library's key are all
    // gone, the last because no other version was left under it.
    ASSERT_EQ(RegisterLibrary(TEST_CONTROL_GOOD, true, &error), S_OK) << error;
    EXPECT_EQ(ReadDefault("CLSID\\" + clsid), "<missing>");
    EXPECT_EQ(ReadDefault("QvTest.Counter.1"), "<missing>");
    EXPECT_EQ(ReadDefault("TypeLib\\{285C61D3-9B7A-4C55-80C9-E18D4CC482A6}"), "<missing>");
    CLSID c;
    EXPECT_EQ(ClassIdFromText("QvTest.Counter.1", &c), CO_E_CLASSSTRING);
    void* object = nullptr;
    // A failed creation leaves the out pointer null.
    EXPECT_EQ(CreateInstance(dispatchtest::kTestControlClsid, IID_IDispatch, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
}

TEST_F(Registration, FailuresGiveTheirCodes) {
    std::string error;
    // A class whose ProgID the registry cannot take.
    EXPECT_EQ(RegisterLibrary(TEST_CONTROL_BAD, false, &error), SELFREG_E_CLASS);
    EXPECT_NE(error.find("0x80040201"), std::string::npos) << error;
    // A registry that cannot be written: the type library is the first to fail.
    std::string blocker = dir_.file("not-a-folder");
    std::ofstream(blocker) << "x";
    env_.Set("QV_REGISTRY_DIR", blocker + "/registry");
    EXPECT_EQ(RegisterLibrary(TEST_CONTROL_GOOD, false, &error), SELFREG_E_TYPELIB);
    // A library that is not there, a class nobody registered, text that is no class.
    EXPECT_EQ(RegisterLibrary(dir_.file("missing.so"), false, &error), CO_E_DLLNOTFOUND);
    CLSID c;
    EXPECT_EQ(ClassIdFromText("No.Such.Class", &c), CO_E_CLASSSTRING);
    EXPECT_EQ(ClassIdFromText("{1423EEDF-86DF}", &c), CO_E_CLASSSTRING);
    void* object = nullptr;
    EXPECT_EQ(CreateInstance(dispatchtest::kTestControlClsid, IID_IDispatch, &object), REGDB_E_CLASSNOTREG);
}

TEST_F(Registration, ARegisteredClassWithoutItsLibraryIsNotCreated) {
    std::string error;
    ASSERT_EQ(RegisterLibrary(TEST_CONTROL_GOOD, false, &error), S_OK) << error;
    // Point the class at a library that does not exist.
    win::HKEY key = nullptr;
    std::string path = "CLSID\\" + FormatGuid(dispatchtest::kTestControlClsid) + "\\InprocServer32";
    ASSERT_EQ(win::RegOpenKeyEx(win::HKEY_CLASSES_ROOT, path.c_str(), 0, win::KEY_ALL_ACCESS, &key), win::ERROR_SUCCESS);
    std::string missing = dir_.file("gone.so");
    // Only the default value of InprocServer32 is overwritten; the rest of the registration stays
    // in place.
    win::RegSetValueEx(key, "", 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(missing.c_str()),
                       win::DWORD(missing.size() + 1));
    win::RegCloseKey(key);
    void* object = nullptr;
    EXPECT_EQ(CreateInstance(dispatchtest::kTestControlClsid, IID_IDispatch, &object, &error), CO_E_DLLNOTFOUND);
    // The error text names the library that could not be loaded.
    EXPECT_NE(error.find("gone.so"), std::string::npos) << error;
}

}  // namespace
