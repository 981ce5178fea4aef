#include "lipsync/targets/SpeechTargetParams.h"

#include "lipsync/ErrorType.h"

namespace lipsync {
namespace {
// Built-in coarticulation factors by phoneme id.
constexpr double kBuiltinCoarticulation[kPhonemeCount] = {
    0.3,  0.3,  0.3,  0.3,  0.3,  0.3,  0.3,  0.3,  0.3,  0.3,   // iy ih eh ey ae aa aw ay ah ao
    0.4,  0.4,  0.4,  0.4,                                       // oy ow uh uw
    0.25, 0.2,                                                   // er ax
    0.55, 0.25, 0.35, 0.25,                                      // s sh z zh
    0.06, 0.06, 0.06, 0.06,                                      // f th v dh
    0.0,  0.55, 0.55,                                            // m n ng
    0.65, 0.45,                                                  // l r
    0.2,  0.2,  0.2,                                             // w y hh
    0.0,  0.55, 0.25, 0.9,  0.0,  0.55, 0.9,  0.25,              // b d jh g p t k ch
    0.9,  0.9,  0.55,                                            // sil ShortSil Flap
};
}  // namespace

SpeechTargetParams SpeechTargetParams::Builtin() {
    SpeechTargetParams p;
    p.SetMergeHh(1);
    p.SetFlapDT(1);
    p.SetShortSilence(1);
    p.SetMinKeyGapMs(16);
    p.SetShortSilenceMs(1000);
    p.SetOnsetLeadMs(300);
    p.SetAltOnsetLeadMs(80);
    p.SetLowerMinMs(0);
    p.SetLowerMaxMs(20);
    p.SetUpperMinMs(20);
    p.SetUpperMaxMs(162);
    p.SetRampExponent(1.3);
    for (int32_t id = 0; id < kPhonemeCount; ++id) p.SetCoarticulation(id, kBuiltinCoarticulation[id]);
    return p;
}

int32_t SpeechTargetParams::SetCoarticulation(int32_t id, double factor) {
    if (id < 0 || id >= kPhonemeCount) return eetRangeFailure;
    if (!(factor >= 0.0 && factor <= 1.0)) return eetArgumentFailure;
    coarticulation_[static_cast<size_t>(id)] = factor;
    return eetSuccess;
}

double SpeechTargetParams::GetCoarticulation(int32_t id) const {
    if (id < 0 || id >= kPhonemeCount) throw eetRangeFailure;
    return coarticulation_[static_cast<size_t>(id)];
}

SpeechTargetParamsRegistry::SpeechTargetParamsRegistry() {
    sets_.push_back({SpeechTargetParams::Builtin(), 0});
    SelectDefault();
}

int32_t SpeechTargetParamsRegistry::SelectDefault() {
    for (const Entry& e : sets_)
        if (e.id == 0) {
            current_ = e.params;
            currentId_ = 0;
            return 0;
        }
    return 1;
}

}  // namespace lipsync
