/*
 * Routes diagnostic text to stderr or nowhere and, while any Capture lives, keeps a copy of each
 * text. All state sits in one State built on first use, whose mutex guards the mode, the capture
 * count and the captured texts. Captures nest through the count: only the first one clears old
 * texts, and texts stay until the next first Capture or clear().
 */
#include "platform/diag/Diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform::diag {
namespace {
struct State {
    std::mutex mutex;
    Mode mode;
    int captures = 0;
    std::vector<std::string> captured;
    State() {
        const char* env = std::getenv("QV_DIAG");
        mode = env && std::strcmp(env, "stderr") == 0 ? Mode::Stderr : Mode::Silent;
    }
};
State& state() {
    static State s;
    return s;
}
}  // namespace

void SetMode(Mode mode) {
    std::lock_guard lock(state().mutex);
    state().mode = mode;
}

Mode GetMode() {
    std::lock_guard lock(state().mutex);
    return state().mode;
}

void Print(std::string_view text) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.captures > 0) s.captured.emplace_back(text);
    if (s.mode == Mode::Stderr) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
}

void Printf(const char* format, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (n < 0) return;
    // The result fits the 1024-byte buffer only below 1024, since n excludes the terminator; a
    // 1500-character result makes a second pass into a 1501-byte string whose final terminator
    // pop_back drops.
    if (static_cast<size_t>(n) < sizeof buf) {
        Print(std::string_view(buf, static_cast<size_t>(n)));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    // The first vsnprintf consumed ap, so it is started again.
    va_start(ap, format);
    std::vsnprintf(big.data(), big.size(), format, ap);
    va_end(ap);
    big.pop_back();
    Print(big);
}

Capture::Capture() {
    std::lock_guard lock(state().mutex);
    if (state().captures++ == 0) state().captured.clear();
}
Capture::~Capture() {
    std::lock_guard lock(state().mutex);
    --state().captures;
}
std::vector<std::string> Capture::texts() const {
    std::lock_guard lock(state().mutex);
    return state().captured;
}
std::string Capture::joined() const {
    std::string all;
    for (auto& t : texts()) all += t;
    return all;
}
void Capture::clear() {
    std::lock_guard lock(state().mutex);
    state().captured.clear();
}

}  // namespace platform::diag
