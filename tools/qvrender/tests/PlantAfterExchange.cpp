// Preloaded into qvrender by its tests: right after the output folder is exchanged for the
// finished render, writes the file QV_PLANT_NAME (holding "planted\n") into the folder that
// was exchanged out, as a program working in the output folder would just then.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    using Rename = int (*)(int, const char*, int, const char*, unsigned int);
    static const Rename real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "renameat2"));
    const int result = real(fromDir, from, toDir, to, flags);
    const char* name = std::getenv("QV_PLANT_NAME");
    if (result == 0 && (flags & RENAME_EXCHANGE) && name) {
        const std::string path = std::string(from) + "/" + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            if (::write(fd, "planted\n", 8) != 8) ::unlink(path.c_str());
            ::close(fd);
        }
    }
    return result;
}
