// Feeds arbitrary text to the resource bundle reader and looks at everything it kept.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/res/ResourceBundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::res;
    auto b = ResourceBundle::FromText(std::string_view(reinterpret_cast<const char*>(data), size));
    size_t total = 0;
    for (uint32_t id : {0u, 1u, 2u, 100u, 65535u}) {
        if (auto* s = b.String(id)) total += s->size();
        if (auto* d = b.Dialog(id)) total += d->controls.size() + d->caption.size();
        if (auto* m = b.Menu(id)) total += m->size();
        if (auto* a = b.Accelerators(id)) total += a->size();
        total += LookUpString(&b, b, id, StringFallback::EmptyOrStar).size();
    }
    if (total > size * 4 + 64) __builtin_trap();  // nothing grows beyond its input
    return 0;
}
