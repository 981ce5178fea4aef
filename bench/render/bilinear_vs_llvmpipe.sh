#!/usr/bin/env bash
# Bilinear fill rate of our rasteriser (BM_BilinearSpans) against Mesa's llvmpipe on one
# thread (BM_LlvmpipeBilinearFill), the same quad and texture, in one run:
#   bash bench/render/bilinear_vs_llvmpipe.sh
# Builds the release benchmarks into build/release first (BUILD=folder to use another build).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/build-folder.sh"
bench_build render_bench llvmpipe_fill_bench
runs=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
"$build/bench/render/render_bench" --benchmark_filter='BM_BilinearSpans/' "${runs[@]}" | grep -E 'median|Mpixel' | grep median
LP_NUM_THREADS=0 GALLIUM_DRIVER=llvmpipe EGL_PLATFORM=surfaceless \
  "$build/bench/render/llvmpipe_fill_bench" "${runs[@]}" | grep median
