/*
 * Reads and writes dictionary text whose every byte is XORed with kScrambleKey: line by line,
 * skipping comment lines, and picking out a line's first field.
 */
#include "lipsync/transcript/ScrambledFile.h"

#include <cstdio>

#include "lipsync/util/Fatal.h"

namespace lipsync {

void Scramble(std::string& text) {
    for (char& c : text) c = static_cast<char>(static_cast<uint8_t>(c) ^ kScrambleKey);
}

std::optional<std::string> ReadScrambledLine(SFile& file) {
    std::string line;
    int c = file.Getc();
    // Only a file already at its end gives nullopt; a blank line gives an empty string.
    if (c == EOF) return std::nullopt;
    while (c != EOF) {
        char plain = static_cast<char>(static_cast<uint8_t>(c) ^ kScrambleKey);
        if (plain == '\n' || plain == '\0') break;
        // A line longer than kMaxLineLength is fatal.
        if (line.size() >= kMaxLineLength) Sfatal("line longer than %zu characters\n", kMaxLineLength);
        line += plain;
        c = file.Getc();
    }
    return line;
}

int32_t WriteScrambledString(SFile& file, std::string_view text) {
    std::string bytes(text);
    Scramble(bytes);
    return static_cast<int32_t>(file.Write(bytes.data(), 1, bytes.size()));
}

std::optional<std::string> ReadScrambledEntryLine(SFile& file) {
    for (;;) {
        std::optional<std::string> line = ReadScrambledLine(file);
        if (!line || !SisComment(line->c_str())) return line;
    }
}

std::string_view FirstField(std::string_view line) {
    // An empty or all-separator line gives an empty view.
    size_t b = line.find_first_not_of(" \t\n");
    if (b == std::string_view::npos) return {};
    size_t e = line.find_first_of(" \t\n", b);
    return line.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b);
}

}  // namespace lipsync
