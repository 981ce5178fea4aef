/*
 * Prints renderer diagnostics through the platform sink. The message is formatted into a fixed
 * 256-byte buffer, and if formatting fails the text is left empty; the prefix and a line feed are
 * added around it.
 */
#include "render/RKDebug.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/diag/Diagnostics.h"

void rkDebugPrint(const char* format, ...) {
    char text[256];
    va_list ap;
    va_start(ap, format);
    // vsnprintf always terminates the text inside the buffer, so a long message is cut rather than
    // overrunning it. A negative result means a formatting error, which the next line turns into
    // an empty text.
    int n = std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    if (n < 0) text[0] = '\0';
    platform::diag::Print("RK:");
    platform::diag::Print(text);
    platform::diag::Print("\n");
}
