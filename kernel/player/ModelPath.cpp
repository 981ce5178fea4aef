#include "kernel/player/ModelPath.h"

#include <cctype>

#include "platform/io/Paths.h"

namespace kernel {

namespace {

bool StartsNoCase(const std::string& s, const char* prefix) {
    const std::string p = prefix;
    return s.size() >= p.size() && platform::io::EqualsNoCase(s.substr(0, p.size()), p);
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> NormaliseModelPath(const std::string& path) {
    for (const char* refused : {"http:", "ftp:", "gopher:"})
        if (StartsNoCase(path, refused)) return std::nullopt;
    if (StartsNoCase(path, "outbind:")) return path.size() > 9 ? path.substr(9) : std::string();
    if (!StartsNoCase(path, "file:")) return path;
    std::string rest = path.substr(5);
    if (rest.find(':') != std::string::npos) {  // a drive letter follows: drop the slashes
        size_t i = 0;
        while (i < rest.size() && (rest[i] == '/' || rest[i] == '\\')) ++i;
        rest.erase(0, i);
    }
    std::string out;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() + 0 && Hex(rest[i + 1]) >= 0 && Hex(rest[i + 2]) >= 0) {
            const char c = char(Hex(rest[i + 1]) * 16 + Hex(rest[i + 2]));
            if (c == 0) return std::nullopt;  // would cut the path short
            out += c;
            i += 2;
        } else {
            out += rest[i];
        }
    }
    return out;
}

namespace {
std::string Stem(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    return (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? path.substr(0, dot) : path;
}
}  // namespace

std::vector<std::string> ModelPathCandidates(const std::string& path) {
    // A model is always read from its ".TJM" file, whatever extension the caller gave:
    // "face.jpg" names the model "face.TJM", never the photo beside it. Shipped names are
    // lower case, and any other spelling of the extension is found without regard to case.
    const std::string stem = Stem(path);
    std::vector<std::string> out{stem + ".TJM", stem + ".tjm"};
    const std::string found = platform::io::FindCaseInsensitive(stem + ".tjm");
    if (found != out[0] && found != out[1]) out.push_back(found);
    return out;
}

std::vector<std::string> ScriptPathCandidates(const std::string& path) {
    const std::string stem = Stem(path);
    return {stem + ".TPS", stem + ".tps", path};
}

}  // namespace kernel
