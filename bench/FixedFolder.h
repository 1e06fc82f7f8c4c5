// A folder at a fixed name in the shared temporary folder, taken under a lock
// beside it: both names can be taken first by another user of the machine,
// so the lock is opened without following a link, and a lock or a folder
// that is not this user's is refused (left as it is) rather than used.
#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace fixedfolder {

// A user as a line names it: "name (uid)", or the uid alone.
inline std::string UserOf(uid_t uid)
{
    passwd entry{}, *found = nullptr;
    char buffer[1024];
    std::string name = std::to_string(uid);
    if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        name = std::string(found->pw_name) + " (" + name + ")";
    return name;
}

// Who holds the lock on the file open at fd: "process PID of USER" for each
// holder /proc/locks names for its inode; "another process" when none is
// found there.
inline std::string LockHolder(int fd)
{
    struct stat file;
    if (fstat(fd, &file) != 0)
        return "another process";
    const std::string inode = ":" + std::to_string(file.st_ino);
    std::ifstream locks("/proc/locks");
    std::string holders;
    for (std::string line; std::getline(locks, line);) {
        // "1: FLOCK  ADVISORY  WRITE 4242 fd:01:123456 0 EOF"; a waiter's line has "->".
        std::istringstream fields(line);
        std::string id, kind, mode, access, device;
        long pid = 0;
        if (!(fields >> id >> kind >> mode >> access >> pid >> device) || kind != "FLOCK")
            continue;
        if (device.size() < inode.size() || device.compare(device.size() - inode.size(), inode.size(), inode) != 0)
            continue;
        struct stat process;
        const std::string owner = stat(("/proc/" + std::to_string(pid)).c_str(), &process) == 0
                                      ? UserOf(process.st_uid)
                                      : std::string("a user not known here");
        holders += (holders.empty() ? "" : ", ") + ("process " + std::to_string(pid) + " of " + owner);
    }
    return holders.empty() ? "another process" : holders;
}

// Takes folder for this process under the lock file lock: the lock is made
// without following a link (a link at its name would make a file wherever it
// points), it must be this user's regular file, and a lock held by another
// process is waited for with one line naming the holder. Then a folder (or
// anything else) at folder that is not this user's is left as it is. The
// lock's descriptor, held until it is closed; -1 with one line on out naming
// what was refused and its owner.
inline int TakeFixedFolder(const std::string& folder, const std::string& lock, FILE* out = stdout)
{
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    struct stat info;
    if (fd < 0) {
        const int error = errno;
        if (lstat(lock.c_str(), &info) == 0)
            fprintf(out, "%s is not this user's lock (%s of %s): refused\n", lock.c_str(),
                    S_ISLNK(info.st_mode) ? "a link" : "a file", UserOf(info.st_uid).c_str());
        else
            fprintf(out, "%s cannot be made: %s\n", lock.c_str(), strerror(error));
        fflush(out);
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
        fprintf(out, "%s is not this user's lock (a file of %s): refused\n", lock.c_str(), UserOf(info.st_uid).c_str());
        fflush(out);
        close(fd);
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        fprintf(out, "waiting for %s, held by %s\n", lock.c_str(), LockHolder(fd).c_str());
        fflush(out);
        if (flock(fd, LOCK_EX) != 0) {
            close(fd);
            return -1;
        }
    }
    if (lstat(folder.c_str(), &info) == 0 && info.st_uid != geteuid()) {
        fprintf(out, "%s is not this user's (it belongs to %s): left as it is, refused\n", folder.c_str(),
                UserOf(info.st_uid).c_str());
        fflush(out);
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace fixedfolder
