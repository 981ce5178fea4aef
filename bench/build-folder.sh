# Sourced by the bench scripts: the release build they time. `build` is the folder the caller
# gives in BUILD (build/release by default); `bench_build TARGET...` configures it for
# benchmarks where it has not been (a Release build with -DQV_BENCH=ON; a folder configured
# before keeps its other settings) and builds the targets there.
build=${BUILD:-"$root/build/release"}
bench_build() {
  if [ -f "$build/CMakeCache.txt" ]; then
    grep -q '^QV_BENCH:BOOL=ON' "$build/CMakeCache.txt" || cmake -S "$root" -B "$build" -DQV_BENCH=ON >/dev/null
    grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" ||
      echo "note: $build is not a Release build; its timings are not the release's" >&2
  else
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BENCH=ON >/dev/null
  fi
  cmake --build "$build" -j3 --target "$@" >/dev/null
}
