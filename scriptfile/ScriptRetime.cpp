/*
 * Works on a copy of the times as unsigned 32-bit values and writes them back into the keys once.
 * The vector may then grow by one key, so pointers into it do not outlive the call.
 */
#include "scriptfile/ScriptRetime.h"

#include <algorithm>

namespace scriptfile {

void RetimeKeys(std::vector<TPSKEY>& keys, uint64_t L) {
    const size_t K = keys.size();
    if (K == 0) return;
    std::vector<uint32_t> t(K);
    for (size_t i = 0; i < K; ++i) t[i] = static_cast<uint32_t>(keys[i].time);

    // The outlier pass runs only when the last key lies past the voice end L.
    if (t[K - 1] > L) {
        // Outlier pass. Gaps of keys before i use the corrected times, the others the
        // times as read; key 0's gap is its own time.
        std::vector<uint32_t> c(K);
        uint32_t D = 0;
        for (size_t i = 0; i < K; ++i) {
            const uint32_t g = i == 0 ? t[0] : t[i] - t[i - 1];
            uint64_t sum = 0;
            for (int off : {-3, -2, -1, 1, 2, 3}) {
                const int64_t k = static_cast<int64_t>(K);
                // Neighbours wrap around the ends. With K = 10 and i = 0, offset -3 gives j = 7.
                // With fewer than four keys some offsets land on the same key or on i itself.
                const size_t j = static_cast<size_t>(((static_cast<int64_t>(i) + off) % k + k) % k);
                uint32_t gj;
                if (j == 0) gj = t[0];
                else if (j < i) gj = c[j] - c[j - 1];
                else gj = t[j] - t[j - 1];
                sum += gj;
            }
            const uint64_t m = sum / 6;
            // D collects every closed gap. If the neighbours' mean is 100 and g is 600, then 600 >
            // 500, so D grows by 500 and this key and all later ones move 500 ms earlier.
            if (g > 5 * m) D += static_cast<uint32_t>(g - m);
            c[i] = t[i] - D;
        }
        t = c;
    }

    const uint64_t last = t[K - 1];
    // With last = 8000 and L = 10000 the target is 9000. With last = 12000 it is L itself.
    const uint64_t target = last >= L ? L : (last + L) / 2;
    // Skipped when the last time is zero, which would divide by zero.
    if (last != 0) {
        for (auto& v : t) {
            // The 128-bit product keeps v * target from overflowing. For example, 4000 * 9000 /
            // 8000 gives 4500.
            const unsigned __int128 scaled = static_cast<unsigned __int128>(v) * target / last;
            v = static_cast<uint32_t>(std::min<unsigned __int128>(scaled, UINT32_MAX));
        }
    }
    for (size_t i = 0; i < K; ++i) keys[i].time = static_cast<int32_t>(t[i]);

    // This happens only when the keys ended early and were scaled to the halfway target. The
    // appended copy keeps the last key's pose up to L, clamped to the 32-bit range.
    if (t[K - 1] < L) {
        TPSKEY copy = keys[K - 1];
        copy.time = static_cast<int32_t>(static_cast<uint32_t>(std::min<uint64_t>(L, UINT32_MAX)));
        keys.push_back(copy);
    }
}

}  // namespace scriptfile
