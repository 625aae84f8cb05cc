// Loaded ahead of the C library (LD_PRELOAD), holds every rename for
// TEMPELO_RENAME_PAUSE_MS milliseconds, after creating the file that
// TEMPELO_RENAME_SEEN names: a test then knows that a save has named its
// finished file and is about to put it in place, and can kill the program
// in that very moment. Only async-signal-safe calls, as a save makes its
// renames in a child process.
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

extern "C" int renameat(int oldFolder, const char *oldName, int newFolder, const char *newName)
{
    if (const char *seen = std::getenv("TEMPELO_RENAME_SEEN")) {
        const int marker = ::open(seen, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (marker >= 0)
            ::close(marker);
    }
    if (const char *pause = std::getenv("TEMPELO_RENAME_PAUSE_MS")) {
        const long milliseconds = std::atol(pause);
        timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000};
        while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
    }
    using Renameat = int (*)(int, const char *, int, const char *);
    static const auto next = reinterpret_cast<Renameat>(::dlsym(RTLD_NEXT, "renameat"));
    if (!next) {
        errno = ENOSYS;
        return -1;
    }
    return next(oldFolder, oldName, newFolder, newName);
}
