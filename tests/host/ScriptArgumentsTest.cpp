// The scripts of scripts/ as a new user first meets them: --help prints the
// usage and an option a script does not know is refused with exit code 2,
// and neither builds, installs, deletes or runs anything.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace script_arguments_test {
namespace {

namespace fs = std::filesystem;

// A stand-in for a tool, in the repository's tools/, with that shell text.
void writeTool(const std::string& repo, const std::string& tool, const std::string& text)
{
    const std::string path = repo + "/tools/" + tool;
    std::ofstream(path) << text;
    fs::permissions(path, fs::perms::owner_exec, fs::perm_options::add);
}

// A copy of the repository's scripts, in the folder given or a new scratch
// folder, with stand-ins first on PATH for the tools that build, install or
// run: each leaves a mark when it runs.
std::string repositoryWithScripts(std::string repo = "")
{
    if (repo.empty())
        repo = hostrun::makeTempDir();
    fs::create_directories(fs::path(repo) / "tools");
    fs::copy(fs::path(SB_SOURCE_DIR) / "scripts", fs::path(repo) / "scripts", fs::copy_options::recursive);
    for (const char* tool : {"cmake", "ninja", "apt-get", "dpkg-query", "sudo", "clang", "clang++", "taskset"})
        writeTool(repo, tool, std::string("#!/bin/sh\ntouch \"$(dirname \"$0\")/../") + tool + "-ran\"\nexit 1\n");
    return repo;
}

hostrun::HostResult runScript(const std::string& repo, const std::string& script, const std::string& args)
{
    return hostrun::runCommand("cd " + hostrun::quoted(repo) + " && PATH=" + hostrun::quoted(repo + "/tools") +
                               ":$PATH scripts/" + script + " " + args);
}

// What the scripts left in the repository beside its scripts and stand-ins.
std::string leftBehind(const std::string& repo)
{
    std::string found;
    for (const auto& entry : fs::directory_iterator(repo)) {
        const std::string name = entry.path().filename();
        if (name != "scripts" && name != "tools")
            found += name + " ";
    }
    return found;
}

TEST(ScriptArguments, EveryScriptPrintsItsUsageAndRefusesAnUnknownOption)
{
    const std::string repo = repositoryWithScripts();
    int scripts = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(repo) / "scripts")) {
        struct stat st;
        if (!entry.is_regular_file() || stat(entry.path().c_str(), &st) != 0 || !(st.st_mode & S_IXUSR))
            continue;
        ++scripts;
        const std::string script = entry.path().filename();
        for (const char* help : {"--help", "-h"}) {
            const hostrun::HostResult run = runScript(repo, script, help);
            EXPECT_EQ(run.status, 0) << script << " " << help << "\n" << run.output;
            EXPECT_GT(run.output.size(), 40u) << script << " " << help << "\n" << run.output;
        }
        const hostrun::HostResult run = runScript(repo, script, "--bogus");
        EXPECT_EQ(run.status, 2) << script << "\n" << run.output;
        EXPECT_NE(run.output.find("--bogus"), std::string::npos) << script << "\n" << run.output;
        EXPECT_EQ(run.output.find("Traceback"), std::string::npos) << script << "\n" << run.output;
        EXPECT_EQ(leftBehind(repo), "") << script;
    }
    EXPECT_GT(scripts, 0);
}

// Arguments that the scripts used to take for something else: the fuzz
// script took --help for its seconds, the test script handed ctest options
// that it ignores, include-loops took a path for a folder name.
TEST(ScriptArguments, MisplacedOrMistypedArgumentsAreRefusedBeforeAnyWork)
{
    const std::string repo = repositoryWithScripts();
    const struct {
        const char* script;
        const char* args;
        int status;
        const char* says;
    } cases[] = {
        {"fuzz", "10 --help", 0, "Usage: scripts/fuzz [SECONDS] [NAME...]"},
        {"fuzz", "ten", 2, "SECONDS must be a whole number, got ten"},
        {"fuzz", "10 NoSuchTarget", 2, "no fuzz target NoSuchTarget"},
        {"test", "--clang --help", 0, "Usage: scripts/test [--clang]"},
        {"run", "--frames 10 --help", 0, "Builds the title optimised"},
        {"test", "-R x --clang", 2, "unknown option --clang"},
        {"test", "-R x --output-on-failre", 2, "unknown option --output-on-failre"},
        {"bench", "--benchmark_filter=Lua --full", 2, "--full goes first"},
        {"soak", "--sanitize 7", 2, "needs SEED and FRAMES"},
        {"check-readme", "--except", 2, "--except needs a regular expression"},
        {"setup", "now", 2, "unexpected argument now"},
        {"include-loops", "nosuch/IStage", 2, "not a folder of"},
        {"make-sample-tixbase", "a b c", 2, "unrecognized arguments: c"},
    };
    for (const auto& c : cases) {
        const hostrun::HostResult run = runScript(repo, c.script, c.args);
        EXPECT_EQ(run.status, c.status) << c.script << " " << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.script << " " << c.args << "\n" << run.output;
        EXPECT_EQ(leftBehind(repo), "") << c.script << " " << c.args;
    }
}

// include-loops takes a folder of storybook/ by its name or by its path.
TEST(ScriptArguments, IncludeLoopsTakesANameOrAPath)
{
    const std::string script = hostrun::quoted(std::string(SB_SOURCE_DIR) + "/scripts/include-loops");
    for (const std::string& folder : {std::string("GEBase"), std::string(SB_SOURCE_DIR) + "/storybook/GEBase/"}) {
        const hostrun::HostResult run = hostrun::runCommand(script + " " + hostrun::quoted(folder));
        EXPECT_EQ(run.status, 0) << folder << "\n" << run.output;
        EXPECT_EQ(run.output.rfind("GEBase: ", 0), 0u) << folder << "\n" << run.output;
    }
}

// compile-alone compiles each source the build lists, also where the
// checkout's path holds a blank and the build quotes the source's path, and
// names the source that does not compile.
TEST(ScriptArguments, CompileAloneTakesSourcesWhosePathHoldsABlank)
{
    const std::string repo = repositoryWithScripts(hostrun::makeTempDir() + "/a checkout");
    fs::create_directories(fs::path(repo) / "build/default");
    std::ofstream(repo + "/good.cpp") << "int good() { return 1; }\n";
    std::ofstream(repo + "/bad.cpp") << "int bad() { return undeclaredName; }\n";
    // The configuration is taken as done; the build lists the two compile
    // commands as a build in that checkout would.
    writeTool(repo, "cmake", "#!/bin/sh\nexit 0\n");
    writeTool(repo, "ninja",
              "#!/bin/sh\necho \"c++ -o good.o -c '" + repo + "/good.cpp'\"\necho \"c++ -o bad.o -c '" + repo +
                  "/bad.cpp'\"\n");
    const hostrun::HostResult run = runScript(repo, "compile-alone", "");
    EXPECT_EQ(1, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("a source does not compile on its own (of 2)")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("bad.cpp")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("undeclaredName")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("good.cpp")) << run.output;
}

} // namespace
} // namespace script_arguments_test
