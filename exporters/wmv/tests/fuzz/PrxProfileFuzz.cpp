// The ".prx" profile reader on arbitrary bytes: a profile or a reason, never a crash; a
// profile it reads formats back to bytes that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "exporters/wmv/encoder/WmvProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    auto p = ParsePrx({data, size}, &why);
    if (!p) {
        if (why.empty()) std::abort();
        return 0;
    }
    const std::string text = FormatPrx(*p);
    auto again = ParsePrx({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    if (!again || again->name != p->name || again->videoBitRate != p->videoBitRate ||
        again->audioBitRate != p->audioBitRate || again->frameRate != p->frameRate)
        std::abort();
    return 0;
}
