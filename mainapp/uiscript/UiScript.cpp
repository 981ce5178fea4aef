/*
 * Parses a UI script line by line into commands. Each line is cut into words, blank and "#" lines
 * are skipped, and the verb and its argument count are checked. A UiCommand is then built that
 * carries its line number, its words and a number. The first bad line stops parsing with "N: why".
 * LoadUiScript reads a file, hands the text to ParseUiScript and puts the path in front of any
 * error.
 */
#include "mainapp/uiscript/UiScript.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace mainapp::uiscript {

namespace {

// Splits off words: blanks separate, double quotes hold blanks. False for an open quote.
bool Words(std::string_view text, std::vector<std::string>* out) {
    // A quoted word ends at the next quote even with no blank after it, so "ab"cd gives the two
    // words ab and cd. An empty pair "" gives an empty word, and a quote inside an unquoted word
    // stays part of that word.
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= text.size()) break;
        std::string word;
        if (text[i] == '"') {
            const size_t end = text.find('"', i + 1);
            if (end == std::string_view::npos) return false;
            word = std::string(text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            const size_t end = text.find_first_of(" \t", i);
            word = std::string(text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
            i = end == std::string_view::npos ? text.size() : end;
        }
        out->push_back(std::move(word));
    }
    return true;
}

// The whole word has to be read. "12x", a negative value and a value too big for an int all fail.
bool Number(const std::string& word, int* out) {
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *out);
    return ec == std::errc() && end == word.data() + word.size() && *out >= 0;
}

// The rest of the line after its first `skip` words, with "\n" as a line break.
std::string Rest(std::string_view line, int skip) {
    // Words are skipped by blanks alone, ignoring quotes, and then exactly one blank is dropped.
    // For "type Name  hi" with skip 2, the result is " hi", which keeps the second blank.
    size_t i = 0;
    for (int k = 0; k < skip; ++k) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    if (i < line.size()) ++i;  // the one blank after the last word
    std::string text(line.substr(std::min(i, line.size())));
    // Quotes are removed only when both the first and the last character are quotes; the
    // two-character "\n" then becomes a newline, and any other backslash stays.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    std::string out;
    for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\\' && k + 1 < text.size() && text[k + 1] == 'n') {
            out += '\n';
            ++k;
        } else {
            out += text[k];
        }
    }
    return out;
}

}  // namespace

std::optional<std::vector<UiCommand>> ParseUiScript(std::string_view text, std::string* error) {
    std::vector<UiCommand> commands;
    int lineNumber = 0;
    size_t start = 0;
    // The <= lets a last line with no newline be read; the break when end reaches the text's size
    // stops the loop there, so start never moves past the end.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Blank and comment lines are counted too, so both c.line and the line in an error match
        // the line in the file.
        ++lineNumber;
        // CRLF files are handled by dropping a trailing CR before the words are split.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<std::string> w;
        auto fail = [&](const std::string& why) -> std::optional<std::vector<UiCommand>> {
            if (error) *error = std::to_string(lineNumber) + ": " + why;
            return std::nullopt;
        };
        if (!Words(line, &w)) return fail("a quote is not closed");
        if (w.empty() || w[0][0] == '#') {
            if (end == text.size()) break;
            continue;
        }
        UiCommand c;
        c.line = lineNumber;
        const std::string& verb = w[0];
        const size_t args = w.size() - 1;
        if (verb == "page") {
            c.verb = Verb::Page;
            if (args != 1) return fail("use: page N");
            // Page numbers run from 0 to 6; a word that is not a number fails with the same
            // message.
            if (!Number(w[1], &c.number) || c.number > 6) return fail("no page " + w[1] + " (0 to 6)");
        } else if (verb == "click" || verb == "select") {
            c.verb = verb == "click" ? Verb::Click : Verb::Select;
            if (args != 1) return fail("use: " + verb + (verb == "click" ? " CHILD" : " NAME"));
            c.words = {w[1]};
        } else if (verb == "type" || verb == "combo") {
            c.verb = verb == "type" ? Verb::Type : Verb::Combo;
            if (args < 1) return fail("use: " + verb + " CHILD TEXT");
            // For type, the text may be empty ("type Name" gives ""); combo rejects an empty text.
            c.words = {w[1], Rest(line, 2)};
            if (c.verb == Verb::Combo && c.words[1].empty()) return fail("use: combo CHILD TEXT");
        } else if (verb == "wait") {
            c.verb = Verb::Wait;
            if (args != 1 || !Number(w[1], &c.number)) return fail("use: wait MS");
        } else if (verb == "shot") {
            c.verb = Verb::Shot;
            if (args != 1) return fail("use: shot PNG");
            c.words = {w[1]};
        } else if (verb == "quit") {
            c.verb = Verb::Quit;
            if (args != 0) return fail("use: quit");
        } else if (verb == "answer") {
            if (args < 2) return fail("use: answer open|save PATH... or answer box ANSWER");
            const std::string& kind = w[1];
            if (kind == "open") {
                c.verb = Verb::AnswerOpen;
                // args of at least 2 ensures that "answer open" has at least one path.
                c.words.assign(w.begin() + 2, w.end());
            } else if (kind == "save") {
                c.verb = Verb::AnswerSave;
                if (args != 2) return fail("use: answer save PATH");
                c.words = {w[2]};
            } else if (kind == "box") {
                c.verb = Verb::AnswerBox;
                if (args != 2) return fail("use: answer box ok|yes|no|yesall|cancel");
                const std::pair<const char*, int> answers[] = {
                    {"ok", kAnswerOk}, {"yes", kAnswerYes}, {"no", kAnswerNo}, {"yesall", kAnswerYesAll},
                    {"cancel", kAnswerCancel}};
                // 0 marks that no word matched, so a word outside the table fails on the next
                // check.
                c.number = 0;
                for (const auto& [name, id] : answers)
                    if (w[2] == name) c.number = id;
                if (!c.number) return fail("no box answer " + w[2] + " (ok, yes, no, yesall or cancel)");
            } else {
                return fail("answer what? " + kind + " (open, save or box)");
            }
        } else {
            return fail("unknown command " + verb);
        }
        commands.push_back(std::move(c));
        // Stops after the last line, so text with no newline at its end is not read a second time.
        if (end == text.size()) break;
    }
    return commands;
}

std::optional<std::vector<UiCommand>> LoadUiScript(const std::string& path, std::string* error) {
    // The file is read in binary so that CR characters reach the parser, which removes them per
    // line.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    auto commands = ParseUiScript(text.str(), &why);
    // The parser's "N: why" follows the colon, giving "path:N: why"; a file that cannot be opened
    // gives "path: cannot be read" instead.
    if (!commands && error) *error = path + ":" + why;
    return commands;
}

}  // namespace mainapp::uiscript
