#pragma once
#include <string>
#include <vector>

#include "tools/lipsync-corpus/Random.h"

namespace corpus {

// Sentences to speak: fortune cookies (fortunes-min), WordNet glosses and examples
// (wordnet-base), and lists of dictionary words (festlex-cmu) that hold the rarer phones.
class TextSource {
public:
    // Reads the Debian files below `root` ("/" normally). False with a reason when a
    // source gives no sentences.
    bool Load(const std::string& root, std::string* error);

    // One sentence: 40% fortunes, 45% glosses, 15% rare-phone word lists.
    std::string Sentence(Random& random) const;

    size_t fortuneCount() const { return fortunes_.size(); }
    size_t glossCount() const { return glosses_.size(); }
    size_t rareWordCount() const { return rareWords_.size(); }

    // Splits running text into sentences of 3..30 words of plain ASCII, whitespace folded.
    static std::vector<std::string> Sentences(const std::string& text);

private:
    std::vector<std::string> fortunes_, glosses_, rareWords_;
};

}  // namespace corpus
