#!/usr/bin/env bash
# Bilinear fill rate of our rasteriser (BM_BilinearSpans) against Mesa's llvmpipe on one
# thread (BM_LlvmpipeBilinearFill), the same quad and texture, in one run:
#   bash bench/render/bilinear_vs_llvmpipe.sh
# Builds the release benchmarks into build/bench first.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=ON >/dev/null
cmake --build "$build" -j4 --target render_bench llvmpipe_fill_bench >/dev/null
runs=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
"$build/bench/render/render_bench" --benchmark_filter='BM_BilinearSpans/' "${runs[@]}" | grep -E 'median|Mpixel' | grep median
LP_NUM_THREADS=0 GALLIUM_DRIVER=llvmpipe EGL_PLATFORM=surfaceless \
  "$build/bench/render/llvmpipe_fill_bench" "${runs[@]}" | grep median
