/*
 * Reads a scrambled letter/phone dictionary into flat arrays of letter-string ids and phone-string
 * ids, then predicts a word's phone strings from them. The constructor numbers every distinct
 * letter string and phone string, renumbers both in byte order, and records where each word's
 * positions start. bucket builds one letter string's index on first request, under lock_: its
 * positions sorted by their second and third context elements, with the answers of the first two
 * levels. answerAt walks those levels, and deeper ones, for one context sequence; Predict runs it
 * for each kept letter string of a word. ForFile keeps one predictor for reuse while its file is
 * unchanged.
 */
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
    // fields is cleared first so one vector serves every line; separators are whatever
    // SisSeparator accepts, and an empty or all-separator line yields no fields.
    fields.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && SisSeparator(line[i])) ++i;
        size_t begin = i;
        while (i < line.size() && !SisSeparator(line[i])) ++i;
        if (i > begin) fields.push_back(line.substr(begin, i - begin));
    }
}

// Binary search for an exact match: its index, or -1 when absent. `sorted` must be in std::sort
// order, as Numbering::Sort leaves its names.
int32_t indexIn(const std::vector<std::string>& sorted, std::string_view item) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), item, [](const std::string& a, std::string_view b) { return a < b; });
    return it != sorted.end() && *it == item ? static_cast<int32_t>(it - sorted.begin()) : -1;
}

// Transparent hash: together with std::equal_to<> it lets Numbering look up a string_view without
// first building a std::string.
struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
};

// Gives names ids in order of appearance.
struct Numbering {
    std::unordered_map<std::string, int32_t, ViewHash, std::equal_to<>> ids;
    std::vector<std::string> names;
    // Returns the stored id of a known name, or the next one (the count so far), so the first
    // distinct name gets 0. Every name must be numbered before Sort, which clears ids.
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
        // Example: names {K, B, OO} become {B, K, OO}, and the map is {1, 0, 2}, the new place of
        // each old id.
        for (size_t i = 0; i < names.size(); ++i) map[i] = indexIn(sorted, names[i]);
        names = std::move(sorted);
        // ids is cleared, not rebuilt, so numbering more names after Sort would not find the
        // earlier ones.
        ids.clear();
        return map;
    }
};

// The most frequent of the counted phone strings, or minus the last (highest) of the tied
// ones; `touched` lists the counted ones, whose counts are cleared again.
int32_t decide(std::vector<int32_t>& counts, std::vector<int32_t>& touched) {
    // Sorting the ids makes ties deterministic: firstBest is the lowest and lastBest the highest
    // id with the top count. Example: counts 3, 1, 3 for ids 0, 1, 2 give best 3, ties 2 and
    // lastBest 2, so the answer is -2.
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
        // Each count is zeroed as it is read, so the same counts vector serves the next decision
        // without a full reset.
        counts[static_cast<size_t>(g)] = 0;
    }
    touched.clear();
    // A tie has at least two distinct ids, so lastBest is above 0 and the negative never collides
    // with id 0. An empty `touched` gives 0.
    return ties == 1 ? firstBest : -lastBest;
}

void count_(std::vector<int32_t>& counts, std::vector<int32_t>& touched, int32_t g) {
    // Only the first increment of an id records it, so touched lists each counted id once and
    // decide visits only those.
    if (counts[static_cast<size_t>(g)]++ == 0) touched.push_back(g);
}

}  // namespace

// Fatal on an empty path, an empty file, a file that ends inside its leading comments, or a line
// whose letter-string count differs from its phone-string count. Comment lines are skipped only at
// the start of the file.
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
    // wordStart_ starts at 0 and gains one offset per word, so word w's positions are
    // letters_[wordStart_[w]] up to, but not including, letters_[wordStart_[w + 1]].
    wordStart_.push_back(0);
    // Room for every position at once: each takes at least two bytes of the file.
    struct stat st{};
    // The reservation is only a hint: a failed stat, an empty file or one of 1 << 30 bytes or more
    // reserves nothing, and the vectors grow as needed.
    if (::stat(dictionary.c_str(), &st) == 0 && st.st_size > 0 && st.st_size < (int64_t(1) << 30)) {
        letters_.reserve(static_cast<size_t>(st.st_size) / 2);
        wordPhones.reserve(static_cast<size_t>(st.st_size) / 2);
    }
    for (; line; line = ReadScrambledLine(*in)) {
        splitFields(*line, fields);
        // Lines without fields add no word and no offset.
        if (fields.empty()) continue;
        const std::string word = SdctWord(fields[0]).word;
        size_t strings = 0;
        // Each run of one repeated character is a letter string, so BOOK gives B, OO, K; `strings`
        // counts them.
        for (size_t i = 0; i < word.size(); ++strings) {
            size_t e = i + 1;
            while (e < word.size() && word[e] == word[i]) ++e;
            letters_.push_back(letters(std::string_view(word).substr(i, e - i)));
            i = e;
        }
        size_t groups = 0;
        group.clear();
        // The fields after the word are grouped at each "|" field and joined by single spaces; the
        // end of the line closes the last group, even when it is empty. Example: "b | ae | | k"
        // gives b, ae, the empty string and k, while "b |" gives b and the empty string.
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
        // This check keeps letters_ and wordPhones parallel, one phone string per letter string.
        if (strings != groups)
            Sfatal("found %d letter strings and %d phone strings in:\n%s\n", static_cast<int>(strings),
                   static_cast<int>(groups), line->c_str());
        wordStart_.push_back(static_cast<uint32_t>(letters_.size()));
    }
    Sfclose(std::move(in));
    // After renumbering, the ids follow the byte order of the names, so indexIn finds names by
    // binary search and a tie resolves to the byte-order-last phone string.
    const std::vector<int32_t> letterMap = letters.Sort(), phoneMap = phones.Sort();
    letterNames_ = std::move(letters.names);
    phoneNames_ = std::move(phones.names);
    for (int32_t& l : letters_) l = letterMap[static_cast<size_t>(l)];
    for (int32_t& g : wordPhones) g = phoneMap[static_cast<size_t>(g)];
    phones_ = std::move(wordPhones);
    // One empty slot per letter string; bucket fills each slot on first use.
    buckets_.resize(letterNames_.size());
}

// Returns null for an id outside the letter strings. A bucket is built at most once, under lock_.
// The pointer stays valid afterwards, because the slot is never reset and buckets_ is not resized
// after construction.
const LetterPhonePredictor::Bucket* LetterPhonePredictor::bucket(int32_t letter) const {
    if (letter < 0 || static_cast<size_t>(letter) >= buckets_.size()) return nullptr;
    std::lock_guard guard(lock_);
    std::unique_ptr<Bucket>& b = buckets_[static_cast<size_t>(letter)];
    if (b) return b.get();
    // The positions of this letter string, by their second and third context elements.
    std::vector<std::pair<uint64_t, Occurrence>> keyed;
    // Scans every dictionary position, so the first request for a letter string costs time linear
    // in the dictionary size.
    for (uint32_t w = 0; w + 1 < wordStart_.size(); ++w)
        for (uint32_t at = wordStart_[w]; at < wordStart_[w + 1]; ++at)
            if (letters_[at] == letter) {
                const Occurrence o{w, at - wordStart_[w], static_cast<uint32_t>(phones_[at])};
                // Adding 1 maps the word-edge value -1 to 0. As unsigned 32-bit halves, the key
                // then orders by the second element and then the third, edges first. Within a run
                // of equal second elements the third elements therefore ascend, which answerAt's
                // binary searches on element 2 rely on.
                keyed.emplace_back((uint64_t(uint32_t(contextElement(o, 1) + 1)) << 32) | uint32_t(contextElement(o, 2) + 1), o);
            }
    // The order among equal keys is unspecified; only the grouping is used.
    std::sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    b = std::make_unique<Bucket>();
    b->occurrences.reserve(keyed.size());
    std::vector<int32_t> counts(phoneNames_.size(), 0), touched;
    for (const auto& k : keyed) {
        b->occurrences.push_back(k.second);
        count_(counts, touched, static_cast<int32_t>(k.second.phone));
    }
    // Level 0: the answer over every position of this letter string.
    b->answer = decide(counts, touched);
    // Level 1: one run per distinct second element, holding its index range into occurrences and
    // its own answer. Runs come out ascending by k1, which answerAt's search needs.
    for (uint32_t first = 0; first < keyed.size();) {
        uint32_t end = first;
        while (end < keyed.size() && keyed[end].first >> 32 == keyed[first].first >> 32)
            count_(counts, touched, static_cast<int32_t>(keyed[end++].second.phone));
        b->level1.push_back({static_cast<int32_t>(keyed[first].first >> 32) - 1, first, end, decide(counts, touched)});
        first = end;
    }
    return b.get();
}

int32_t LetterPhonePredictor::contextElement(const Occurrence& o, int32_t index) const {
    // The sequence interleaves the left stream (a letter strings, then -1) and the right
    // stream (b letter strings, then -1), left first; the longer one runs on alone.
    const int32_t* word = letters_.data() + wordStart_[o.word];
    const int32_t n = static_cast<int32_t>(wordStart_[o.word + 1] - wordStart_[o.word]);
    const int32_t p = static_cast<int32_t>(o.position);
    if (index == 0) return word[p];
    // a and b count the letter strings left and right of the position; both is the rank at which
    // the shorter side reaches its -1. Example: three letter strings at position 0 give a 0, b 2
    // and both 1. Index 1 is left rank 1, which is -1; index 2 is word[1]; index 3 is right rank
    // 2, word[2]; index 4 is right rank 3, -1. The sequence has n + 2 elements, and index must
    // stay below that.
    const int32_t a = p, b = n - 1 - p, both = std::min(a, b) + 1;
    bool left;
    int32_t r;
    if (index <= 2 * both) {
        // Up to 2 * both the elements alternate, odd indexes on the left, each pair one rank
        // further out.
        left = index % 2 == 1;
        r = (index + 1) / 2;
    } else {
        // Past that point the longer side runs on alone; when a equals b, no index within the
        // sequence reaches this branch.
        left = a > b;
        r = both + index - 2 * both;
    }
    if (left) return r <= a ? word[p - r] : -1;
    return r <= b ? word[p + r] : -1;
}

// seq must be non-empty. A letter string without a bucket gives -G, whose absolute value lies past
// the last phone string.
int32_t LetterPhonePredictor::answerAt(const std::vector<int32_t>& seq) const {
    const int32_t G = static_cast<int32_t>(phoneNames_.size());
    const int32_t m = static_cast<int32_t>(seq.size());
    const Bucket* letter = bucket(seq[0]);
    if (!letter || letter->occurrences.empty()) return -G;
    // own collects one answer per level, shallowest first: always level 0; level 1 when a run has
    // seq[1] as its second element; then one answer per deeper level that still has agreeing
    // positions.
    std::vector<int32_t> own{letter->answer};
    if (m > 1) {
        // level1 ascends by k1, so a binary search finds the run.
        auto r1 = std::lower_bound(letter->level1.begin(), letter->level1.end(), seq[1],
                                   [](const Run& r, int32_t k) { return r.k1 < k; });
        if (r1 != letter->level1.end() && r1->k1 == seq[1]) {
            own.push_back(r1->answer);
            if (m > 2) {
                // Deeper levels: the positions of this run with the same third element, by
                // how far their sequences agree with this one.
                auto first = letter->occurrences.begin() + r1->begin, last = letter->occurrences.begin() + r1->end;
                // Within the run, element 2 ascends (see bucket), so lo..hi holds exactly the
                // positions whose first three elements equal seq's.
                auto lo = std::lower_bound(first, last, seq[2],
                                           [this](const Occurrence& o, int32_t k) { return contextElement(o, 2) < k; });
                auto hi = std::upper_bound(lo, last, seq[2],
                                           [this](int32_t k, const Occurrence& o) { return k < contextElement(o, 2); });
                std::vector<std::pair<int32_t, uint32_t>> agree;  // (elements in common, phone string)
                agree.reserve(static_cast<size_t>(hi - lo));
                for (auto it = lo; it != hi; ++it) {
                    // An occurrence's sequence has its word's letter-string count plus 2 elements.
                    // limit keeps the comparison inside both sequences, and `same` starts at 3
                    // because elements 0 to 2 already match.
                    const int32_t length = static_cast<int32_t>(wordStart_[it->word + 1] - wordStart_[it->word]) + 2;
                    const int32_t limit = std::min(m, length);
                    int32_t same = 3;
                    while (same < limit && contextElement(*it, same) == seq[static_cast<size_t>(same)]) ++same;
                    agree.emplace_back(same, it->phone);
                }
                std::vector<int32_t> counts(phoneNames_.size(), 0), touched;
                // Level d counts the positions that agree on elements 0 through d. Agreement only
                // shrinks as d grows, so the first level with no such position ends the walk.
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
    // Walks up from the deepest level and stops at the first non-negative answer. If every level
    // tied, r ends as level 0's negative answer; for example, own {-1, -2} gives -1.
    for (size_t d = own.size() - 1; d-- > 0;)
        if (r < 0) r = own[d];
    return r;
}

std::string LetterPhonePredictor::Predict(const std::string& word) const {
    std::vector<int32_t> kept;
    // Letter strings with no known tail are dropped, and the context is built over the kept ones
    // only.
    for (const std::string& l : SplitLetterStrings(word)) {
        // The longest known tail stands for the whole letter string.
        for (size_t skip = 0; skip < l.size(); ++skip) {
            // Example: OOOO, unknown itself, tries OOO and then OO, and keeps OO when the
            // dictionary has it.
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
        // A negative answer is a tie, and its absolute value still names a phone string; -G lands
        // past the end and gives an empty string.
        const size_t g = static_cast<size_t>(r < 0 ? -r : r);
        const std::string& phoneString = g < phoneNames_.size() ? phoneNames_[g] : std::string();
        // An empty phone string is a silent letter string and adds no text. A space follows each
        // phone string that is not at the last kept position, so a silent last letter string
        // leaves a trailing space, as in "ax b ".
        if (phoneString.empty()) continue;
        text += phoneString;
        if (i + 1 < kept.size()) text += ' ';
    }
    return text;
}

// One predictor is cached for the process, keyed by the path and the file's stat identity. Asking
// for another file, or for the same file after it changes, builds a fresh predictor and replaces
// the cached one.
std::shared_ptr<const LetterPhonePredictor> LetterPhonePredictor::ForFile(const std::string& dictionary) {
    struct Kept {
        std::string path;
        struct stat st{};
        std::shared_ptr<const LetterPhonePredictor> predictor;
    };
    static std::mutex lock;
    static Kept kept;
    struct stat st{};
    // When the path is empty or stat fails, the predictor is built but never cached, so the
    // constructor's error handling runs on every call.
    const bool known = !dictionary.empty() && ::stat(dictionary.c_str(), &st) == 0;
    // The lock is held across construction, so concurrent callers for an uncached file wait, then
    // find the cached predictor.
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
