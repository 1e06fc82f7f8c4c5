// What content names stays in the title: a script, the configuration's base
// folders and a folder link in the title reach no file outside the title's
// folder and the player's; each run ends as the host says and writes the
// progress file.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#if defined(STORYBOOK_MODULE) && defined(SB_SAMPLE_DIR)

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace title_folders_run_test {
namespace {

namespace fs = std::filesystem;

// Every file under the folder, by its path relative to it.
std::vector<std::string> filesUnder(const fs::path& folder)
{
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        files.push_back(fs::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

// A real copy of a folder of the sample without its scene caches.
void copyWithoutCaches(const fs::path& from, const fs::path& to)
{
    fs::copy(from, to, fs::copy_options::recursive);
    for (const std::string& file : filesUnder(to))
        if (fs::path(file).extension() == ".xub")
            fs::remove(to / file);
}

hostrun::HostResult runTitle(const std::string& title, int frames)
{
    return hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + title +
                                          "/out --frames " + std::to_string(frames) + " --quiet");
}

// The outside check's script: dofile, loadfile and RunFile on an absolute
// name, on names that climb to it, and on names holding a NUL (cut there
// before they reach a file). None runs the probe, a refusal is a line naming
// it, and the script goes on.
TEST(TitleFoldersRun, AScriptRunsNoFileOutsideTheTitle)
{
    const std::string outside = hostrun::makeTempDir();
    std::ofstream(outside + "/probe.lua") << "TracePrint('PROBE RAN')\n";
    std::string script = "OUTSIDE = '" + outside + "'\n";
    std::ifstream in(std::string(SB_SOURCE_DIR) + "/tests/host/fixtures/script-absolute.lua");
    std::string line;
    std::getline(in, line);   // the fixture's own OUTSIDE line
    while (std::getline(in, line))
        script += line + "\n";
    const std::string title = hostrun::sampleTitleWithScript(script);

    const hostrun::HostResult result = runTitle(title, 300);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output.find("PROBE RAN"), std::string::npos) << result.output;
    hostrun::expectInOrder(result.output, {outside + "/probe.lua lies outside the title folder: refused",
                                           "[Script Trace]: PATH: done"});
    for (const char* tag : {"dofile-abs", "loadfile-abs", "RunFile-abs", "dofile-climb", "RunFile-climb",
                            "dofile-nul", "loadfile-nul"}) {
        const size_t at = result.output.find(std::string("PATH ") + tag + ": ");
        ASSERT_NE(at, std::string::npos) << tag << "\n" << result.output;
        const std::string said = result.output.substr(at, result.output.find('\n', at) - at);
        EXPECT_TRUE(said.find("ok=false") != std::string::npos || said.find("ok=true nil") != std::string::npos)
            << said;
    }
    EXPECT_EQ(filesUnder(outside), std::vector<std::string>{"probe.lua"});
    EXPECT_TRUE(fs::exists(title + "/out/players/1/storybook/Book.dat"));
}

// Configuration base folders named by absolute paths outside the title:
// nothing is read from there, no scene cache is written there, and the book
// that cannot load ends the run with the host's code for it.
TEST(TitleFoldersRun, AbsoluteConfiguredFoldersOutsideTheTitleAreRefused)
{
    const std::string outside = hostrun::makeTempDir();
    copyWithoutCaches(fs::path(SB_SAMPLE_DIR) / "Data/UI", outside + "/UI");
    fs::copy(fs::path(SB_SAMPLE_DIR) / "Data/Sample/Book.xml", outside + "/Book.xml");
    const std::vector<std::string> before = filesUnder(outside);
    struct Case {
        std::map<std::string, std::string> config;
        std::string refused;
    };
    const Case cases[] = {
        {{{"Root.UIBasePath", outside + "/UI/"}, {"Book.Sample.LoadingScene.XuiBasePath", outside + "/UI/"}},
         outside + "/UI/Skin.xui"},
        {{{"Book.Sample.BookStructPath", outside + "/Book.xml"}}, outside + "/Book.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        hostrun::TitleCopy copy;
        copy.config = c.config;
        const std::string title = hostrun::linkedSampleTitle(copy);
        const hostrun::HostResult result = runTitle(title, 30);
        EXPECT_EQ(result.status, 4) << result.output;
        EXPECT_NE(result.output.find(c.refused + " lies outside the title folder: refused"), std::string::npos)
            << result.output;
        EXPECT_EQ(filesUnder(outside), before);
    }
}

// A folder of the title linked to a folder outside it: its scenes are read
// through the link (copies of a title are made of links), but their caches
// are not written into the outside folder.
TEST(TitleFoldersRun, NoSceneCacheIsWrittenThroughAFolderLink)
{
    const std::string outside = hostrun::makeTempDir();
    copyWithoutCaches(fs::path(SB_SAMPLE_DIR) / "Data/Sample/Spread1", outside + "/Spread1");
    const std::vector<std::string> before = filesUnder(outside);
    const std::string title = hostrun::linkedSampleTitle();
    fs::remove_all(title + "/Data/Sample/Spread1");
    fs::create_directory_symlink(outside + "/Spread1", title + "/Data/Sample/Spread1");

    const hostrun::HostResult result = runTitle(title, 120);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("Data/Sample/Spread1/S1.xub lies outside the title and player folders: writing "
                                 "refused"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(filesUnder(outside), before);
    EXPECT_TRUE(fs::exists(title + "/out/players/1/storybook/Book.dat"));
}

} // namespace
} // namespace title_folders_run_test

#endif // STORYBOOK_MODULE && SB_SAMPLE_DIR
