// A players' folder left by an earlier run whose usage log, named logs and
// progress file were replaced by links to files outside it (or by links to
// nothing, or by other names of outside files), or whose player's folder is
// a link to a folder outside: the title runs on, and what the links lead to
// stays as it was.
#include <gtest/gtest.h>

#include "PlayersOutside.h"
#include "host/HostRunSupport.h"

#if defined(STORYBOOK_MODULE) && defined(SB_SAMPLE_DIR)

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace players_folder_links_run_test {
namespace {

namespace fs = std::filesystem;

using players_outside::filesUnder;

hostrun::HostResult runTitle(const std::string& title, const std::string& players)
{
    return hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + title +
                                          "/out --player " + players + " --frames 120 --quiet");
}

TEST(PlayersFolderLinksRun, LinksInThePlayersFolderLeaveWhatTheyLeadToAsItWas)
{
    const std::string title = hostrun::linkedSampleTitle();
    const std::string players = hostrun::makeTempDir() + "/players";
    ASSERT_EQ(runTitle(title, players).status, 0);
    const char* const written[] = {"1/UsageLog.txt", "1/storybook/Book.dat", "1/storybook/CommonLog",
                                   "1/storybook/SoundLog"};
    struct Case {
        const char* kind;
        std::function<int(const std::string& target, const std::string& name)> make;
        bool victims;   // whether the targets exist
    };
    const Case cases[] = {
        {"symbolic links", [](const std::string& t, const std::string& n) { return symlink(t.c_str(), n.c_str()); },
         true},
        {"hard links", [](const std::string& t, const std::string& n) { return link(t.c_str(), n.c_str()); }, true},
        {"dangling links", [](const std::string& t, const std::string& n) { return symlink(t.c_str(), n.c_str()); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string outside = hostrun::makeTempDir();
        for (const char* file : written) {
            const std::string name = fs::path(file).filename().string();
            if (c.victims)
                std::ofstream(outside + "/" + name) << "victim " << name << "\n";
            fs::remove(players + "/" + file);
            ASSERT_EQ(c.make(outside + "/" + name, players + "/" + file), 0) << file;
        }
        const std::map<std::string, std::string> before = filesUnder(outside);

        const hostrun::HostResult result = runTitle(title, players);
        ASSERT_EQ(result.status, 0) << result.output;
        EXPECT_EQ(filesUnder(outside), before);
        EXPECT_NE(result.output.find(players + "/1/UsageLog.txt: a link or a file with another name"),
                  std::string::npos)
            << result.output;
        // The progress file is the player's own again.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(players + "/1/storybook/Book.dat")));
        for (const char* file : written)
            fs::remove(players + "/" + file);
    }
}

// The player's own folder a link to a folder outside that holds an earlier
// run's files: nothing is written there, each refusal said.
TEST(PlayersFolderLinksRun, APlayersFolderLinkedElsewhereIsNotWrittenInto)
{
    const std::string title = hostrun::linkedSampleTitle();
    const std::string players = hostrun::makeTempDir() + "/players";
    ASSERT_EQ(runTitle(title, players).status, 0);
    const std::string outside = hostrun::makeTempDir();
    fs::rename(players + "/1", outside + "/1");
    fs::create_directory_symlink(outside + "/1", players + "/1");
    const std::map<std::string, std::string> before = filesUnder(outside);

    const hostrun::HostResult result = runTitle(title, players);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(filesUnder(outside), before);
    for (const std::string& line :
         {players + "/1/UsageLog.txt: lies outside the players' folder",
          players + "/1/storybook/Book.dat lies outside the title and player folders: writing refused",
          players + "/1/storybook/CommonLog lies outside the title and player folders: writing refused"})
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
}

// A folder of the player's linked elsewhere, to a folder that holds what long
// use leaves (full logs, an unreadable progress file and its kept copies):
// the run ends well, and nothing there is written, rolled over, renamed or
// removed.
TEST(PlayersFolderLinksRun, AFolderLinkedElsewhereKeepsWhatItHolds)
{
    const std::string title = hostrun::linkedSampleTitle();
    const std::string players = hostrun::makeTempDir() + "/players";
    ASSERT_EQ(runTitle(title, players).status, 0);
    for (players_outside::Linked linked : {players_outside::Linked::Story, players_outside::Linked::Player}) {
        SCOPED_TRACE(linked == players_outside::Linked::Story ? "1/storybook a link" : "1 a link");
        const std::string outside = hostrun::makeTempDir() + "/outside";
        players_outside::layOut(players, outside, linked);
        const std::map<std::string, std::string> before = filesUnder(outside);

        const hostrun::HostResult result = runTitle(title, players);
        ASSERT_EQ(result.status, 0) << result.output;
        EXPECT_EQ(filesUnder(outside), before);
        for (const char* file : {"/1/storybook/Book.dat", "/1/storybook/CommonLog", "/1/storybook/SoundLog"}) {
            const std::string line = players + file + " lies outside the title and player folders: writing refused";
            EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
        }
    }
}

} // namespace
} // namespace players_folder_links_run_test

#endif // STORYBOOK_MODULE && SB_SAMPLE_DIR
