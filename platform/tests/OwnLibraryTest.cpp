// Our own libraries loaded on first use: the table of the right build, and a clear error
// naming the library (never a crash) when it is missing, lacks its entry or comes from
// another build.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/io/OwnLibrary.h"

namespace {

struct Table {
    uint32_t size = sizeof(Table);
    int (*answer)() = nullptr;
};
struct LargerTable {  // what a later build's table might hold
    uint32_t size = sizeof(LargerTable);
    int (*answer)() = nullptr;
    int (*more)() = nullptr;
};

const char* const kModule = OWN_LIBRARY_TEST_MODULE;

template <class T>
platform::io::OwnLibraryTable<T> Load(const char* fileName, const char* entry, const char* buildPath) {
    return platform::io::LoadOwnLibraryTable<T>(fileName, entry, reinterpret_cast<const void*>(&Load<T>), buildPath,
                                                "test library", "the test library is not available");
}

}  // namespace

TEST(OwnLibrary, TheTableOfThisBuildIsUsed) {
    const auto loaded = Load<Table>("libQvOwnLibraryTest.so", "QvTestTable", kModule);
    ASSERT_NE(loaded.table, nullptr) << loaded.error;
    EXPECT_EQ(loaded.table->answer(), 42);
}

TEST(OwnLibrary, WithoutTheTableTheErrorNamesTheLibraryAndWhy) {
    const std::string module = kModule;
    const struct {
        const char* fileName;
        const char* entry;
        std::string buildPath;
        std::string error;
    } cases[] = {
        {"libQvNoSuchLibrary.so", "QvTestTable", "", "the test library is not available (libQvNoSuchLibrary.so not found)"},
        {"libQvNoSuchLibrary.so", "QvTestTable", module + ".missing",
         "the test library is not available (libQvNoSuchLibrary.so not found)"},
        {"libQvOwnLibraryTest.so", "QvNoSuchEntry", module,
         "the test library is not available ('" + module + "' has no QvNoSuchEntry)"},
    };
    for (const auto& c : cases) {
        const auto loaded = Load<Table>(c.fileName, c.entry, c.buildPath.c_str());
        EXPECT_EQ(loaded.table, nullptr) << c.fileName;
        EXPECT_EQ(loaded.error, c.error);
    }
    const auto other = Load<LargerTable>("libQvOwnLibraryTest.so", "QvTestTable", kModule);
    EXPECT_EQ(other.table, nullptr);
    EXPECT_EQ(other.error, "the test library is not available (a test library of another build)");
}
