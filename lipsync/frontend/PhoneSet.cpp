/*
 * Holds the phones with their prior, minimum frames, self-loop and exit values, and hands them out
 * through a cursor. First and Next both go through copyAt, which moves the cursor one past the
 * copied entry, or to one past the end so that AtEnd turns true. Records walks the list this way,
 * so it leaves the cursor past the end. LoadStandard appends the built-in table after any entries
 * already present.
 */
#include "lipsync/frontend/PhoneSet.h"

#include <cstring>

namespace lipsync {
namespace {
struct StandardPhone {
    const char* name;
    float prior;
    int32_t minFrames;
    float selfLoop;
    float exit;
};
// Per-phone constants in network output order; in each row selfLoop + exit is within 2e-6 of 1,
// and the priors sum to 1 within 1e-4.
constexpr StandardPhone kStandard[kStandardPhoneCount] = {
    {"sil", 0.116068f, 2, 0.851009f, 0.148991f}, {"aa", 0.025849f, 1, 0.868763f, 0.131237f},
    {"ae", 0.028615f, 2, 0.865933f, 0.134067f},  {"ah", 0.017697f, 1, 0.809590f, 0.190411f},
    {"ao", 0.021827f, 1, 0.874860f, 0.125140f},  {"aw", 0.011335f, 1, 0.903958f, 0.096042f},
    {"ax", 0.045215f, 1, 0.627289f, 0.372711f},  {"ay", 0.028825f, 3, 0.874552f, 0.125448f},
    {"b", 0.015381f, 1, 0.766781f, 0.233219f},   {"ch", 0.008457f, 1, 0.859521f, 0.140479f},
    {"d", 0.027261f, 1, 0.655947f, 0.344053f},   {"dh", 0.009052f, 1, 0.616007f, 0.383993f},
    {"eh", 0.026979f, 1, 0.819985f, 0.180015f},  {"er", 0.035530f, 1, 0.827900f, 0.172100f},
    {"ey", 0.027128f, 2, 0.858350f, 0.141650f},  {"f", 0.022436f, 1, 0.851058f, 0.148942f},
    {"g", 0.010043f, 1, 0.785087f, 0.214913f},   {"hh", 0.011005f, 1, 0.773836f, 0.226164f},
    {"ih", 0.028868f, 1, 0.781622f, 0.218378f},  {"iy", 0.042136f, 2, 0.804962f, 0.195038f},
    {"jh", 0.006138f, 1, 0.762152f, 0.237848f},  {"k", 0.041195f, 1, 0.839668f, 0.160332f},
    {"l", 0.034841f, 1, 0.774114f, 0.225886f},   {"m", 0.022533f, 1, 0.765892f, 0.234108f},
    {"n", 0.038694f, 1, 0.710771f, 0.289229f},   {"ng", 0.008233f, 1, 0.781628f, 0.218372f},
    {"ow", 0.019255f, 1, 0.873355f, 0.126645f},  {"oy", 0.005070f, 1, 0.908956f, 0.091044f},
    {"p", 0.027922f, 1, 0.845088f, 0.154912f},   {"r", 0.024841f, 1, 0.720602f, 0.279398f},
    {"s", 0.064473f, 1, 0.859231f, 0.140769f},   {"sh", 0.015336f, 3, 0.827739f, 0.172261f},
    {"t", 0.041914f, 1, 0.799283f, 0.200717f},   {"th", 0.006709f, 1, 0.836084f, 0.163916f},
    {"uh", 0.003453f, 1, 0.782184f, 0.217816f},  {"uw", 0.017276f, 1, 0.834836f, 0.165164f},
    {"v", 0.011549f, 1, 0.744352f, 0.255648f},   {"w", 0.014001f, 1, 0.765518f, 0.234482f},
    {"y", 0.006053f, 1, 0.761004f, 0.238996f},   {"z", 0.029640f, 1, 0.816000f, 0.184001f},
    {"zh", 0.001166f, 1, 0.820225f, 0.179775f},
};
}  // namespace

void TPhoneSet::Append(const char* name, float prior, int32_t minFrames, float selfLoop, float exit) {
    // A null name is stored as the empty string; a duplicate name is appended as a separate entry,
    // not merged.
    entries_.push_back({name ? name : "", prior, minFrames, selfLoop, exit});
}

bool TPhoneSet::copyAt(size_t index, std::string& name, float& prior, int32_t& minFrames, float& selfLoop,
                       float& exit) {
    if (index >= entries_.size()) {
        // Setting size + 1 rather than size keeps AtEnd false after the last entry is copied, so
        // it turns true only after a failed read; on an empty list First also sets it to 1.
        cursor_ = entries_.size() + 1;
        return false;
    }
    const Entry& e = entries_[index];
    name = e.name;
    prior = e.prior;
    minFrames = e.minFrames;
    selfLoop = e.selfLoop;
    exit = e.exit;
    cursor_ = index + 1;
    return true;
}

bool TPhoneSet::First(std::string& name, float& prior, int32_t& minFrames, float& selfLoop, float& exit) {
    return copyAt(0, name, prior, minFrames, selfLoop, exit);
}

bool TPhoneSet::Next(std::string& name, float& prior, int32_t& minFrames, float& selfLoop, float& exit) {
    // Calling Next again past the end keeps returning false, since the cursor stays beyond the
    // list.
    return copyAt(cursor_, name, prior, minFrames, selfLoop, exit);
}

void TPhoneSet::LoadStandard() {
    for (const StandardPhone& p : kStandard) Append(p.name, p.prior, p.minFrames, p.selfLoop, p.exit);
}

std::vector<PhoneRecord> TPhoneSet::Records() {
    std::vector<PhoneRecord> records;
    std::string name;
    PhoneRecord r;
    for (bool ok = First(name, r.prior, r.minFrames, r.selfLoop, r.exit); ok;
         ok = Next(name, r.prior, r.minFrames, r.selfLoop, r.exit)) {
        // r is reused for every entry, so the old name is cleared first; strncpy then keeps at
        // most 15 characters, and the final byte stays 0.
        std::memset(r.name, 0, sizeof r.name);
        std::strncpy(r.name, name.c_str(), sizeof r.name - 1);
        records.push_back(r);
    }
    return records;
}

}  // namespace lipsync
