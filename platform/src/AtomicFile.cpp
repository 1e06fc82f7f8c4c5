// Atomic writes: the data goes to "<path>.tmpXXXXXX" in the target's folder,
// which is flushed, synced and renamed over the target on close. A crash or a
// failed write before the rename leaves the old file whole.
#include "Selk/AtomicFile.h"
#include "Selk/RegularFile.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct Pending {
    std::string target;
    std::string temp;
};

std::mutex gLock;
std::map<FILE*, Pending>& pending()
{
    static std::map<FILE*, Pending> files;
    return files;
}

// The process's file-creation mask, read without changing it.
mode_t currentUmask()
{
    if (FILE* status = fopen("/proc/self/status", "r")) {
        char line[128];
        unsigned mask = 0;
        bool found = false;
        while (!found && fgets(line, sizeof line, status))
            found = sscanf(line, "Umask: %o", &mask) == 1;
        fclose(status);
        if (found)
            return static_cast<mode_t>(mask);
    }
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// The mode the committed file should have: a replaced file keeps its own, a
// new one gets what a plain create would give it (mkstemp makes 0600). A
// link at the name is replaced, not its target: its target's mode is not
// taken.
mode_t targetMode(const char* path)
{
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    return 0666 & ~currentUmask();
}

bool takePending(FILE* stream, Pending& out)
{
    std::lock_guard<std::mutex> guard(gLock);
    auto it = pending().find(stream);
    if (it == pending().end())
        return false;
    out = it->second;
    pending().erase(it);
    return true;
}
} // namespace

FILE* fopenAtomic(const char* path, const char* mode)
{
    if (!path || !mode || !*path)
        return nullptr;
    bool writes = strchr(mode, 'w') || strchr(mode, 'a') || strchr(mode, '+');
    if (!writes)
        return fopen(path, mode);

    std::string temp = std::string(path) + ".tmpXXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0)
        return nullptr;
    fchmod(fd, targetMode(path));
    FILE* stream = fdopen(fd, "w+b");
    if (!stream) {
        close(fd);
        unlink(temp.c_str());
        return nullptr;
    }
    // Append and update modes start from the old contents.
    if (strchr(mode, 'a') || strchr(mode, '+')) {
        if (FILE* old = FopenRegularFile(path, "rb", nullptr)) {
            char buffer[8192];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, old)) > 0)
                fwrite(buffer, 1, n, stream);
            fclose(old);
            if (!strchr(mode, 'a'))
                rewind(stream);
        }
    }
    std::lock_guard<std::mutex> guard(gLock);
    pending()[stream] = Pending{path, temp};
    return stream;
}

int fcloseAtomic(FILE* stream)
{
    if (!stream)
        return EOF;
    Pending file;
    if (!takePending(stream, file))
        return fclose(stream);
    bool ok = fflush(stream) == 0 && !ferror(stream) && fsync(fileno(stream)) == 0;
    ok = fclose(stream) == 0 && ok;
    if (ok && rename(file.temp.c_str(), file.target.c_str()) == 0)
        return 0;
    unlink(file.temp.c_str());
    return EOF;
}

void fabortAtomic(FILE* stream)
{
    if (!stream)
        return;
    Pending file;
    bool isPending = takePending(stream, file);
    fclose(stream);
    if (isPending)
        unlink(file.temp.c_str());
}
