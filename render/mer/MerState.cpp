/*
 * Sets up and edits the rasteriser state block: merInit resets it, loads the default state words
 * and builds 16 screen-door patterns, and the setters then describe the colour buffer, depth
 * buffer, current texture and single state words. Each setter checks its input and either ignores
 * input it refuses or, for the texture, leaves texturing off. All stipple patterns live in one
 * vector of stippleCount × 32 row words; merSetStipple resizes it whenever the count changes,
 * merBuildStipples fills it from pattern densities, and merRelease frees it.
 */
#include "render/mer/MerState.h"

#include <cstring>

namespace {
// Smallest n with 2^n >= v, so for power-of-two sides it is the exact exponent: Log2(64) = 6;
// values of 1 and below give 0.
int Log2(int v) {
    int n = 0;
    while ((1 << n) < v) ++n;
    return n;
}
// Zero and negative values fail; 64 & 63 = 0 passes, while 48 & 47 = 32 fails.
bool PowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
}  // namespace

void merInit(MerState& s) {
    s = MerState{};
    // One value per MerWord index, in enum order: LEQUAL depth function, Gouraud shading, nearest
    // filters, replace texturing, no culling, solid fill, blend ONE/ZERO, alpha function ALWAYS,
    // depth and colour writes on (words 19 and 20), and wrap addressing on U and V.
    static constexpr int32_t kDefaults[MER_WORD_COUNT] = {
        0, 0, MER_CMP_LEQUAL, MER_GOURAUD, 0, MER_FILTER_NEAREST, MER_FILTER_NEAREST, MER_TEX_REPLACE, 0,
        MER_CULL_NONE, MER_FILL_SOLID, 0, 0, MER_BLEND_ONE, MER_BLEND_ZERO, 0, 0, MER_CMP_ALWAYS, 0, 1, 1,
        MER_ADDRESS_WRAP, MER_ADDRESS_WRAP, 0, 0};
    std::memcpy(s.words, kDefaults, sizeof kDefaults);
    // With 16 patterns, the pattern 12 that the triangle code uses exists right after init.
    merBuildStipples(s, 16);
}

void merRelease(MerState& s) {
    s.stipples.clear();
    // clear alone keeps the capacity; shrink_to_fit asks for the memory back.
    s.stipples.shrink_to_fit();
    // Keeps the count in step with the empty vector, so any later merSetStipple with n > 0
    // reallocates.
    s.stippleCount = 0;
}

void merSetColorBuffer(MerState& s, uint32_t* pixels, int width, int height, int format) {
    s.color = pixels;
    s.width = width;
    s.height = height;
    s.format = format;
    // ARGB32 takes 4 bytes and BGR24 takes 3; every other format is treated as 2 bytes.
    s.bytesPerPixel = format == MER_FORMAT_ARGB32 ? 4 : format == MER_FORMAT_BGR24 ? 3 : 2;
    s.bitsPerPixel = s.bytesPerPixel * 8;
    s.pitch = width * s.bytesPerPixel;
    s.clipLeft = 0;
    s.clipTop = 0;
    s.clipRight = width;
    s.clipBottom = height;
}

void merSetDepthBuffer(MerState& s, uint32_t* pixels, int width, int height, int bytesPerPixel) {
    // Any other depth size leaves the previous depth buffer in place.
    if (bytesPerPixel != 4) return;
    s.depth = pixels;
    s.depthWidth = width;
    s.depthHeight = height;
    s.depthPitch = width * 4;
}

void merSetState(MerState& s, int word, int32_t value) {
    if (word < 0 || word >= MER_WORD_COUNT) return;
    s.words[word] = value;
}

void merSetTexture(MerState& s, const uint8_t* pixels, int width, int height, int format) {
    // Cleared first, so every refused input leaves texturing off rather than keeping the previous
    // texture.
    s.texels = nullptr;
    if (!pixels || !PowerOfTwo(width) || !PowerOfTwo(height)) return;
    if (format != MER_FORMAT_ARGB32 && format != MER_FORMAT_BGR24) return;
    s.texFormat = format;
    s.texBytes = format == MER_FORMAT_ARGB32 ? 4 : 3;
    s.texWidth = width;
    s.texHeight = height;
    s.texPitch = width * s.texBytes;
    s.texLog2Width = Log2(width);
    s.texLog2Height = Log2(height);
    s.texels = pixels;
}

void merBuildStipples(MerState& s, int n) {
    // A zero or negative count empties the pattern store.
    if (n <= 0) {
        merSetStipple(s, 0, -1, nullptr);
        return;
    }
    // Sizes and zero-fills the store once, before any pattern is written.
    merSetStipple(s, n, -1, nullptr);
    for (int k = n - 1; k >= 0; --k) {
        // Density of pattern k in percent: with n = 16, k = 15 gives 100 and k = 0 gives 0. k runs
        // downward, so index n-1-k goes from the fullest pattern (0) to the emptiest (n-1); a
        // single pattern is full.
        const float f = n > 1 ? float(k * 100) / float(n - 1) : 100.0f;
        uint32_t rows[32];
        for (int i = 0; i < 32; ++i) {
            // The starting offset differs for each of 8 rows and then repeats, so set bits do not
            // line up in columns.
            const int phase = ((i % 8) * int(f) * 3) % 100;
            float acc = float(phase) + f;
            uint32_t word = 0;
            for (int bit = 31; bit >= 0; --bit) {
                // Error diffusion along the row: each column adds f and sets a bit whenever the
                // sum reaches 100, so about f% of the 32 bits are set; f = 100 sets all of them
                // and f = 0 sets none.
                if (acc >= 100.0f) {
                    word |= uint32_t(1) << bit;
                    acc -= 100.0f;
                }
                acc += f;
            }
            rows[i] = word;
        }
        merSetStipple(s, n, n - 1 - k, rows);
    }
}

void merSetStipple(MerState& s, int n, int index, const uint32_t* rows) {
    if (n < 0) n = 0;
    // A change of count discards every stored pattern, because assign zero-fills the whole store.
    if (n != s.stippleCount) {
        s.stipples.assign(size_t(n) * 32, 0);
        s.stippleCount = n;
    }
    // With null rows or an index outside 0..count-1 the call only resizes; merBuildStipples passes
    // index -1 for exactly that.
    if (rows && index >= 0 && index < s.stippleCount)
        std::memcpy(s.stipples.data() + size_t(index) * 32, rows, 32 * sizeof(uint32_t));
}
