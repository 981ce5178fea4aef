/*
 * Builds a letter-to-phone dictionary from a scrambled text model and answers phone-string
 * questions from a tree of letter contexts. SortTextModel writes a normalised, sorted and
 * deduplicated copy of the model. pronAlign_simple reads that copy once and gives every letter
 * string and phone a byte-order index. It starts each word with its phones split evenly over its
 * letter strings. It then alternates between estimating smoothed log probabilities of each phone
 * string per letter string and re-aligning every word by dynamic programming.
 * BuildLetterPhoneDictionary chains the two steps through a temporary file. The context functions
 * build and query the counting tree used for prediction.
 */
#include "lipsync/transcript/LetterPhone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>

#include <unistd.h>

#include "lipsync/transcript/LetterPhonePredictor.h"
#include "lipsync/transcript/ScrambledFile.h"
#include "lipsync/transcript/Transcript.h"
#include "lipsync/util/Dictionary.h"
#include "lipsync/util/Fatal.h"
#include "lipsync/util/Strings.h"
#include "lipsync/util/TError.h"

namespace lipsync {
namespace {

// Joins parts[begin, end) with single spaces; an empty range gives an empty string.
std::string join(const std::vector<std::string>& parts, size_t begin, size_t end) {
    std::string out;
    for (size_t i = begin; i < end; ++i) {
        if (i > begin) out += ' ';
        out += parts[i];
    }
    return out;
}

// Binary search, so sorted must be in ascending order; gives the item's position, or -1 when it is
// absent.
int32_t indexIn(const std::vector<std::string>& sorted, const std::string& item) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), item);
    return it != sorted.end() && *it == item ? static_cast<int32_t>(it - sorted.begin()) : -1;
}

// One text-model word in the aligner.
struct AlignedWord {
    std::string suffix;
    std::vector<int32_t> letters;  // indices into the sorted letter strings
    std::vector<int32_t> phones;   // indices into the sorted phones
    // Letter l owns phones[bounds[l] .. bounds[l+1]); bounds[0] is 0, the last entry is
    // phones.size(), and equal neighbours mean a letter with no phones.
    std::vector<int32_t> bounds;   // letters + 1
};

// The numbered phone strings of an alignment pass as a trie over phone indices.
struct PhoneStringTrie {
    struct Node {
        std::map<int32_t, int32_t> children;
        int32_t number = 0;  // 0: no phone string ends here
    };
    // Node 0 is the root and exists from the start, so a child index is never 0.
    std::vector<Node> nodes{1};
    // Follows or creates the path for the phone sequence and marks its end; adding the same
    // sequence again overwrites its number.
    void add(const std::vector<int32_t>& phones, int32_t number) {
        int32_t at = 0;
        for (int32_t p : phones) {
            auto it = nodes[static_cast<size_t>(at)].children.find(p);
            if (it == nodes[static_cast<size_t>(at)].children.end()) {
                nodes.emplace_back();
                int32_t fresh = static_cast<int32_t>(nodes.size()) - 1;
                nodes[static_cast<size_t>(at)].children[p] = fresh;
                at = fresh;
            } else {
                at = it->second;
            }
        }
        nodes[static_cast<size_t>(at)].number = number;
    }
};

// Writes the letters plus suffix, pads with tabs counted as 8 columns each, then each letter's
// phones joined by "|". Example: BOOK with B, OO, K aligned to b, uh, k gives "BOOK", three tabs
// (column 4 → 12 → 20 → 28), then "b | uh | k".
void writeAlignedWord(SFile& out, const AlignedWord& w, const std::vector<std::string>& letters,
                      const std::vector<std::string>& phones) {
    std::string line;
    for (int32_t l : w.letters) line += letters[static_cast<size_t>(l)];
    line += w.suffix;
    size_t column = line.size();
    do {
        line += '\t';
        column += 8;
    } while (column < 24);
    for (size_t l = 0; l < w.letters.size(); ++l) {
        std::string phoneString;
        for (int32_t p = w.bounds[l]; p < w.bounds[l + 1]; ++p) {
            if (!phoneString.empty()) phoneString += ' ';
            phoneString += phones[static_cast<size_t>(w.phones[static_cast<size_t>(p)])];
        }
        line += phoneString;
        if (l + 1 == w.letters.size())
            line += '\n';
        else
            line += phoneString.empty() ? "| " : " | ";
    }
    // A word with no letters skips the loop above, so its line end is added here.
    if (w.letters.empty()) line += '\n';
    WriteScrambledString(out, line);
}

}  // namespace

std::vector<std::string> SplitLetterStrings(const std::string& word) {
    std::vector<std::string> out;
    for (size_t i = 0; i < word.size();) {
        // Compares bytes exactly, so upper and lower case of one letter start separate runs; an
        // empty word gives no strings.
        size_t e = i + 1;
        while (e < word.size() && word[e] == word[i]) ++e;
        out.push_back(word.substr(i, e - i));
        i = e;
    }
    return out;
}

// Returns -1 when the input is missing or the output cannot be opened, and -2 when reading runs
// out of memory.
int32_t SortTextModel(const std::string& input, const std::string& output) {
    if (!SfileExists(input)) return -1;
    std::vector<std::string> lines;
    try {
        std::unique_ptr<SFile> in = Sfopen(input, "rb");
        while (std::optional<std::string> line = ReadScrambledLine(*in)) {
            if (!line->empty() && (*line)[0] == '#') continue;
            if (Ssplit(*line).empty()) continue;
            lines.push_back(std::move(*line));
        }
        Sfclose(std::move(in));
    } catch (const std::bad_alloc&) {
        return -2;
    }
    std::sort(lines.begin(), lines.end());
    // Only byte-identical lines are merged; the normalising below happens after this step.
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    // A folder that is missing or not writable fails at once, without the opener's retries.
    const size_t slash = output.find_last_of('/');
    // "a/b.dct" gives the folder "a/"; a bare file name gives ".".
    const std::string folder = slash == std::string::npos ? "." : output.substr(0, slash + 1);
    if (::access(folder.c_str(), W_OK) != 0) return -1;
    std::unique_ptr<SFile> out;
    try {
        out = Sfopen(output, "wb");
    } catch (const TError&) {
        return -1;
    }
    for (const std::string& line : lines) {
        std::vector<std::string> fields = Ssplit(line);
        std::string text;
        if (fields.size() == 1) {
            // A line with only a word is kept as read.
            text = line + "\n";
        } else {
            text = fields[0];
            // Pads the word to 23 characters and adds one space, so phones start at column 24; a
            // longer word gets just the one space. Example: "CAT" plus 20 spaces and " k ae t".
            if (text.size() < 23) text.append(23 - text.size(), ' ');
            text += ' ';
            text += join(fields, 1, fields.size());
            text += '\n';
        }
        WriteScrambledString(*out, text);
    }
    Sfclose(std::move(out));
    return 0;
}

int32_t pronAlign_simple(const std::string& input, const std::string& output) {
    std::unique_ptr<SFile> in = Sfopen(input, "rb");
    std::optional<std::string> first = ReadScrambledLine(*in);
    // An empty input stops the program here.
    if (!first) Sfatal("file empty: %s\n", input.c_str());
    // Inventory and records in one reading: the text model is read once.
    std::unordered_map<std::string, int32_t> letterIds, phoneIds;
    std::vector<std::string> letterNames, phoneNames;
    // Hands out ids in first-seen order; renumber below turns them into byte-order positions.
    auto idOf = [](std::unordered_map<std::string, int32_t>& ids, std::vector<std::string>& names, const std::string& s) {
        auto [it, added] = ids.emplace(s, static_cast<int32_t>(names.size()));
        if (added) names.push_back(s);
        return it->second;
    };
    std::vector<AlignedWord> words;
    // A leading comment line is skipped; otherwise the first line read is the first record.
    for (std::optional<std::string> line = SisComment(first->c_str()) ? ReadScrambledEntryLine(*in) : first; line;
         line = ReadScrambledEntryLine(*in)) {
        std::vector<std::string> fields = Ssplit(*line);
        if (fields.empty()) continue;
        AlignedWord w;
        // Only the part before the suffix is split into letter strings; the suffix is kept for
        // output.
        size_t suffix = SsuffixOf(fields[0]);
        std::string word = fields[0];
        if (suffix != std::string::npos) {
            w.suffix = word.substr(suffix);
            word.resize(suffix);
        }
        for (const std::string& l : SplitLetterStrings(word)) w.letters.push_back(idOf(letterIds, letterNames, l));
        for (size_t i = 1; i < fields.size(); ++i)
            if (fields[i] != "|") w.phones.push_back(idOf(phoneIds, phoneNames, fields[i]));
        words.push_back(std::move(w));
    }
    Sfclose(std::move(in));
    // Indices are positions in byte order.
    auto renumber = [](std::vector<std::string>& names) {
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int32_t> map(names.size());
        // Every name is in sorted, so map never holds -1.
        for (size_t i = 0; i < names.size(); ++i) map[i] = indexIn(sorted, names[i]);
        names = std::move(sorted);
        return map;
    };
    std::vector<int32_t> letterMap = renumber(letterNames), phoneMap = renumber(phoneNames);
    for (AlignedWord& w : words) {
        for (int32_t& l : w.letters) l = letterMap[static_cast<size_t>(l)];
        for (int32_t& p : w.phones) p = phoneMap[static_cast<size_t>(p)];
        const size_t n = w.letters.size(), m = w.phones.size();
        w.bounds.resize(n + 1);
        // Even first split, rounding half up. With n = 3 and m = 4 the bounds are 0, floor(1.83) =
        // 1, floor(3.17) = 3, 4, giving spans of 1, 2 and 1 phones.
        for (size_t l = 0; l <= n; ++l)
            w.bounds[l] = static_cast<int32_t>(std::floor(static_cast<double>(l) * static_cast<double>(m) /
                                                              static_cast<double>(n) + 0.5));
    }

    const size_t A = letterNames.size();
    // Each cell gets 1/A added before normalising, so a phone string never seen with a letter
    // still has a finite log probability.
    const float share = 1.0f / static_cast<float>(A);
    // Stops early once a pass moves no boundary.
    for (int32_t pass = 1; pass <= 16; ++pass) {
        // Number the non-empty phone strings of the current alignment in byte order (phone
        // indices follow name order, so sequence order is the order of the joined texts).
        std::map<std::vector<int32_t>, int32_t> numbers;
        for (const AlignedWord& w : words)
            for (size_t l = 0; l < w.letters.size(); ++l)
                if (w.bounds[l + 1] > w.bounds[l])
                    numbers.emplace(std::vector<int32_t>(w.phones.begin() + w.bounds[l], w.phones.begin() + w.bounds[l + 1]), 0);
        int32_t G = 0;
        PhoneStringTrie trie;
        std::vector<int32_t> lengths{0};
        for (auto& [phones, number] : numbers) {
            // Numbers run from 1 to G; column 0 stands for a letter that takes no phones.
            number = ++G;
            trie.add(phones, number);
            lengths.push_back(static_cast<int32_t>(phones.size()));
        }
        const size_t columns = static_cast<size_t>(G) + 1;
        // One row per letter string, one column per phone-string number.
        std::vector<int32_t> counts(A * columns, 0);
        for (const AlignedWord& w : words)
            for (size_t l = 0; l < w.letters.size(); ++l) {
                int32_t g = 0;
                if (w.bounds[l + 1] > w.bounds[l]) {
                    auto it = numbers.find(
                        std::vector<int32_t>(w.phones.begin() + w.bounds[l], w.phones.begin() + w.bounds[l + 1]));
                    // Every non-empty span was entered in numbers above.
                    if (it == numbers.end()) Sfatal("internal error - no match\n");
                    g = it->second;
                }
                ++counts[static_cast<size_t>(w.letters[l]) * columns + static_cast<size_t>(g)];
            }
        std::vector<float> logP(A * columns);
        for (size_t a = 0; a < A; ++a) {
            float sum = 0.0f;
            // Example with A = 4 (share 0.25), G = 2, and a letter counted 3 times with string 1
            // and once empty: sum = 4 + 3 × 0.25 = 4.75, so the string-1 entry is log(3.25 /
            // 4.75).
            for (size_t g = 0; g < columns; ++g) sum += static_cast<float>(counts[a * columns + g]) + share;
            for (size_t g = 0; g < columns; ++g)
                logP[a * columns + g] = std::log((static_cast<float>(counts[a * columns + g]) + share) / sum);
        }
        int32_t changed = 0;
        std::vector<float> score;
        std::vector<int32_t> from;
        for (AlignedWord& w : words) {
            // score at (l, p) is the best log probability of aligning the first l letters to the
            // first p phones; from at (l, p) holds the phone position at (l-1) it came from, and
            // -1 marks a cell not reached.
            const size_t n = w.letters.size(), m = w.phones.size(), width = m + 1;
            score.assign((n + 1) * width, -1.0e30f);
            from.assign((n + 1) * width, -1);
            score[0] = 0.0f;
            from[0] = 0;
            for (size_t l = 0; l < n; ++l) {
                const float* row = &logP[static_cast<size_t>(w.letters[l]) * columns];
                for (size_t p = 0; p <= m; ++p) {
                    if (from[l * width + p] < 0) continue;
                    const float here = score[l * width + p];
                    auto offer = [&](int32_t g, size_t length) {
                        float s = row[g] + here;
                        size_t to = (l + 1) * width + p + length;
                        // A strict comparison keeps the earlier offer on ties; the empty string is
                        // offered first, then longer matches in order.
                        if (s > score[to]) {
                            score[to] = s;
                            from[to] = static_cast<int32_t>(p);
                        }
                    };
                    offer(0, 0);
                    int32_t at = 0;
                    // Walks the trie along the phones from p, so a letter can take only a phone
                    // string that occurs somewhere in the current alignment.
                    for (size_t q = p; q < m; ++q) {
                        const auto& children = trie.nodes[static_cast<size_t>(at)].children;
                        auto it = children.find(w.phones[q]);
                        if (it == children.end()) break;
                        at = it->second;
                        int32_t g = trie.nodes[static_cast<size_t>(at)].number;
                        if (g > 0) offer(g, q - p + 1);
                    }
                }
            }
            // No path reached all m phones of this word.
            if (from[n * width + m] < 0) {
                std::string letters;
                for (int32_t l : w.letters) letters += letterNames[static_cast<size_t>(l)];
                std::fprintf(stderr, "pass: %d \tinternal error for word: %s\n", pass, letters.c_str());
                Sfatal("No path to traceback\n");
            }
            std::vector<int32_t> bounds(n + 1);
            bounds[n] = static_cast<int32_t>(m);
            // Traces back from (n, m): each letter's start is the from entry at its end.
            for (size_t l = n; l > 0; --l) bounds[l - 1] = from[l * width + static_cast<size_t>(bounds[l])];
            if (bounds != w.bounds) {
                ++changed;
                w.bounds = std::move(bounds);
            }
        }
        if (changed == 0) break;
    }

    std::unique_ptr<SFile> out = Sfopen(output, "wb");
    // Two comment lines head the output; the rest is one line per word in the order read.
    WriteScrambledString(*out, "# created on " + Sstrtime("%c") + " using:\n");
    WriteScrambledString(*out, "# pronAlign_simple\n");
    for (const AlignedWord& w : words) writeAlignedWord(*out, w, letterNames, phoneNames);
    Sfclose(std::move(out));
    return 0;
}

// Returns 1 when sorting fails and otherwise 0; the result of pronAlign_simple is not checked.
int32_t BuildLetterPhoneDictionary(const std::string& textModel, const std::string& dictionary) {
    const std::string temp = SmakeTempFile("dct_tmp");
    struct Remove {
        const std::string& path;
        // Deletes the temporary file on every return path, including after the dictionary is
        // written; temp is declared first, so the reference outlives this object.
        ~Remove() { std::remove(path.c_str()); }
    } remove{temp};
    if (SortTextModel(textModel, temp) != 0) return 1;
    pronAlign_simple(temp, dictionary);
    return 0;
}

// Starts with the letter itself, then takes left and right neighbours in turn, moving outward.
// Each side ends with one -1, after which only the other side adds. Example: letters [a, b, c] at
// position 0 give a, -1, b, c, -1. position must lie within the word.
std::vector<int32_t> BuildLetterContext(const std::vector<int32_t>& letters, int32_t position) {
    const size_t total = letters.size() + 2;
    std::vector<int32_t> seq{letters[static_cast<size_t>(position)]};
    int32_t left = position - 1, right = position + 1;
    bool leftDone = false, rightDone = false;
    const int32_t n = static_cast<int32_t>(letters.size());
    while (seq.size() < total) {
        if (!leftDone) {
            if (left >= 0) {
                seq.push_back(letters[static_cast<size_t>(left--)]);
            } else {
                seq.push_back(-1);
                leftDone = true;
            }
        }
        if (seq.size() < total && !rightDone) {
            if (right < n) {
                seq.push_back(letters[static_cast<size_t>(right++)]);
            } else {
                seq.push_back(-1);
                rightDone = true;
            }
        }
    }
    return seq;
}

// Walks the sequence from the root level. At the first key not present under the current parent,
// it adds a leaf holding the rest of the sequence and stops. Every node passed on the way has its
// total and its count for phoneString raised.
void AddLetterContext(const std::vector<int32_t>& sequence, int32_t phoneString, LetterContextTree& tree) {
    // Appends a single-observation leaf below parent (-1: the root level).
    auto append = [&tree](int32_t parent, int32_t key, int32_t first, std::vector<int32_t> tail) {
        LetterContextNode node;
        node.key = key;
        node.total = 1;
        node.first = first;
        node.tail = std::move(tail);
        tree.nodes.push_back(std::move(node));
        const int32_t fresh = static_cast<int32_t>(tree.nodes.size()) - 1;
        // Slot adds 1 to both halves, so the root parent -1 and an edge key -1 both map to 0.
        tree.index.emplace(LetterContextTree::Slot(parent, key), fresh);
        int32_t& head = parent < 0 ? tree.root : tree.nodes[static_cast<size_t>(parent)].child;
        int32_t& last = parent < 0 ? tree.rootLast : tree.nodes[static_cast<size_t>(parent)].lastChild;
        // Children are kept in insertion order through the head and last links.
        if (head < 0)
            head = fresh;
        else
            tree.nodes[static_cast<size_t>(last)].next = fresh;
        last = fresh;
        return fresh;
    };
    int32_t parent = -1;
    for (size_t i = 0; i < sequence.size(); ++i) {
        const int32_t key = sequence[i];
        auto slot = tree.index.find(LetterContextTree::Slot(parent, key));
        const int32_t found = slot == tree.index.end() ? -1 : slot->second;
        if (found < 0) {
            append(parent, key, phoneString, std::vector<int32_t>(sequence.begin() + static_cast<std::ptrdiff_t>(i) + 1, sequence.end()));
            return;
        }
        if (tree.nodes[static_cast<size_t>(found)].total == 1) {
            // Grow the leaf's own sequence by one level before counting the second one.
            LetterContextNode& leaf = tree.nodes[static_cast<size_t>(found)];
            std::vector<int32_t> tail = std::move(leaf.tail);
            leaf.tail.clear();
            leaf.counts.emplace_back(leaf.first, 1);
            const int32_t first = leaf.first;
            // An empty tail means the leaf's sequence ended here, so no child is grown.
            if (!tail.empty()) append(found, tail[0], first, std::vector<int32_t>(tail.begin() + 1, tail.end()));
        }
        // Fetched again because append may have moved the node pool.
        LetterContextNode& node = tree.nodes[static_cast<size_t>(found)];
        // counts stays sorted by phone string, which this binary search relies on.
        auto it = std::lower_bound(node.counts.begin(), node.counts.end(), std::make_pair(phoneString, 0));
        if (it != node.counts.end() && it->first == phoneString)
            ++it->second;
        else
            node.counts.insert(it, {phoneString, 1});
        ++node.total;
        parent = found;
    }
}

// Scans the siblings from level for the first node whose key is sequence[0] and whose total is at
// least minimumTotal. When there is none, or length is not positive, it returns -phoneStrings as a
// no-answer value.
int32_t LookupLetterContext(const LetterContextTree& tree, int32_t level, const int32_t* sequence, int32_t length,
                            int32_t phoneStrings, int32_t minimumTotal) {
    int32_t at = level;
    while (at >= 0 && (tree.nodes[static_cast<size_t>(at)].key != sequence[0] ||
                       tree.nodes[static_cast<size_t>(at)].total < minimumTotal))
        at = tree.nodes[static_cast<size_t>(at)].next;
    if (at < 0 || length <= 0) return -phoneStrings;
    const LetterContextNode& node = tree.nodes[static_cast<size_t>(at)];
    int32_t own = node.first;
    // A node seen once answers its only observation.
    if (node.total > 1) {
        // The most frequent phone string; a tie gives minus the last of the tied ones.
        int32_t best = 0, firstBest = 0, lastBest = 0, ties = 0;
        for (const auto& [index, count] : node.counts) {
            if (count > best) {
                best = count;
                firstBest = lastBest = index;
                ties = 1;
            } else if (count == best) {
                lastBest = index;
                ++ties;
            }
        }
        // Example: counts (2, 3) and (5, 3) tie, so own is -5.
        own = ties == 1 ? firstBest : -lastBest;
    }
    if (length > 1) {
        // A deeper level wins only with a non-negative answer, meaning a unique most frequent
        // string; a tie or a missing child falls back to this level.
        int32_t deeper = LookupLetterContext(tree, node.child, sequence + 1, length - 1, phoneStrings, minimumTotal);
        if (deeper >= 0) return deeper;
    }
    return own;
}

int32_t PredictPronunciations(const std::string& dictionary, Transcript& transcript) {
    // The dictionary is read and indexed once for the process; each word then takes
    // microseconds.
    const std::shared_ptr<const LetterPhonePredictor> predictor = LetterPhonePredictor::ForFile(dictionary);
    // Each entry from the unsettled walk gets the prediction for its word; the function always
    // returns 0.
    for (LexiconEntry* e = transcript.FirstUnsettled(); e; e = transcript.NextUnsettled())
        transcript.SetPronunciation(predictor->Predict(e->word));
    return 0;
}

}  // namespace lipsync
