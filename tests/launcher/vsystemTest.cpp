// Running a system program without a shell: its exit status, a program that
// cannot be executed, one ended by a signal, and arguments that a shell
// would have split or run.
#include "vsystem.h"

#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(VSystem, GivesTheProgramsExitStatusAndKeepsEachArgumentWhole)
{
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    const Case cases[] = {
        {{"true"}, 0},
        {{"false"}, 1},
        {{"sh", "-c", "exit 7"}, 7},
        {{"no such program of the launcher"}, 127},
        {{"sh", "-c", "kill -9 $$"}, -1},
        {{}, -1},
    };
    const pid_t parent = getpid();
    for (const Case& c : cases) {
        EXPECT_EQ(c.status, vsystem(c.arguments)) << (c.arguments.empty() ? "" : c.arguments.back());
        // A child that could not execute never came back into the caller.
        ASSERT_EQ(parent, getpid());
    }

    scratch::ScratchDir dir("vsystem");
    const std::string odd = dir.path() + "/a b; touch made $(touch made2)";
    EXPECT_EQ(0, vsystem({"mkdir", "--", odd}));
    EXPECT_TRUE(std::filesystem::is_directory(odd));
    EXPECT_EQ(std::vector<std::string>{"a b; touch made $(touch made2)"}, [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }());
}

} // namespace
