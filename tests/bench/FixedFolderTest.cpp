// The fixed folders of the bench's counted runs (FixedFolder.h) and of the
// long soak (scripts/lib/fixed-folder.bash) as another user of the machine
// may have left their names: a link at the lock's name makes no file where
// it leads, a lock or a folder of another user is left as it is and refused
// in one line naming its owner, and a lock held by another process is waited
// for with a line naming the holder.
#include "FixedFolder.h"

#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

// A user no file of the test belongs to.
const uid_t kOtherUser = 12345;

std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One way of taking a fixed folder, started in a process of its own whose
// output goes to out; the process ends 0 when it took the folder.
struct Taker {
    const char* name;
    std::function<void(const std::string& dir)> take;   // runs in the child
};

const Taker kTakers[] = {
    {"the bench's counted runs",
     [](const std::string& dir) {
         const int fd = fixedfolder::TakeFixedFolder(dir, dir + ".lock", stdout);
         fflush(stdout);
         _exit(fd >= 0 ? 0 : 1);
     }},
    {"the long soak",
     [](const std::string& dir) {
         const std::string script = std::string(SB_SOURCE_DIR) + "/scripts/lib/fixed-folder.bash";
         execl("/bin/bash", "bash", "-c", "source \"$0\" && take_fixed_folder \"$1\"", script.c_str(), dir.c_str(),
               static_cast<char*>(nullptr));
         _exit(127);
     }},
};

pid_t start(const Taker& taker, const std::string& dir, const std::string& out)
{
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            _exit(126);
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        close(fd);
        taker.take(dir);
    }
    return child;
}

int finish(pid_t child)
{
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FixedFolder, WhatAnotherUserLeftAtTheFixedNamesIsLeftAsItIs)
{
    struct Case {
        const char* kind;
        std::function<void(const scratch::ScratchDir& d)> leave;
        bool otherUser;       // needs a file of another user (root only)
        std::string said;     // in the refusal line after the name
        const char* refused;  // the name the line gives
    };
    const Case cases[] = {
        {"a link at the lock's name to a missing file",
         [](const scratch::ScratchDir& d) { ASSERT_EQ(symlink(d.path("made").c_str(), d.path("fixed.lock").c_str()), 0); },
         false, " is not this user's lock (a link of ", "fixed.lock"},
        {"a link at the lock's name to a file",
         [](const scratch::ScratchDir& d) {
             std::ofstream(d.path("victim")) << "victim\n";
             ASSERT_EQ(symlink(d.path("victim").c_str(), d.path("fixed.lock").c_str()), 0);
         },
         false, " is not this user's lock (a link of ", "fixed.lock"},
        {"a lock of another user",
         [](const scratch::ScratchDir& d) {
             std::ofstream(d.path("fixed.lock")) << "";
             ASSERT_EQ(chown(d.path("fixed.lock").c_str(), kOtherUser, kOtherUser), 0);
         },
         true, " is not this user's lock (a file of 12345", "fixed.lock"},
        {"a folder of another user",
         [](const scratch::ScratchDir& d) {
             ASSERT_EQ(mkdir(d.path("fixed").c_str(), 0755), 0);
             std::ofstream(d.path("fixed/theirs")) << "theirs\n";
             ASSERT_EQ(chown(d.path("fixed").c_str(), kOtherUser, kOtherUser), 0);
         },
         true, " is not this user's (it belongs to 12345", "fixed"},
    };
    for (const Taker& taker : kTakers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(taker.name) + ", " + c.kind);
            if (c.otherUser && geteuid() != 0) {
                printf("skipped without root (no file can be given to another user): %s\n", c.kind);
                continue;
            }
            scratch::ScratchDir d("sbfixed");
            c.leave(d);
            const std::string out = d.path("out.txt");
            EXPECT_EQ(finish(start(taker, d.path("fixed"), out)), 1);
            const std::string said = contentOf(out);
            EXPECT_NE(said.find(d.path(c.refused) + c.said), std::string::npos) << said;
            EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
            EXPECT_NE(access(d.path("made").c_str(), F_OK), 0);
            if (access(d.path("victim").c_str(), F_OK) == 0) {
                EXPECT_EQ(contentOf(d.path("victim")), "victim\n");
            }
            if (access(d.path("fixed").c_str(), F_OK) == 0) {
                EXPECT_EQ(contentOf(d.path("fixed/theirs")), "theirs\n");
            }
        }
    }
}

// Nothing at the names: the lock is made, a regular file of this user's, and
// taken; a folder of this user's at the name is taken too.
TEST(FixedFolder, FreeNamesAreTaken)
{
    for (const Taker& taker : kTakers) {
        SCOPED_TRACE(taker.name);
        scratch::ScratchDir d("sbfixed");
        EXPECT_EQ(finish(start(taker, d.path("fixed"), d.path("out.txt"))), 0) << contentOf(d.path("out.txt"));
        struct stat lock;
        ASSERT_EQ(lstat(d.path("fixed.lock").c_str(), &lock), 0);
        EXPECT_TRUE(S_ISREG(lock.st_mode));
        EXPECT_EQ(lock.st_uid, geteuid());
        ASSERT_EQ(mkdir(d.path("fixed").c_str(), 0755), 0);
        EXPECT_EQ(finish(start(taker, d.path("fixed"), d.path("out.txt"))), 0) << contentOf(d.path("out.txt"));
    }
}

// A lock held by another process: the taker says who holds it and takes the
// folder once it is let go.
TEST(FixedFolder, AHeldLockIsWaitedForNamingItsHolder)
{
    for (const Taker& taker : kTakers) {
        SCOPED_TRACE(taker.name);
        scratch::ScratchDir d("sbfixed");
        int held[2], release[2];
        ASSERT_EQ(pipe(held), 0);
        ASSERT_EQ(pipe(release), 0);
        fflush(nullptr);
        const pid_t holder = fork();
        if (holder == 0) {
            const int fd = open(d.path("fixed.lock").c_str(), O_RDWR | O_CREAT, 0644);
            const bool locked = fd >= 0 && flock(fd, LOCK_EX) == 0;
            char byte = locked ? 'y' : 'n';
            (void)!write(held[1], &byte, 1);
            (void)!read(release[0], &byte, 1);
            _exit(locked ? 0 : 1);
        }
        char byte = 0;
        ASSERT_EQ(read(held[0], &byte, 1), 1);
        ASSERT_EQ(byte, 'y');
        const std::string out = d.path("out.txt");
        const pid_t child = start(taker, d.path("fixed"), out);
        // The line comes before the taker blocks; it waits until let go.
        const std::string line = "waiting for " + d.path("fixed.lock") + ", held by process " + std::to_string(holder);
        for (int polls = 0; contentOf(out).find(line) == std::string::npos && polls < 60000; ++polls)
            usleep(1000);
        EXPECT_NE(contentOf(out).find(line), std::string::npos) << contentOf(out);
        ASSERT_EQ(write(release[1], "x", 1), 1);
        EXPECT_EQ(finish(holder), 0);
        EXPECT_EQ(finish(child), 0) << contentOf(out);
        for (int fd : {held[0], held[1], release[0], release[1]})
            close(fd);
    }
}

} // namespace
