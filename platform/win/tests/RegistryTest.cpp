// The registry stand-in: case-insensitive keys and values, the three value types, the
// default value, sizes and short buffers, the text file and its damaged lines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/registry/Registry.h"
#include "platform/tests/ScopedEnv.h"

using namespace platform::win;

namespace {

// Each test gets a private temporary folder, and QV_REGISTRY_DIR points there so the registry
// files land inside it.
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.Create("reg"));
        // This is set before any registry call of the test, so nothing reaches the user's real
        // files.
        env.Set("QV_REGISTRY_DIR", tmp.path());
    }
    void TearDown() override { env.Restore(); }
    testenv::Env env;
    platform::io::PrivateTempDir tmp;
};

TEST_F(Registry, ValuesRoundTripWithoutCase) {
    HKEY k;
    DWORD disp = 0;
    // The whole path is created in one call, and disp reports that the key is new.
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Vastrel\\Parlamo\\3.0", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &k, &disp),
              ERROR_SUCCESS);
    EXPECT_EQ(disp, REG_CREATED_NEW_KEY);
    // The quote and newline check that the text file stores them and reads them back intact.
    const char* code = "ZE-1 \"quoted\"\nline";
    ASSERT_EQ(RegSetValueEx(k, "Version Code", 0, REG_SZ, reinterpret_cast<const BYTE*>(code), DWORD(std::strlen(code) + 1)),
              ERROR_SUCCESS);
    DWORD n = 42;
    RegSetValueEx(k, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), 4);
    const BYTE blob[] = {0, 1, 0xFE};
    RegSetValueEx(k, "Blob", 0, REG_BINARY, blob, 3);
    // A null name sets the key's default value: seven characters and the terminating NUL make 8
    // bytes.
    RegSetValueEx(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("default"), 8);
    RegCloseKey(k);

    HKEY r;
    // The path is spelled with different case and still opens the same key.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\vastrel\\PARLAMO\\3.0", 0, KEY_READ, &r), ERROR_SUCCESS);
    char buf[256];
    DWORD type = 0, size = sizeof buf;
    ASSERT_EQ(RegQueryValueEx(r, "version code", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_STREQ(buf, code);
    // On success, size holds the bytes written, NUL included.
    EXPECT_EQ(size, std::strlen(code) + 1);
    // Size first, then a short buffer.
    size = 0;
    // With no data buffer, only the size is reported.
    EXPECT_EQ(RegQueryValueEx(r, "Version Code", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, std::strlen(code) + 1);
    size = 4;
    // The value needs 19 bytes (18 characters and a NUL), so a 4-byte buffer is too short.
    EXPECT_EQ(RegQueryValueEx(r, "Version Code", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_MORE_DATA);
    DWORD got = 0;
    size = 4;
    EXPECT_EQ(RegQueryValueEx(r, "count", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size), ERROR_SUCCESS);
    EXPECT_EQ(got, 42u);
    EXPECT_EQ(type, REG_DWORD);
    BYTE b[8];
    size = sizeof b;
    EXPECT_EQ(RegQueryValueEx(r, "BLOB", nullptr, &type, b, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(b[2], 0xFE);
    size = sizeof buf;
    // The empty name reads the default value that was written with a null name.
    EXPECT_EQ(RegQueryValueEx(r, "", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
    EXPECT_STREQ(buf, "default");
    EXPECT_EQ(RegQueryValueEx(r, "missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(r);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Nobody", 0, KEY_READ, &r), ERROR_FILE_NOT_FOUND);
    // Hives are separate: the key lives only under HKEY_LOCAL_MACHINE.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Vastrel", 0, KEY_READ, &r), ERROR_FILE_NOT_FOUND);  // other hive
    // A handle value that no call returned.
    EXPECT_EQ(RegQueryValueEx(reinterpret_cast<HKEY>(uintptr_t(12345)), "x", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
    // Keys on the way exist; subkeys are listed; a key with subkeys is not deleted.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Vastrel", 0, KEY_READ, &r), ERROR_SUCCESS);
    char name[64];
    DWORD nameSize = sizeof name;
    // Software\Vastrel was created along the way. Its single child is listed with the case it was
    // created with.
    EXPECT_EQ(RegEnumKeyEx(r, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Parlamo");
    nameSize = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(r, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    // Parlamo still holds 3.0, so it may not be deleted; a path to the leaf is accepted below.
    EXPECT_EQ(RegDeleteKey(r, "Parlamo"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(r, "Parlamo\\3.0"), ERROR_SUCCESS);
    RegCloseKey(r);
}

TEST_F(Registry, TextFileIsReadableAndDamageStaysLocal) {
    HKEY k;
    RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    // Four bytes: A, the tab, B and the NUL.
    RegSetValueEx(k, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>("A\tB"), 4);
    RegCloseKey(k);
    std::ifstream in(RegistryFile(HKEY_CURRENT_USER));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[Software\\Test]"), std::string::npos);
    // The key is written as a bracketed section, and the tab inside the quoted value is escaped as
    // \t.
    EXPECT_NE(text.str().find("\"Name\"=sz:\"A\\tB\""), std::string::npos);
    // A damaged line is skipped; the others still count.
    std::ofstream(RegistryFile(HKEY_CURRENT_USER), std::ios::app) << "\"Bad\"=dword:zz\n\"Good\"=dword:00000007\n\"Open=sz:\"x\n";
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Test", 0, KEY_READ, &k), ERROR_SUCCESS);
    DWORD v = 0, size = 4;
    EXPECT_EQ(RegQueryValueEx(k, "Good", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(RegQueryValueEx(k, "Bad", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A DWORD must be four bytes.
    EXPECT_EQ(RegSetValueEx(k, "Short", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 2), ERROR_INVALID_PARAMETER);
    RegCloseKey(k);
}

TEST_F(Registry, ConcurrentWritersLoseNothing) {
    HKEY k;
    RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Many", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    std::vector<std::thread> ts;
    for (int t = 0; t < 4; ++t)
        ts.emplace_back([k, t] {
            for (int i = 0; i < 10; ++i) {
                DWORD v = DWORD(t * 100 + i);
                std::string name = "v" + std::to_string(t) + "_" + std::to_string(i);
                RegSetValueEx(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
            }
        });
    // All writers finish before any read, so each of the 40 values must be there.
    for (auto& t : ts) t.join();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 10; ++i) {
            DWORD v = 0, size = 4;
            std::string name = "v" + std::to_string(t) + "_" + std::to_string(i);
            ASSERT_EQ(RegQueryValueEx(k, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
            EXPECT_EQ(v, DWORD(t * 100 + i));
        }
    RegCloseKey(k);
}

namespace {

// The two markers let an expectation tell a missing key from a missing value. The zeroed buffer
// means the result is always a terminated string.
std::string ReadString(HKEY root, const char* path, const char* name) {
    HKEY k = nullptr;
    if (RegOpenKeyEx(root, path, 0, KEY_READ, &k) != ERROR_SUCCESS) return "<no key>";
    char data[512] = {};
    DWORD size = sizeof data;
    LSTATUS s = RegQueryValueEx(k, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(k);
    return s == ERROR_SUCCESS ? data : "<no value>";
}

// Creates the path as needed. A failing ASSERT returns only from this helper, and the test goes
// on.
void WriteString(HKEY root, const char* path, const char* name, const std::string& value) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyEx(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(k);
}

}  // namespace

// Without QV_REGISTRY_DIR every change lands in the user config folder; the machine's file
// and the install's defaults are read beneath it, value by value, and never written.
TEST_F(Registry, UserFileOverMachineFileOverShippedDefaults) {
    // Without the override, the files follow the data root set on the next line.
    env.Set("QV_REGISTRY_DIR", nullptr);
    platform::io::SetDataRoot(tmp.path());
    EXPECT_EQ(RegistryFile(HKEY_CURRENT_USER), tmp.file("config/user.reg"));
    EXPECT_EQ(RegistryFile(HKEY_LOCAL_MACHINE), tmp.file("config/machine.reg"));
    EXPECT_EQ(RegistryFile(HKEY_CLASSES_ROOT), tmp.file("config/classes.reg"));
    // The machine layer lies under etc and the shipped layer under share/talkinghead/registry; the
    // user's files lie under config.
    EXPECT_EQ(MachineRegistryFile(HKEY_LOCAL_MACHINE), tmp.file("etc/machine.reg"));
    EXPECT_EQ(ShippedRegistryFile(HKEY_CLASSES_ROOT), tmp.file("share/talkinghead/registry/classes.reg"));
    std::filesystem::create_directories(tmp.file("etc"));
    std::filesystem::create_directories(tmp.file("share/talkinghead/registry"));
    // The machine layer sets the default value and Both for {A}.
    std::ofstream(tmp.file("etc/classes.reg")) << "[CLSID\\{A}]\n@=sz:\"machine\"\n\"Both\"=sz:\"machine\"\n";
    // The shipped layer also sets them, and it alone holds Lib and the key {B}, with ${prefix} in
    // their paths.
    std::ofstream(tmp.file("share/talkinghead/registry/classes.reg"))
        << "[CLSID\\{A}]\n@=sz:\"shipped\"\n\"Both\"=sz:\"shipped\"\n\"Lib\"=sz:\"${prefix}/lib/libA.so, 1\"\n"
        << "[CLSID\\{B}\\InprocServer32]\n@=sz:\"${prefix}/lib/libB.so\"\n";
    // Both layers are made read-only, so any write that reached them would fail; the writes below
    // succeed only in the user's file.
    std::filesystem::permissions(tmp.file("etc"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::filesystem::permissions(tmp.file("share/talkinghead/registry"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // The expected ${prefix} is the canonical temp path.
    const std::string prefix = std::filesystem::canonical(tmp.path()).string();

    // The machine layer wins over the shipped one, and names match without case.
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, "clsid\\{a}", ""), "machine");
    // Lib exists only in the shipped layer, so it is answered from there with ${prefix} expanded.
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, "CLSID\\{A}", "Lib"), prefix + "/lib/libA.so, 1");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, "CLSID\\{B}\\InprocServer32", ""), prefix + "/lib/libB.so");
    // A change is the user's; the layers beneath still answer for the other values.
    WriteString(HKEY_CLASSES_ROOT, "CLSID\\{A}", "Both", "user");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, "CLSID\\{A}", "Both"), "user");
    // The user's Both hides only Both; the default value still comes from the machine layer.
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, "CLSID\\{A}", ""), "machine");
    WriteString(HKEY_LOCAL_MACHINE, "Software\\Test", "Preview", "1");
    EXPECT_TRUE(std::filesystem::exists(tmp.file("config/machine.reg")));
    // Writing to HKEY_LOCAL_MACHINE creates the user-side config/machine.reg and leaves etc
    // untouched.
    EXPECT_FALSE(std::filesystem::exists(tmp.file("etc/machine.reg")));
    // The children of every layer, each once.
    WriteString(HKEY_CLASSES_ROOT, "CLSID\\{C}", "", "user");
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_READ, &k), ERROR_SUCCESS);
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[64];
        DWORD size = sizeof name;
        if (RegEnumKeyEx(k, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name);
    }
    RegCloseKey(k);
    // {A} exists in three layers, {B} in one and {C} in the user's, and each name appears once.
    EXPECT_EQ(names, (std::vector<std::string>{"{A}", "{B}", "{C}"}));
    // Deleting takes the user's key away; what the install ships stays.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(k, "{C}"), ERROR_SUCCESS);
    // {B} exists only in the shipped layer, so there is no user key to delete.
    EXPECT_EQ(RegDeleteKey(k, "{B}\\InprocServer32"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(k);
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, "CLSID\\{C}", ""), "<no key>");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, "CLSID\\{B}\\InprocServer32", ""), prefix + "/lib/libB.so");
    // Full rights are restored, so the temporary folder can be removed.
    std::filesystem::permissions(tmp.file("etc"), std::filesystem::perms::owner_all);
    std::filesystem::permissions(tmp.file("share/talkinghead/registry"), std::filesystem::perms::owner_all);
    // Clears the data root, so later tests use their own QV_REGISTRY_DIR again.
    platform::io::SetDataRoot({});
}

// Folders the registry makes follow the user's umask, so that others may read what an
// administrator registered for everyone.
TEST_F(Registry, FoldersFollowTheUmask) {
    // The folder a/b does not exist yet, so the write must create it.
    setenv("QV_REGISTRY_DIR", tmp.file("a/b").c_str(), 1);
    // Umask 022 turns 0777 folders into 0755 and 0666 files into 0644.
    mode_t old = ::umask(022);
    WriteString(HKEY_CURRENT_USER, "Software\\Test", "v", "1");
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(tmp.file("a/b").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    ASSERT_EQ(::stat(RegistryFile(HKEY_CURRENT_USER).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

}  // namespace
