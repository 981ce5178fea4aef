// Stands in for the launch program of a package in tests: writes its arguments, its
// working folder and the files there (name, size, mode, modification time, FNV-1a hash)
// to $LAUNCH_RECORD, then exits with $LAUNCH_EXIT.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    const char* record = std::getenv("LAUNCH_RECORD");
    if (!record) return 99;
    FILE* out = std::fopen(record, "w");
    if (!out) return 98;
    for (int i = 0; i < argc; ++i) std::fprintf(out, "arg %s\n", argv[i]);
    char cwd[4096];
    std::fprintf(out, "cwd %s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
    std::vector<std::string> names;
    if (DIR* d = opendir(".")) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        struct stat st {};
        lstat(name.c_str(), &st);
        uint64_t hash = 1469598103934665603ull;
        if (FILE* f = std::fopen(name.c_str(), "rb")) {
            for (int c; (c = std::fgetc(f)) != EOF;) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
            std::fclose(f);
        }
        std::fprintf(out, "file %s %lld %o %lld %016llx\n", name.c_str(), static_cast<long long>(st.st_size),
                     static_cast<unsigned>(st.st_mode & 07777), static_cast<long long>(st.st_mtime),
                     static_cast<unsigned long long>(hash));
    }
    std::fclose(out);
    const char* code = std::getenv("LAUNCH_EXIT");
    return code ? std::atoi(code) : 0;
}
