// cabinet-write SOURCE CABINET: one PackCAB (the source under its own name), for timing the
// cabinet writer against gcab.
#include <cstdio>
#include <string>

#include "exportcontrol/package/PackageMethods.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: cabinet-write <source> <cabinet>\n");
        return 2;
    }
    const std::string source = argv[1];
    std::string error;
    if (!exportcontrol::PackCAB(source, source.substr(source.find_last_of('/') + 1), argv[2], &error)) {
        std::fprintf(stderr, "cabinet-write: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    return 0;
}
