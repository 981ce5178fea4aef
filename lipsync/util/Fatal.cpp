/*
 * Fatal error reporting for the utility layer. A message is formatted into a bounded buffer, sent
 * to the diagnostics sink and to stderr, and then thrown as TError with code 1, so callers unwind
 * instead of continuing. SfatalSys captures errno before any printing and appends its system text.
 */
#include "lipsync/util/Fatal.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "lipsync/util/TError.h"
#include "platform/diag/Diagnostics.h"

namespace lipsync {
namespace {
constexpr size_t kMessageBuffer = 1024;

std::string format(const char* fmt, va_list ap) {
    char buf[kMessageBuffer];
    // vsnprintf returns the full length even when it truncates, so the length is capped at the
    // buffer's 1023 characters. A formatting error gives an empty message.
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    if (n < 0) return {};
    return std::string(buf, std::min(static_cast<size_t>(n), sizeof buf - 1));
}
}  // namespace

void Sfatal(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string message = format(fmt, ap);
    va_end(ap);
    platform::diag::Print(message);
    // format consumed the va_list, so it is restarted before the arguments are printed a second
    // time.
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    throw TError(message, 1);
}

void SfatalSys(const char* fmt, ...) {
    // errno is saved first because the printing calls that follow may change it.
    const int saved = errno;
    const char* systemText = std::strerror(saved);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    va_start(ap, fmt);
    std::string message = format(fmt, ap);
    va_end(ap);
    platform::diag::Print(message);
    std::fprintf(stderr, ": %s\n", systemText);
    message += ": ";
    message += systemText;
    // The message with the system text added is cut to the same 1023-character bound.
    if (message.size() > kMessageBuffer - 1) message.resize(kMessageBuffer - 1);
    throw TError(message, 1);
}

}  // namespace lipsync
