#!/bin/sh
# Dependencies point down: no library, test or fuzz target outside tools/ and bench/ includes
# a header of tools/. Prints each offending line; exit 1 when there is one.
# usage: check-layers.sh SOURCE_DIR
root=${1:-.}
cd "$root" || { echo "check-layers: cannot enter $root" >&2; exit 2; }
found=$(grep -rn --include='*.h' --include='*.cpp' --include='*.c' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"tools/' \
    --exclude-dir=tools --exclude-dir=bench --exclude-dir=build --exclude-dir=.git . )
if [ -n "$found" ]; then
    echo "$found" | sed 's/^/check-layers: includes from tools\/: /' >&2
    exit 1
fi
exit 0
