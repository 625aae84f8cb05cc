// Loaded ahead of the C library (LD_PRELOAD), makes flock fail on every
// folder as a home on NFS does, where flock is emulated by byte-range locks:
// with the error number that TEMPELO_FLOCK_ERRNO gives (ENOLCK unless set).
// Files lock as usual, so the toolkit's own lock files are left alone. Where
// TEMPELO_FLOCK_SEEN names a file, each refusal creates it, so that a test
// knows the library was in place.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>
#include <sys/stat.h>

extern "C" int flock(int fd, int operation)
{
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        if (const char *seen = std::getenv("TEMPELO_FLOCK_SEEN")) {
            if (std::FILE *marker = std::fopen(seen, "a"))
                std::fclose(marker);
        }
        const char *number = std::getenv("TEMPELO_FLOCK_ERRNO");
        errno = number ? std::atoi(number) : ENOLCK;
        return -1;
    }
    using Flock = int (*)(int, int);
    static const auto next = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    if (!next) {
        errno = ENOSYS;
        return -1;
    }
    return next(fd, operation);
}
