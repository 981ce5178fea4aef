// Makes a package for timing the launcher: `payload` as a one-file cabinet and `program`
// as the launch program, in front of them `seed`; the payload's cabinet alone goes to
// `cabinet` for other extractors.
//   package-maker <seed> <program> <payload> <package> <cabinet>
#include "exportcontrol/package/PackageMethods.h"
#include "exportcontrol/package/PackageWriter.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: package-maker <seed> <program> <payload> <package> <cabinet>\n");
        return 2;
    }
    const std::string seed = argv[1], program = argv[2], payload = argv[3], package = argv[4];
    const std::string body = package + ".body", folder = package.substr(0, package.find_last_of('/') + 1) + ".";
    exportcontrol::CPackageWriter writer;
    const std::string name = program.substr(program.find_last_of('/') + 1);
    if (!writer.Open(body, folder) || !writer.AddCabinetEntry(program) || !writer.AddCabinetEntry(payload) ||
        !writer.SetLaunchName(name) || !writer.AttachToSeed(package, seed, true)) {
        std::fprintf(stderr, "package-maker: %s: %s\n", package.c_str(), writer.error().c_str());
        return 1;
    }
    writer.Close();
    std::string error;
    if (!exportcontrol::PackCAB(payload, payload.substr(payload.find_last_of('/') + 1), argv[5], &error)) {
        std::fprintf(stderr, "package-maker: %s: %s\n", argv[5], error.c_str());
        return 1;
    }
    return 0;
}
