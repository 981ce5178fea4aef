#pragma once

namespace lipsync {

// The fatal-error report of the utility layer. The formatted message (cut to 1023
// characters) goes to the diagnostics sink and to stderr and is thrown as TError with
// code 1. SfatalSys adds ": " and the text of the current errno.
[[noreturn]] void Sfatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void SfatalSys(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace lipsync
