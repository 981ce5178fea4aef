// tpstool-speak [--model M.tjm] IN.tps OUT.tps: what "tpstool speak" runs. The render kernel
// and the speech engine are linked here only, so tpstool's other commands start without them.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/io/DataRootOption.h"
#include "tools/tpstool/TextCommands.h"

int main(int argc, char** argv) {
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "tpstool: %s\n", e.c_str()), 2;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string model;
    if (args.size() == 4 && args[0] == "--model") {
        model = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tpstool-speak [--model M.tjm] IN.tps OUT.tps\n");
        return 2;
    }
    return tpstool::SpeakTextScript(args[0], model, args[1]);
}
