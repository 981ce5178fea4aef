// Frame packing: the fields go least significant bit first into a stream of 144 bits;
// stream bit n is bit 15 - (n mod 16) of 16-bit word n / 16, and the nine words are
// stored least significant byte first.
#include <array>
#include <cstring>

#include "scriptfile/celp/Celp.h"
#include "scriptfile/celp/CelpConstants.h"

namespace {

struct FieldSlot {
    int index;  // int32 position inside CELPFRAME
    int width;
};

constexpr int kFieldCount = 29;

// Stream order: the ten pairs; per subframe delay, pitch gain, codeword, codebook gain;
// then the expansion, parity and sync bits.
constexpr std::array<FieldSlot, kFieldCount> MakeSlots() {
    std::array<FieldSlot, kFieldCount> s{};
    int n = 0;
    for (int i = 0; i < 10; ++i) s[n++] = {i, celp::kLspBits[i]};
    for (int sf = 0; sf < 4; ++sf) {
        s[n++] = {10 + sf, (sf % 2 == 0) ? 8 : 6};
        s[n++] = {14 + sf, 5};
        s[n++] = {18 + sf, 9};
        s[n++] = {22 + sf, 5};
    }
    s[n++] = {26, 1};
    s[n++] = {27, 4};
    s[n++] = {28, 1};
    return s;
}
constexpr auto kSlots = MakeSlots();

constexpr int TotalBits() {
    int t = 0;
    for (const auto& s : kSlots) t += s.width;
    return t;
}
static_assert(TotalBits() == 144);

// Byte holding stream bit n, and the bit inside it.
inline int ByteOf(int n) { return 2 * (n / 16) + ((n % 16) < 8 ? 1 : 0); }
inline int BitOf(int n) { return 7 - (n % 8); }

}  // namespace

int32_t CelpPack(const CELPFRAME* frame, void* bytes18) {
    if (!frame || !bytes18) return kCelpBadArgument;
    int32_t fields[kFieldCount];
    std::memcpy(fields, frame, sizeof fields);
    uint8_t out[kCelpFrameBytes] = {};
    int n = 0;
    for (const auto& slot : kSlots) {
        const uint32_t v = static_cast<uint32_t>(fields[slot.index]);
        for (int b = 0; b < slot.width; ++b, ++n)
            if ((v >> b) & 1u) out[ByteOf(n)] |= static_cast<uint8_t>(1u << BitOf(n));
    }
    std::memcpy(bytes18, out, sizeof out);
    return kCelpOk;
}

int32_t CelpUnpack(const void* bytes18, CELPFRAME* out) {
    if (!bytes18 || !out) return kCelpBadArgument;
    uint8_t in[kCelpFrameBytes];
    std::memcpy(in, bytes18, sizeof in);
    int32_t fields[kFieldCount] = {};
    int n = 0;
    for (const auto& slot : kSlots) {
        int32_t v = 0;
        for (int b = 0; b < slot.width; ++b, ++n)
            if ((in[ByteOf(n)] >> BitOf(n)) & 1u) v |= int32_t{1} << b;
        fields[slot.index] = v;
    }
    std::memcpy(out, fields, sizeof fields);
    return kCelpOk;
}
