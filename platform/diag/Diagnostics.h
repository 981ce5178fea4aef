#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform::diag {

// Where diagnostic texts go (what the programs once sent to the debugger). The default
// comes from the environment variable QV_DIAG: "stderr" prints, anything else is silent.
enum class Mode { Silent, Stderr };
void SetMode(Mode mode);
Mode GetMode();

// Sends one text as it stands (callers include their own line ends).
void Print(std::string_view text);
// printf-style convenience.
void Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Collects every text printed while it lives (tests check exact messages).
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    std::vector<std::string> texts() const;
    std::string joined() const;
    void clear();
};

}  // namespace platform::diag
