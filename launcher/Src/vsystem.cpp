#include "vsystem.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int vsystem(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& word : arguments)
        line += (line.empty() ? "" : " ") + word;
    printf("vsystem: %s\n", line.c_str());
    if (arguments.empty())
        return -1;
    // Built before the fork: the child only executes.
    std::vector<char*> argv;
    for (const std::string& word : arguments)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // What was printed comes before anything the program prints.
    fflush(stdout);
    fflush(stderr);
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        execvp(argv[0], argv.data());
        // Never back into the launcher: the parent's objects are not the
        // child's to tear down.
        _exit(127);
    }
    int status = 0;
    pid_t ended;
    do {
        ended = waitpid(child, &status, 0);
    } while (ended < 0 && errno == EINTR);
    if (ended != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
