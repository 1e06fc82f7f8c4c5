// The main of the test programs. Without options of its own it runs the
// tests as GoogleTest's main does. With --sb_suite=NAME it runs each case of
// that suite in a process of its own, forked from this one once the program
// is loaded and its load-time registrations are done: every case starts from
// the same state as a fresh process, without paying for the program's load
// again. A case that fails, crashes or leaks is named at the end, and the
// program then fails.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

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

int runEachCase(const std::string& suite)
{
    const std::vector<std::string> cases = casesOf(suite);
    if (cases.empty()) {
        fprintf(stderr, "no test suite \"%s\"\n", suite.c_str());
        return 1;
    }
    std::vector<std::string> failed;
    for (const std::string& name : cases) {
        fflush(stdout);
        fflush(stderr);
        const pid_t child = fork();
        if (child < 0) {
            perror("fork");
            return 1;
        }
        if (child == 0) {
            GTEST_FLAG_SET(filter, name);
            // exit, not _exit: the leak checker runs at exit.
            exit(RUN_ALL_TESTS());
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0) {
        }
        const std::string why = failure(status);
        if (!why.empty())
            failed.push_back(name + " (" + why + ")");
    }
    printf("[ SUITE    ] %s: %zu cases, each in its own process, %zu failed\n", suite.c_str(), cases.size(),
           failed.size());
    for (const std::string& name : failed)
        printf("[  FAILED  ] %s\n", name.c_str());
    return failed.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const char prefix[] = "--sb_suite=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, sizeof prefix - 1) == 0)
            return runEachCase(argv[i] + sizeof prefix - 1);
    }
    return RUN_ALL_TESTS();
}
