// A library of our own for the loading test: one table with one function.
#include <cstdint>

namespace {

struct Table {
    uint32_t size = sizeof(Table);
    int (*answer)() = nullptr;
};

const Table kTable{sizeof(Table), [] { return 42; }};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* QvTestTable() { return &kTable; }
