/*
 * Removes every --data-root option before a "--" from argv, keeping the other arguments in order.
 * The folders are pointed at the last value given.
 */
#include "platform/io/DataRootOption.h"

#include <cstring>
#include <vector>

#include "platform/io/UserFolders.h"

namespace platform::io {

bool TakeDataRootOption(int& argc, char** argv, std::string* error) {
    static constexpr const char kOption[] = "--data-root";
    static constexpr size_t kLength = sizeof kOption - 1;
    std::vector<char*> kept;
    std::string root;
    bool given = false;
    for (int i = 0; i < argc; ++i) {
        const char* a = argv[i];
        // argv[0] is always kept. At "--", it and everything after it are kept unparsed.
        if (i == 0 || std::strcmp(a, "--") == 0) {
            if (i > 0) {
                for (; i < argc; ++i) kept.push_back(argv[i]);
                break;
            }
            kept.push_back(argv[i]);
            continue;
        }
        // The next-character check stops a name such as "--data-rootx" from matching, allowing
        // only the exact option or "=".
        if (std::strncmp(a, kOption, kLength) != 0 || (a[kLength] != 0 && a[kLength] != '=')) {
            kept.push_back(argv[i]);
            continue;
        }
        if (a[kLength] == '=') {
            root = a + kLength + 1;
        } else if (i + 1 < argc) {
            root = argv[++i];
        } else {
            root.clear();
        }
        // An empty value, or the option last with no value, fails before argv is changed.
        if (root.empty()) {
            if (error) *error = "--data-root needs a folder";
            return false;
        }
        given = true;
    }
    // Without the option, argv and argc stay exactly as given.
    if (!given) return true;
    for (size_t i = 0; i < kept.size(); ++i) argv[i] = kept[i];
    argc = int(kept.size());
    // kept never holds more than argc entries, so this terminator stays inside the original array.
    argv[argc] = nullptr;
    SetDataRoot(root);
    return true;
}

}  // namespace platform::io
