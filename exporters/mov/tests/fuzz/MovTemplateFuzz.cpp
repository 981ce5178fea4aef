// The settings-template reader on arbitrary bytes: a template or a reason, never a crash;
// a template it reads formats back to bytes that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "exporters/mov/qvqtutil/MovTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    auto t = ParseMovTemplate({data, size}, &why);
    if (!t) {
        if (why.empty()) std::abort();
        return 0;
    }
    const std::string text = FormatMovTemplate(*t);
    auto again = ParseMovTemplate({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    if (!again || again->videoQuality != t->videoQuality || again->keyFrameEvery != t->keyFrameEvery ||
        again->videoBitRate != t->videoBitRate || again->audioBitRate != t->audioBitRate)
        std::abort();
    return 0;
}
