// The main of the test programs. Without options of its own it runs the
// tests as GoogleTest's main does. With --sb_suite=NAME it runs the cases of
// that suite together in one process forked from this one, once the program
// is loaded and its load-time registrations are done, so the cost of loading
// the program and of the leak check at exit is paid once per suite. Should
// that process fail, each case runs again in a process of its own, and the
// cases that fail by themselves (crash, leak or failed check) are named at
// the end; the program then fails.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The names of the cases of the suite, disabled ones left out.
std::vector<std::string> casesOf(const std::string& suite)
{
    std::vector<std::string> cases;
    const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
    for (int i = 0; i < tests.total_test_suite_count(); ++i) {
        const testing::TestSuite& s = *tests.GetTestSuite(i);
        if (suite != s.name())
            continue;
        for (int j = 0; j < s.total_test_count(); ++j) {
            const char* name = s.GetTestInfo(j)->name();
            if (std::strncmp(name, "DISABLED_", 9) != 0)
                cases.push_back(suite + "." + name);
        }
    }
    return cases;
}

// Why a finished case failed, or an empty text when it passed.
std::string failure(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0 ? "" : "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// On an abort in a forked run (a case that cannot share its process with
// the cases before it aborts there, by design): GoogleTest's capture of
// stdout or stderr, when one is open, writes to a file in /tmp that only its
// reading removes, so the file is removed here before the process dies. A
// death test's process forked from it leaves the files alone: they may be
// its parent's, still open.
pid_t gForkedRun = 0;

void dropCapturedStreams(int signal)
{
    static const char* const kFds[] = {"/proc/self/fd/1", "/proc/self/fd/2"};
    static const char kPrefix[] = "/tmp/gtest_captured_stream.";
    for (const char* fd : kFds) {
        char path[256];
        const ssize_t length = getpid() == gForkedRun ? readlink(fd, path, sizeof path - 1) : -1;
        if (length < ssize_t(sizeof kPrefix - 1))
            continue;
        path[length] = '\0';
        if (std::memcmp(path, kPrefix, sizeof kPrefix - 1) == 0)
            unlink(path);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Runs the tests the filter selects in a process forked from this one; why
// it failed, or an empty text when it passed.
std::string runForked(const std::string& filter)
{
    fflush(stdout);
    fflush(stderr);
    const pid_t child = fork();
    if (child < 0)
        return std::string("fork: ") + strerror(errno);
    if (child == 0) {
        GTEST_FLAG_SET(filter, filter);
        gForkedRun = getpid();
        std::signal(SIGABRT, dropCapturedStreams);
        // exit, not _exit: the leak checker runs at exit.
        exit(RUN_ALL_TESTS());
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return failure(status);
}

// The suite's cases run together in one process. Should that fail, each
// case runs again in a process of its own, so that what is named is a case
// that fails by itself (a leak included), not one that only a case before
// it upset.
int runSuite(const std::string& suite)
{
    const std::vector<std::string> cases = casesOf(suite);
    if (cases.empty()) {
        fprintf(stderr, "no test suite \"%s\"\n", suite.c_str());
        return 1;
    }
    const std::string together = runForked(suite + ".*");
    if (together.empty())
        return 0;
    printf("[ SUITE    ] %s: the cases run together failed (%s); each case again on its own\n", suite.c_str(),
           together.c_str());
    std::vector<std::string> failed;
    for (const std::string& name : cases) {
        const std::string why = runForked(name);
        if (!why.empty())
            failed.push_back(name + " (" + why + ")");
    }
    printf("[ SUITE    ] %s: %zu of %zu cases failed on their own\n", suite.c_str(), failed.size(), cases.size());
    for (const std::string& name : failed)
        printf("[  FAILED  ] %s\n", name.c_str());
    return failed.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // A death test's statement runs in this program started again with the
    // same arguments and GoogleTest's own flag for it: that process runs the
    // one statement, never a suite of its own.
    const bool deathTestChild = !GTEST_FLAG_GET(internal_run_death_test).empty();
    const char prefix[] = "--sb_suite=";
    for (int i = 1; i < argc && !deathTestChild; ++i) {
        if (std::strncmp(argv[i], prefix, sizeof prefix - 1) == 0) {
            const int result = runSuite(argv[i] + sizeof prefix - 1);
            // This process only loaded the program and waited: whatever it
            // allocated, the forked processes inherited and checked at their
            // exit. Leaving without exit handlers skips a second leak scan
            // and the sanitizer's unregistering of every global.
            fflush(stdout);
            fflush(stderr);
            _exit(result);
        }
    }
    return RUN_ALL_TESTS();
}
