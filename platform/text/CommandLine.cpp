/*
 * Splits a command line in a single pass using two flags. One records whether an argument has been
 * started and the other whether a quoted part is open. Backslash runs are measured whole before
 * deciding what they produce.
 */
#include "platform/text/CommandLine.h"

namespace platform::text {

std::vector<std::string> SplitWindowsArguments(const std::string& line) {
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false, quoted = false;
    for (size_t i = 0; i < line.size();) {
        const char c = line[i];
        // Checking inArgument lets a bare pair of quotes produce an empty argument, while runs of
        // blanks produce nothing.
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inArgument) args.push_back(current);
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        // Set before any quote is handled, so that `""` alone still yields an empty argument.
        inArgument = true;
        if (c == '\\') {
            size_t n = 0;
            while (i < line.size() && line[i] == '\\') ++n, ++i;
            if (i < line.size() && line[i] == '"') {
                current.append(n / 2, '\\');
                if (n % 2) {
                    current += '"';
                    ++i;
                }
            } else {
                current.append(n, '\\');
            }
            continue;
        }
        if (c == '"') {
            // Only inside a quoted part does a doubled quote give a literal quote. Outside one,
            // the two quotes open and close again.
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                current += '"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    if (inArgument) args.push_back(current);
    return args;
}

}  // namespace platform::text
