#!/bin/sh
# The launcher needs nothing but the C and C++ runtime and libX11 (with what libX11 itself
# loads); the sanitizer runtimes are allowed in sanitized builds.
# usage: check-ldd.sh PROGRAM
program=$1
libs=$(ldd "$program") || { echo "check-ldd: ldd $program failed" >&2; exit 2; }
bad=$(echo "$libs" | awk '{print $1}' | grep -v -E '^(linux-vdso\.so|/lib64/ld-linux|libc\.so|libm\.so|libgcc_s\.so|libstdc\+\+\.so|libX11\.so|libxcb\.so|libXau\.so|libXdmcp\.so|libbsd\.so|libmd\.so|libasan\.so|libubsan\.so|libdl\.so|libpthread\.so|librt\.so)')
if [ -n "$bad" ]; then
    echo "check-ldd: $program needs $bad" | tr '\n' ' ' >&2
    echo >&2
    exit 1
fi
exit 0
