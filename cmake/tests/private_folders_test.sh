#!/bin/sh
# Every test of a CTest run finds a home, XDG folders, registry and temporary folder of the
# run's own under the build tree (cmake/TestEnvironment.cmake.in), made and private.
# usage: private_folders_test.sh BUILD_DIR
runs="$1/test-env/"
failed=0
for name in HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_RUNTIME_DIR TMPDIR TEST_TMPDIR QV_REGISTRY_DIR; do
    value=$(printenv "$name")
    case "$value" in
        "$runs"?*) ;;
        *) echo "private-folders: $name is '$value', not a folder of this run under $runs" >&2; failed=1; continue ;;
    esac
    if [ ! -d "$value" ]; then
        echo "private-folders: $name folder '$value' does not exist" >&2
        failed=1
    fi
done
for check in HOME:700 XDG_RUNTIME_DIR:700 TMPDIR:711; do
    name=${check%:*} want=${check#*:}
    mode=$(stat -c %a "$(printenv "$name")" 2>/dev/null)
    [ "$mode" = "$want" ] || { echo "private-folders: $name has mode '$mode', not $want" >&2; failed=1; }
done
exit $failed
