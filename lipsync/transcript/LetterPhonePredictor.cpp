#include "lipsync/transcript/LetterPhonePredictor.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "lipsync/transcript/LetterPhone.h"
#include "lipsync/transcript/ScrambledFile.h"
#include "lipsync/util/Dictionary.h"
#include "lipsync/util/Fatal.h"
#include "lipsync/util/SFile.h"
#include "lipsync/util/Strings.h"

namespace lipsync {
namespace {

// The fields of a line (runs of characters other than space, tab and line feed).
void splitFields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && SisSeparator(line[i])) ++i;
        size_t begin = i;
        while (i < line.size() && !SisSeparator(line[i])) ++i;
        if (i > begin) fields.push_back(line.substr(begin, i - begin));
    }
}

int32_t indexIn(const std::vector<std::string>& sorted, std::string_view item) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), item, [](const std::string& a, std::string_view b) { return a < b; });
    return it != sorted.end() && *it == item ? static_cast<int32_t>(it - sorted.begin()) : -1;
}

struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
};

// Gives names ids in order of appearance.
struct Numbering {
    std::unordered_map<std::string, int32_t, ViewHash, std::equal_to<>> ids;
    std::vector<std::string> names;
    int32_t operator()(std::string_view name) {
        auto it = ids.find(name);
        if (it != ids.end()) return it->second;
        const int32_t id = static_cast<int32_t>(names.size());
        ids.emplace(std::string(name), id);
        names.emplace_back(name);
        return id;
    }
    // Sorts the names into byte order and answers the old-to-new id map.
    std::vector<int32_t> Sort() {
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int32_t> map(names.size());
        for (size_t i = 0; i < names.size(); ++i) map[i] = indexIn(sorted, names[i]);
        names = std::move(sorted);
        ids.clear();
        return map;
    }
};

// Orders `order` stably by `key(o)` (values 0 .. range - 1) with one counting pass;
// `spare` is scratch of the same size.
template <class Key>
void countingSort(std::vector<uint32_t>& order, std::vector<uint32_t>& spare, Key key, uint32_t range) {
    std::vector<uint32_t> start(static_cast<size_t>(range) + 1, 0);
    for (uint32_t o : order) ++start[key(o) + 1];
    for (size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
    for (uint32_t o : order) spare[start[key(o)]++] = o;
    order.swap(spare);
}

// The most frequent of the counted phone strings, or minus the last (highest) of the tied
// ones; `touched` lists the counted ones, whose counts are cleared again.
int32_t decide(std::vector<int32_t>& counts, std::vector<int32_t>& touched) {
    std::sort(touched.begin(), touched.end());
    int32_t best = 0, firstBest = 0, lastBest = 0, ties = 0;
    for (int32_t g : touched) {
        const int32_t c = counts[static_cast<size_t>(g)];
        if (c > best) {
            best = c;
            firstBest = lastBest = g;
            ties = 1;
        } else if (c == best) {
            lastBest = g;
            ++ties;
        }
        counts[static_cast<size_t>(g)] = 0;
    }
    touched.clear();
    return ties == 1 ? firstBest : -lastBest;
}

void count_(std::vector<int32_t>& counts, std::vector<int32_t>& touched, int32_t g) {
    if (counts[static_cast<size_t>(g)]++ == 0) touched.push_back(g);
}

}  // namespace

LetterPhonePredictor::LetterPhonePredictor(const std::string& dictionary) {
    if (dictionary.empty()) Sfatal("Must specify -dct\n");
    std::unique_ptr<SFile> in = Sfopen(dictionary, "rb");
    std::optional<std::string> line = ReadScrambledLine(*in);
    if (!line) Sfatal("file empty: %s\n", dictionary.c_str());
    if (SisComment(line->c_str())) {
        line = ReadScrambledEntryLine(*in);
        if (!line) Sfatal("EOF while reading comments in: %s\n", dictionary.c_str());
    }
    Numbering letters, phones;
    std::vector<int32_t> wordPhones;  // per letter string, parallel to letters_
    std::vector<std::string_view> fields;
    std::string group;
    wordStart_.push_back(0);
    for (; line; line = ReadScrambledLine(*in)) {
        splitFields(*line, fields);
        if (fields.empty()) continue;
        const std::string word = SdctWord(fields[0]).word;
        size_t strings = 0;
        for (size_t i = 0; i < word.size(); ++strings) {
            size_t e = i + 1;
            while (e < word.size() && word[e] == word[i]) ++e;
            letters_.push_back(letters(std::string_view(word).substr(i, e - i)));
            i = e;
        }
        size_t groups = 0;
        group.clear();
        for (size_t i = 1; i <= fields.size(); ++i) {
            if (i == fields.size() || fields[i] == "|") {
                wordPhones.push_back(phones(group));
                group.clear();
                ++groups;
            } else {
                if (!group.empty()) group += ' ';
                group += fields[i];
            }
        }
        if (strings != groups)
            Sfatal("found %d letter strings and %d phone strings in:\n%s\n", static_cast<int>(strings),
                   static_cast<int>(groups), line->c_str());
        wordStart_.push_back(static_cast<uint32_t>(letters_.size()));
    }
    Sfclose(std::move(in));
    const std::vector<int32_t> letterMap = letters.Sort(), phoneMap = phones.Sort();
    letterNames_ = std::move(letters.names);
    phoneNames_ = std::move(phones.names);
    for (int32_t& l : letters_) l = letterMap[static_cast<size_t>(l)];

    // Every position, sorted by its first three context elements (counting sorts from the
    // third to the first; -1 counts as 0).
    const uint32_t count = static_cast<uint32_t>(letters_.size());
    std::vector<Occurrence> unsorted;
    unsorted.reserve(count);
    for (uint32_t w = 0, at = 0; w + 1 < wordStart_.size(); ++w)
        for (uint32_t p = 0; p < wordStart_[w + 1] - wordStart_[w]; ++p, ++at)
            unsorted.push_back({w, p, static_cast<uint32_t>(phoneMap[static_cast<size_t>(wordPhones[at])])});
    wordPhones = {};
    std::vector<uint32_t> order(count), spare(count);
    for (uint32_t i = 0; i < count; ++i) order[i] = i;
    const uint32_t range = static_cast<uint32_t>(letterNames_.size()) + 1;
    for (int32_t i = 2; i >= 0; --i)
        countingSort(order, spare, [&](uint32_t o) { return static_cast<uint32_t>(contextElement(unsorted[o], i) + 1); }, range);
    spare = {};
    occurrences_.reserve(count);
    for (uint32_t o : order) occurrences_.push_back(unsorted[o]);
    unsorted = {};
    order = {};
    auto k0 = [&](uint32_t i) { return contextElement(occurrences_[i], 0) + 1; };
    auto k1 = [&](uint32_t i) { return contextElement(occurrences_[i], 1) + 1; };

    // The answers of the first two levels, over their whole runs.
    std::vector<int32_t> counts(phoneNames_.size(), 0), touched;
    auto runs = [&](bool second, std::vector<Run>& out) {
        for (uint32_t b = 0; b < count;) {
            uint32_t e = b;
            while (e < count && k0(e) == k0(b) && (!second || k1(e) == k1(b)))
                count_(counts, touched, static_cast<int32_t>(occurrences_[e++].phone));
            out.push_back({k0(b) - 1, second ? k1(b) - 1 : 0, b, e, decide(counts, touched)});
            b = e;
        }
    };
    runs(false, level0_);
    runs(true, level1_);
}

int32_t LetterPhonePredictor::contextElement(const Occurrence& o, int32_t index) const {
    // The sequence interleaves the left stream (a letter strings, then -1) and the right
    // stream (b letter strings, then -1), left first; the longer one runs on alone.
    const int32_t* word = letters_.data() + wordStart_[o.word];
    const int32_t n = static_cast<int32_t>(wordStart_[o.word + 1] - wordStart_[o.word]);
    const int32_t p = static_cast<int32_t>(o.position);
    if (index == 0) return word[p];
    const int32_t a = p, b = n - 1 - p, both = std::min(a, b) + 1;
    bool left;
    int32_t r;
    if (index <= 2 * both) {
        left = index % 2 == 1;
        r = (index + 1) / 2;
    } else {
        left = a > b;
        r = both + index - 2 * both;
    }
    if (left) return r <= a ? word[p - r] : -1;
    return r <= b ? word[p + r] : -1;
}

int32_t LetterPhonePredictor::answerAt(const std::vector<int32_t>& seq) const {
    const int32_t G = static_cast<int32_t>(phoneNames_.size());
    const int32_t m = static_cast<int32_t>(seq.size());
    auto r0 = std::lower_bound(level0_.begin(), level0_.end(), seq[0], [](const Run& r, int32_t k) { return r.k0 < k; });
    if (r0 == level0_.end() || r0->k0 != seq[0]) return -G;
    std::vector<int32_t> own{r0->answer};
    if (m > 1) {
        auto r1 = std::lower_bound(level1_.begin(), level1_.end(), std::make_pair(seq[0], seq[1]),
                                   [](const Run& r, std::pair<int32_t, int32_t> k) {
                                       return std::make_pair(r.k0, r.k1) < k;
                                   });
        if (r1 != level1_.end() && r1->k0 == seq[0] && r1->k1 == seq[1]) {
            own.push_back(r1->answer);
            if (m > 2) {
                // Deeper levels: the positions of this run with the same third element, by
                // how far their sequences agree with this one.
                auto first = occurrences_.begin() + r1->begin, last = occurrences_.begin() + r1->end;
                auto lo = std::lower_bound(first, last, seq[2],
                                           [this](const Occurrence& o, int32_t k) { return contextElement(o, 2) < k; });
                auto hi = std::upper_bound(lo, last, seq[2],
                                           [this](int32_t k, const Occurrence& o) { return k < contextElement(o, 2); });
                std::vector<std::pair<int32_t, uint32_t>> agree;  // (elements in common, phone string)
                agree.reserve(static_cast<size_t>(hi - lo));
                for (auto it = lo; it != hi; ++it) {
                    const int32_t length = static_cast<int32_t>(wordStart_[it->word + 1] - wordStart_[it->word]) + 2;
                    const int32_t limit = std::min(m, length);
                    int32_t same = 3;
                    while (same < limit && contextElement(*it, same) == seq[static_cast<size_t>(same)]) ++same;
                    agree.emplace_back(same, it->phone);
                }
                std::vector<int32_t> counts(phoneNames_.size(), 0), touched;
                for (int32_t d = 2; d < m; ++d) {
                    for (const auto& [same, phone] : agree)
                        if (same >= d + 1) count_(counts, touched, static_cast<int32_t>(phone));
                    if (touched.empty()) break;
                    own.push_back(decide(counts, touched));
                }
            }
        }
    }
    // The deepest level with a unique answer decides; otherwise the next one up.
    int32_t r = own.back();
    for (size_t d = own.size() - 1; d-- > 0;)
        if (r < 0) r = own[d];
    return r;
}

std::string LetterPhonePredictor::Predict(const std::string& word) const {
    std::vector<int32_t> kept;
    for (const std::string& l : SplitLetterStrings(word)) {
        // The longest known tail stands for the whole letter string.
        for (size_t skip = 0; skip < l.size(); ++skip) {
            int32_t index = indexIn(letterNames_, std::string_view(l).substr(skip));
            if (index >= 0) {
                kept.push_back(index);
                break;
            }
        }
    }
    std::string text;
    for (size_t i = 0; i < kept.size(); ++i) {
        const int32_t r = answerAt(BuildLetterContext(kept, static_cast<int32_t>(i)));
        const size_t g = static_cast<size_t>(r < 0 ? -r : r);
        const std::string& phoneString = g < phoneNames_.size() ? phoneNames_[g] : std::string();
        if (phoneString.empty()) continue;
        text += phoneString;
        if (i + 1 < kept.size()) text += ' ';
    }
    return text;
}

std::shared_ptr<const LetterPhonePredictor> LetterPhonePredictor::ForFile(const std::string& dictionary) {
    struct Kept {
        std::string path;
        struct stat st{};
        std::shared_ptr<const LetterPhonePredictor> predictor;
    };
    static std::mutex lock;
    static Kept kept;
    struct stat st{};
    const bool known = !dictionary.empty() && ::stat(dictionary.c_str(), &st) == 0;
    std::lock_guard guard(lock);
    if (known && kept.predictor && kept.path == dictionary && kept.st.st_dev == st.st_dev && kept.st.st_ino == st.st_ino &&
        kept.st.st_size == st.st_size && kept.st.st_mtim.tv_sec == st.st_mtim.tv_sec &&
        kept.st.st_mtim.tv_nsec == st.st_mtim.tv_nsec && kept.st.st_ctim.tv_sec == st.st_ctim.tv_sec &&
        kept.st.st_ctim.tv_nsec == st.st_ctim.tv_nsec)
        return kept.predictor;
    auto fresh = std::make_shared<const LetterPhonePredictor>(dictionary);
    if (known) kept = Kept{dictionary, st, fresh};
    return fresh;
}

}  // namespace lipsync
