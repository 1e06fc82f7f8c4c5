// A players' folder whose player 1 has a folder that is a link to a folder
// elsewhere, laid out there as long use leaves it, and the whole of a
// folder's files to compare before and after a run.
#pragma once

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <string>

namespace players_outside {

namespace fs = std::filesystem;

// Every file under the folder with what it holds, and every folder. A large
// file (a full log) stands as its size and a hash of its bytes, so that a
// failure prints a line, not mebibytes.
inline std::map<std::string, std::string> filesUnder(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        std::string& held = files[fs::relative(entry.path(), folder).string()];
        if (entry.is_directory()) {
            held = "(folder)";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        held.resize(entry.file_size());
        in.read(&held[0], std::streamsize(held.size()));
        if (held.size() > 256)
            held = "(" + std::to_string(held.size()) + " bytes, hash " +
                   std::to_string(std::hash<std::string>()(held)) + ")";
    }
    return files;
}

// Where the link is made in the players' folder.
enum class Linked {
    Story,    // players/1/storybook, the title's folder of the player
    Player,   // players/1 itself
};

// Makes the folder of player 1 that Linked names a link into outside (made
// afresh), which then holds full logs (2 MiB and 10 bytes) beside older
// copies of their own, an unreadable progress file and its four kept
// copies, the oldest a folder holding a file; with Linked::Player also the
// usage log and its older copy, and the platform's profile. Returns the
// outside folder that stands for players/1/storybook.
inline std::string layOut(const std::string& players, const std::string& outside, Linked linked)
{
    auto write = [](const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    };
    const std::string full(2 * 1048576 + 10, 'x');
    fs::remove_all(outside);
    std::string story;
    if (linked == Linked::Story) {
        fs::remove_all(players + "/1/storybook");
        fs::create_directories(players + "/1");
        story = outside + "/story";
        fs::create_directories(story);
        fs::create_directory_symlink(story, players + "/1/storybook");
    } else {
        fs::remove_all(players + "/1");
        story = outside + "/p1/storybook";
        fs::create_directories(story);
        fs::create_directory_symlink(outside + "/p1", players + "/1");
        write(outside + "/p1/UsageLog.txt", full);
        write(outside + "/p1/UsageLog.txt.1", "precious-usage-1\n");
        write(outside + "/p1/profile", "badges 3\nbitz 5\n");
    }
    write(story + "/CommonLog", full);
    write(story + "/CommonLog.1", "precious-common-1\n");
    write(story + "/SoundLog", full);
    write(story + "/SoundLog.1", "precious-sound-1\n");
    write(story + "/Book.dat", "junk\n");
    for (int k = 1; k <= 3; ++k)
        write(story + "/Book.dat.bad." + std::to_string(k), "precious bad." + std::to_string(k) + "\n");
    fs::create_directories(story + "/Book.dat.bad.4/sub");
    write(story + "/Book.dat.bad.4/sub/file", "precious\n");
    return story;
}

} // namespace players_outside
