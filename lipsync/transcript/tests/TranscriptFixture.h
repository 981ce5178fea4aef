/*
 * Helpers shared by the transcript tests. ScrambledFolder passes plain text through Scramble into
 * a private temporary folder and reads files back through Scramble again, so tests can build the
 * scrambled data files the loaders expect and inspect what writers produced. Lexicon flattens a
 * transcript's entries into strings that tests compare with expected lists.
 */
#pragma once
#include <string>
#include <vector>

#include "lipsync/transcript/ScrambledFile.h"
#include "lipsync/transcript/Transcript.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

// A private folder with helpers that write and read scrambled text files.
struct ScrambledFolder {
    platform::io::PrivateTempDir dir;
    ScrambledFolder() { dir.Create("transcript-test"); }
    // The text is taken by value because Scramble changes it in place before the atomic write. The
    // full path is returned for the code under test.
    std::string write(const std::string& name, std::string plain) const {
        lipsync::Scramble(plain);
        std::string path = dir.file(name);
        platform::io::WriteFileAtomically(path, std::vector<uint8_t>(plain.begin(), plain.end()));
        return path;
    }
    std::string read(const std::string& name) const {
        std::vector<uint8_t> bytes;
        platform::io::ReadFileBytes(dir.file(name), bytes);
        std::string plain(bytes.begin(), bytes.end());
        lipsync::Scramble(plain);
        return plain;
    }
};

// The lexicon as "WORD settled pronunciation" lines ("-" for none).
inline std::vector<std::string> Lexicon(const lipsync::Transcript& t) {
    std::vector<std::string> out;
    for (const lipsync::LexiconEntry& e : t.Entries())
        out.push_back(e.word + " " + std::to_string(e.settled) + " " + e.pronunciation.value_or("-"));
    return out;
}
