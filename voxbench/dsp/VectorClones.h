#pragma once

// Marks a hot loop's function to be compiled twice, for AVX2 and for the baseline, the
// processor choosing at load time; elsewhere than on x86-64 (or without ifunc support) one
// baseline copy.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__ELF__)
#define VOXDSP_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VOXDSP_VECTOR_CLONES
#endif
