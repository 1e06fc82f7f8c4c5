// Runs the host executable on the smoke module, the title and the UI
// acceptance module, and the run script, and checks what they wrote and
// how they ended.
#include <gtest/gtest.h>

#include "Host.h"
#include "host/HostRunSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace host_run_test {
namespace {

using hostrun::HostResult;
using hostrun::Image;
using hostrun::makeTempDir;
using hostrun::readPng;
namespace fs = std::filesystem;

HostResult runHost(const std::string& args)
{
    return hostrun::runHost(hostrun::quoted(HOST_EXE), args);
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

TEST(HostRun, DrawsTheSmokePictureAndDeliversTouchAtItsFrame)
{
    std::string dir = makeTempDir();
    writeFile(dir + "/input.txt",
              "# a touch that moves the green square\n"
              "3 touch down 100 60\n"
              "4 touch drag 120 64\n"
              "5 touch up 120 64\n"
              "6 press A\n"
              "7 release A\n");
    HostResult run = runHost(hostrun::quoted(SMOKE_MODULE) + " --frames 8 --title " + dir + " --out " + dir +
                      "/out --input " + dir + "/input.txt --shots 4");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("smoke: enter gl=1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("smoke: frame 3 touch 1 100 60"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("smoke: frame 4 touch 1 120 64"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("smoke: frame 5 touch 0 120 64"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("smoke: frame 6 buttons 0x10"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("smoke: frame 7 buttons 0x0"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("smoke: exit after 8 frames"), std::string::npos) << run.output;

    Image image;
    ASSERT_TRUE(readPng(dir + "/out/frame-00004.png", image));
    ASSERT_EQ(image.width, 480);
    ASSERT_EQ(image.height, 272);
    struct Pixel { int x, y; unsigned char r, g, b; };
    const Pixel expected[] = {
        {10, 10, 255, 0, 0},     // red left half, top left corner
        {10, 260, 255, 0, 0},    // red left half, bottom: rows are not flipped
        {400, 200, 0, 0, 128},   // blue background
        {120, 64, 0, 255, 0},    // the square follows the drag of frame 4
        {125, 46, 0, 255, 0},
        {145, 64, 255, 0, 0},    // just outside the square, back on red
    };
    for (const Pixel& p : expected) {
        const unsigned char* px = image.at(p.x, p.y);
        EXPECT_NEAR(px[0], p.r, 1) << "at " << p.x << "," << p.y;
        EXPECT_NEAR(px[1], p.g, 1) << "at " << p.x << "," << p.y;
        EXPECT_NEAR(px[2], p.b, 1) << "at " << p.x << "," << p.y;
    }
    std::ifstream notSaved(dir + "/out/frame-00003.png");
    EXPECT_FALSE(notSaved.good());
}

TEST(HostRun, ShotEverySavesEveryKthFrame)
{
    std::string dir = makeTempDir();
    HostResult run = runHost(hostrun::quoted(SMOKE_MODULE) + " --frames 6 --title " + dir + " --out " + dir + " --shot-every 3");
    ASSERT_EQ(run.status, 0) << run.output;
    for (int frame : {3, 6})
        EXPECT_TRUE(std::ifstream(dir + "/frame-0000" + std::to_string(frame) + ".png").good()) << frame;
    EXPECT_FALSE(std::ifstream(dir + "/frame-00001.png").good());
}

TEST(HostRun, AudioWritesOneSecondOfMixPerSixtyFrames)
{
    std::string dir = makeTempDir();
    std::string wav = dir + "/mix.wav";
    HostResult run = runHost(hostrun::quoted(SMOKE_MODULE) + " --frames 60 --title " + dir + " --out " + dir + " --audio " + wav);
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(wav, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(44u + 44100 * 4, bytes.size());   // 16-bit stereo at 44100 Hz
    EXPECT_EQ("RIFF", bytes.substr(0, 4));
    EXPECT_EQ("WAVEfmt ", bytes.substr(8, 8));
    EXPECT_EQ(std::string(44100 * 4, '\0'), bytes.substr(44));   // the smoke module plays nothing
}

// The audio log names each sound the run starts, by the frame whose update
// started it: the shapes page's sound element starts its voice in the
// acceptance module's eleventh frame. A log that cannot be written fails the
// run after it has run.
TEST(HostRun, AudioLogNamesEachSoundStartedByItsFrame)
{
    const std::string title = hostrun::linkedSampleTitle();
    const std::string run = "SB_ACCEPTANCE_SCENE=Shapes.xui " + hostrun::quoted(HOST_EXE) + " " +
                            hostrun::quoted(XUI_ACCEPTANCE_MODULE) + " --frames 30 --title " + title + " --out " +
                            title + "/out --quiet --audio-log ";
    HostResult logged = hostrun::runHost(run + title + "/sounds.txt", "", false);
    ASSERT_EQ(logged.status, 0) << logged.output;
    EXPECT_EQ("11 Data/UI/../Sound/Speech/hello.wav\n", hostrun::readText(title + "/sounds.txt"));

    HostResult unwritten = hostrun::runHost(run + title + "/missing/sounds.txt", "", false);
    EXPECT_EQ(unwritten.status, 1) << unwritten.output;
    EXPECT_NE(unwritten.output.find(title + "/missing/sounds.txt: cannot write the audio log"), std::string::npos)
        << unwritten.output;
}

// A run that does not begin leaves no output folder behind, except where the
// module itself had to be loaded to find that it cannot run.
TEST(HostRun, BadInputGivesOneClearLineAndFails)
{
    std::string dir = makeTempDir();
    writeFile(dir + "/bad.txt", "1 touch down 1 2\n2 jump 3\n");
    struct Case {
        std::string args;
        std::string message;
        bool makesOut = false;
    };
    const Case cases[] = {
        {dir + "/missing.so", dir + "/missing.so: cannot load the module: no such file"},
        {dir + "/missing.so --title " + hostrun::quoted(SB_SAMPLE_DIR), dir + "/missing.so: cannot load the module"},
        {hostrun::quoted(NO_ENTRY_MODULE), "exports no CreateApp", true},
        {hostrun::quoted(SMOKE_MODULE) + " --input " + dir + "/none.txt", dir + "/none.txt: cannot read the input script"},
        {hostrun::quoted(SMOKE_MODULE) + " --input " + dir + "/bad.txt", dir + "/bad.txt:2: unknown event \"jump\""},
        {hostrun::quoted(SMOKE_MODULE) + " --title " + dir + "/nowhere", "no such title folder"},
        {hostrun::quoted(SMOKE_MODULE) + " --frames many", "--frames needs a number"},
        {hostrun::quoted(SMOKE_MODULE) + " --shots 0,-1", "--shots takes frame numbers from 0, got \"-1\""},
        {"", "no module given"},
        {hostrun::quoted(SMOKE_MODULE) + " --input " + dir, dir + ": cannot read the input script: it is not a file"},
        {hostrun::quoted(SMOKE_MODULE) + " --out ''", "--out needs a name, got an empty one"},
        {hostrun::quoted(SMOKE_MODULE) + " --out " + dir + "/bad.txt", dir + "/bad.txt is a file, not a folder"},
        {hostrun::quoted(SMOKE_MODULE) + " --player " + dir + "/bad.txt/players",
         "cannot create the players' folder: " + dir + "/bad.txt is a file, not a folder", true},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir + "/out");
        HostResult run = runHost(c.args.find("--out") != std::string::npos ? c.args : c.args + " --out " + dir + "/out");
        EXPECT_EQ(run.status, 2) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << "\n" << run.output;
        if (!c.makesOut) {
            EXPECT_FALSE(fs::exists(dir + "/out")) << c.args;
        }
    }
}

TEST(HostRun, ErrorLinesShowAShortPrintableExcerptOfTheInput)
{
    std::string dir = makeTempDir();
    struct Case {
        std::string line;
        std::string shown;
    };
    const Case cases[] = {
        {"1 " + std::string(100000, 'x'), "unknown event \"" + std::string(40, 'x') + "\"..."},
        {"1 jump\x01\xff", "unknown event \"jump\\x01\\xFF\""},
        {std::string("1 ju\0mp", 7), "unknown event \"ju\\x00mp\""},
    };
    for (const Case& c : cases) {
        writeFile(dir + "/junk.txt", c.line + "\n");
        HostResult run = runHost(hostrun::quoted(SMOKE_MODULE) + " --out " + dir + "/out --input " + dir + "/junk.txt");
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(dir + "/junk.txt:1: " + c.shown + "\n"), std::string::npos) << run.output;
        EXPECT_LT(run.output.size(), 300u);
    }
}

TEST(HostRun, WhatLiesPastTheLastFrameIsNamed)
{
    std::string dir = makeTempDir();
    writeFile(dir + "/late.txt", "2 mic\n9 mic\n12 shake\n");
    HostResult run = runHost(hostrun::quoted(SMOKE_MODULE) + " --frames 8 --out " + dir + " --input " + dir +
                             "/late.txt --shots 4,9,20");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(dir + "/late.txt: 18 events after frame 8 are not delivered"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("--shots 9,20: past the last frame (8), not saved"), std::string::npos) << run.output;
    EXPECT_TRUE(std::ifstream(dir + "/frame-00004.png").good());
}

TEST(HostRun, ThePlayersTitleFolderIsMadeBeforeTheModuleStarts)
{
    std::string dir = makeTempDir();
    HostResult run = runHost(hostrun::quoted(SMOKE_MODULE) + " --frames 1 --out " + dir + "/out --player " + dir +
                             "/players --quiet");
    ASSERT_EQ(run.status, 0) << run.output;
    struct stat st;
    ASSERT_EQ(stat((dir + "/players/1/storybook").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // A quiet run prints nothing of the host's own.
    EXPECT_EQ(run.output.find("storybook-host:"), std::string::npos) << run.output;
}

// The sample title in a scratch folder, without the caches earlier runs left.
std::string copyOfSample(const std::string& dir)
{
    fs::copy(fs::path(SB_SAMPLE_DIR) / "Data", fs::path(dir) / "Data", fs::copy_options::recursive);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(dir) / "Data")) {
        if (entry.path().extension() == ".xub")
            fs::remove(entry.path());
    }
    return dir;
}

std::vector<std::string> cachesIn(const std::string& dir)
{
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(dir) / "Data")) {
        if (entry.path().extension() == ".xub")
            found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

HostResult runAcceptance(const std::string& title, const std::string& out)
{
    return hostrun::runHost(hostrun::quoted(HOST_EXE), hostrun::quoted(XUI_ACCEPTANCE_MODULE) + " --frames 20 --title " + title +
                                          " --out " + out + " --shots 1,20 --quiet");
}

// The command line that runs the acceptance module as "nobody". That user
// may not be able to enter the checkout (a home folder of mode 700), so the
// host, its platform library, the module and the leak checker's
// suppressions are copied to a folder anyone can read, and the run starts
// there.
std::string asNobody(const std::string& title, const std::string& out)
{
    fs::path bin = makeTempDir();
    fs::permissions(bin, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    for (const char* file : {HOST_EXE, SELK_LIBRARY, XUI_ACCEPTANCE_MODULE})
        fs::copy_file(file, bin / fs::path(file).filename());
    std::string env = "LD_LIBRARY_PATH=" + bin.string();
    const char* lsan = getenv("LSAN_OPTIONS");
    std::string options = lsan ? lsan : "";
    const std::string key = "suppressions=";
    size_t at = options.find(key);
    if (at != std::string::npos) {
        // The value may be quoted: the path may hold a blank.
        size_t begin = at + key.size();
        size_t end = options[begin] == '\'' || options[begin] == '"' ? options.find(options[begin], begin + 1) + 1
                                                                       : options.find(':', begin);
        std::string value = options.substr(begin, end == std::string::npos ? end : end - begin);
        std::string file = value;
        if (!file.empty() && (file[0] == '\'' || file[0] == '"'))
            file = file.substr(1, file.size() - 2);
        fs::copy_file(file, bin / "lsan.supp");
        options.replace(begin, value.size(), (bin / "lsan.supp").string());
        env += " LSAN_OPTIONS=" + hostrun::quoted(options);
    }
    return "cd " + bin.string() + " && env " + env + " setpriv --reuid=65534 --regid=65534 --clear-groups " +
           (bin / fs::path(HOST_EXE).filename()).string() + " " +
           (bin / fs::path(XUI_ACCEPTANCE_MODULE).filename()).string() + " --frames 20 --title " + title + " --out " +
           out + " --shots 1,20 --quiet";
}

TEST(HostRun, AReadOnlyTitleFolderShowsItsScenesWithoutCaches)
{
    std::string normal = copyOfSample(makeTempDir());
    HostResult reference = runAcceptance(normal, normal + "/out");
    ASSERT_EQ(reference.status, 0) << reference.output;
    EXPECT_EQ(cachesIn(normal), (std::vector<std::string>{"Acceptance.xub", "AcceptanceSkin.xub"}));

    std::string readOnly = copyOfSample(makeTempDir());
    std::string out = makeTempDir();
    ASSERT_EQ(chmod(readOnly.c_str(), 0755), 0);
    ASSERT_EQ(chmod(out.c_str(), 0777), 0);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(readOnly) / "Data"))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::remove);
    fs::permissions(fs::path(readOnly) / "Data", fs::perms::owner_write, fs::perm_options::remove);

    // Write bits do not bind the superuser: the run then goes as "nobody".
    HostResult run = geteuid() == 0 ? hostrun::runHost(asNobody(readOnly, out), "") : runAcceptance(readOnly, out);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("acceptance: scene 0x00000000"), std::string::npos) << run.output;
    EXPECT_TRUE(cachesIn(readOnly).empty());
    for (const char* frame : {"/frame-00001.png", "/frame-00020.png"}) {
        Image expected, image;
        ASSERT_TRUE(readPng(normal + "/out" + frame, expected)) << frame;
        ASSERT_TRUE(readPng(out + frame, image)) << frame;
        EXPECT_EQ(expected.rgba, image.rgba) << frame;
    }
    fs::permissions(fs::path(readOnly) / "Data", fs::perms::owner_write, fs::perm_options::add);
}

TEST(HostRun, AnEditedSceneRebuildsItsCache)
{
    std::string title = copyOfSample(makeTempDir());
    ASSERT_EQ(runAcceptance(title, title + "/first").status, 0);
    // The backdrop changes colour; the file is newer than its cache.
    fs::path scene = fs::path(title) / "Data/UI/Acceptance.xui";
    std::ifstream in(scene);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    size_t fill = text.find("ff203050");
    ASSERT_NE(fill, std::string::npos);
    text.replace(fill, 8, "ff806040");
    writeFile(scene.string(), text);
    fs::last_write_time(scene, fs::last_write_time(fs::path(title) / "Data/UI/Acceptance.xub") + std::chrono::seconds(1));

    HostResult run = runAcceptance(title, title + "/second");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Acceptance.xui is newer than its cache; the cache is built again"), std::string::npos)
        << run.output;
    Image image;
    ASSERT_TRUE(readPng(title + "/second/frame-00020.png", image));
    const unsigned char* corner = image.at(0, 0);
    EXPECT_NEAR(corner[0], 0x80, 2);
    EXPECT_NEAR(corner[1], 0x60, 2);
    EXPECT_NEAR(corner[2], 0x40, 2);
}

TEST(HostRun, AModuleThatCannotStartEndsTheRunWithCode3)
{
    std::string broken = copyOfSample(makeTempDir());
    fs::path scene = fs::path(broken) / "Data/UI/Acceptance.xui";
    fs::resize_file(scene, fs::file_size(scene) / 2);
    HostResult run = runAcceptance(broken, broken + "/out");
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_NE(run.output.find("the module could not start: first scene not created from Data/UI/Acceptance.xui"),
              std::string::npos) << run.output;
    EXPECT_FALSE(std::ifstream(broken + "/out/frame-00020.png").good());
}

// A copy of the repository's run script over a build that holds the host
// and, in the title's place, the smoke module; cmake does nothing.
std::string repositoryWithRunScript()
{
    std::string repo = makeTempDir();
    fs::create_directories(fs::path(repo) / "scripts/lib");
    fs::create_directories(fs::path(repo) / "build/release/host");
    fs::create_directories(fs::path(repo) / "build/release/storybook");
    fs::create_directories(fs::path(repo) / "sample");
    fs::create_directories(fs::path(repo) / "tools");
    fs::copy_file(SB_RUN_SCRIPT, fs::path(repo) / "scripts/run");
    fs::copy_file(fs::path(SB_SOURCE_DIR) / "scripts/lib/usage.bash", fs::path(repo) / "scripts/lib/usage.bash");
    writeFile(repo + "/scripts/setup", "#!/bin/sh\nexit 0\n");
    writeFile(repo + "/tools/cmake", "#!/bin/sh\nexit 0\n");
    fs::permissions(repo + "/scripts/setup", fs::perms::owner_exec, fs::perm_options::add);
    fs::permissions(repo + "/tools/cmake", fs::perms::owner_exec, fs::perm_options::add);
    fs::create_symlink(HOST_EXE, fs::path(repo) / "build/release/host/storybook-host");
    fs::create_symlink(SMOKE_MODULE, fs::path(repo) / "build/release/storybook/libstorybook.so");
    return repo;
}

HostResult runScript(const std::string& repo, const std::string& args)
{
    return hostrun::runHost("cd " + repo + " && PATH=" + repo + "/tools:$PATH scripts/run", args, false);
}

TEST(HostRun, RunScriptCleansOnlyItsFramesInTheFolderItUses)
{
    std::string repo = repositoryWithRunScript();
    fs::create_directories(fs::path(repo) / "out");
    writeFile(repo + "/out/notes.txt", "mine");
    std::string frames = repo + "/frames";
    fs::create_directories(frames);
    writeFile(frames + "/frame-00099.png", "an old frame");
    writeFile(frames + "/keep.txt", "mine too");

    HostResult run = runScript(repo, "--frames 30 --out frames --quiet");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("run: frames written to " + fs::canonical(frames).string() + "/\n"), std::string::npos)
        << run.output;
    EXPECT_TRUE(std::ifstream(repo + "/out/notes.txt").good());
    EXPECT_TRUE(std::ifstream(frames + "/keep.txt").good());
    EXPECT_TRUE(std::ifstream(frames + "/frame-00030.png").good());
    EXPECT_FALSE(std::ifstream(frames + "/frame-00099.png").good());
}

// Help is the script's own usage and, once the host is built, the host's
// options; neither the set-up nor a build runs for it.
TEST(HostRun, RunScriptHelpBuildsNothing)
{
    std::string repo = repositoryWithRunScript();
    writeFile(repo + "/scripts/setup", "#!/bin/sh\ntouch \"$(dirname \"$0\")/../setup-ran\"\n");
    writeFile(repo + "/tools/cmake", "#!/bin/sh\ntouch \"$(dirname \"$0\")/../cmake-ran\"\n");
    for (const char* flag : {"--help", "-h"}) {
        HostResult run = runScript(repo, flag);
        EXPECT_EQ(run.status, 0) << flag << run.output;
        EXPECT_NE(run.output.find("Builds the title optimised"), std::string::npos) << flag << run.output;
        EXPECT_NE(run.output.find("usage: storybook-host MODULE [options]"), std::string::npos) << flag << run.output;
    }
    fs::remove(repo + "/build/release/host/storybook-host");
    HostResult run = runScript(repo, "--help");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("once a run has built it"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(repo + "/setup-ran"));
    EXPECT_FALSE(fs::exists(repo + "/cmake-ran"));
}

// The arguments are checked before anything is built or deleted: a mistyped
// option keeps the last run's frames and players' folder, and an output
// folder that cannot be cleaned stops the run with one line naming it and the
// host's code for an output folder it cannot use.
TEST(HostRun, RunScriptChecksItsArgumentsBeforeItBuildsOrDeletes)
{
    std::string repo = repositoryWithRunScript();
    writeFile(repo + "/scripts/setup", "#!/bin/sh\ntouch \"$(dirname \"$0\")/../setup-ran\"\n");
    writeFile(repo + "/tools/cmake", "#!/bin/sh\ntouch \"$(dirname \"$0\")/../cmake-ran\"\n");
    fs::create_directories(fs::path(repo) / "out/players/1");
    writeFile(repo + "/out/frame-00030.png", "the last run's");
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"--bogus", "run: unknown option --bogus"},
        {"--frames 30 --shots", "run: --shots needs a value"},
        {"--frames 30 extra", "run: unexpected argument extra"},
        {"--frames 30 --games", "run: unknown option --games"},
    };
    for (const auto& c : cases) {
        HostResult run = runScript(repo, c.args);
        EXPECT_EQ(run.status, 2) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find("Builds the title optimised"), std::string::npos) << c.args << "\n" << run.output;
    }
    EXPECT_TRUE(fs::exists(repo + "/out/frame-00030.png"));
    EXPECT_TRUE(fs::exists(repo + "/out/players/1"));
    EXPECT_FALSE(fs::exists(repo + "/setup-ran"));
    EXPECT_FALSE(fs::exists(repo + "/cmake-ran"));

    // A folder this user may not change. The superuser may change any, so
    // for it find and rm fail as they do on such a folder.
    fs::permissions(repo + "/out", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    if (access((repo + "/out").c_str(), W_OK) == 0) {
        for (const char* tool : {"find", "rm"}) {
            writeFile(repo + "/tools/" + tool, std::string("#!/bin/sh\necho \"") + tool +
                                                   ": cannot delete: Permission denied\" >&2\nexit 1\n");
            fs::permissions(repo + "/tools/" + tool, fs::perms::owner_exec, fs::perm_options::add);
        }
    }
    HostResult run = runScript(repo, "--frames 30");
    fs::permissions(repo + "/out", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("run: out: cannot delete the frames of an earlier run in the output folder; the run did "
                              "not begin\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("find:"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("storybook-host:"), std::string::npos) << run.output;
}

// The build takes SB_JOBS jobs, as the other scripts' builds do.
TEST(HostRun, RunScriptBuildsWithSB_JOBS)
{
    std::string repo = repositoryWithRunScript();
    writeFile(repo + "/tools/cmake", "#!/bin/sh\necho \"$*\" >>\"$(dirname \"$0\")/../cmake-args\"\n");
    HostResult run = hostrun::runHost("cd " + repo + " && SB_JOBS=2 PATH=" + repo + "/tools:$PATH scripts/run",
                                      "--frames 30 --quiet", false);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(hostrun::readText(repo + "/cmake-args").find("--build build/release -j 2 --target"), std::string::npos)
        << hostrun::readText(repo + "/cmake-args");
}

// A repository as above whose host is a stand-in that prints what it is given.
std::string repositoryWithEchoingHost()
{
    std::string repo = repositoryWithRunScript();
    const std::string host = repo + "/build/release/host/storybook-host";
    fs::remove(host);
    writeFile(host, "#!/bin/sh\necho \"host: $*\"\n");
    fs::permissions(host, fs::perms::owner_exec, fs::perm_options::add);
    return repo;
}

// Without arguments the script plays the sample book's tour; with arguments
// its defaults give way to those that name the same thing. Every run starts
// from a new players' folder unless one is given. A stand-in host prints
// what it is given.
TEST(HostRun, RunScriptWithoutArgumentsPlaysTheTour)
{
    std::string repo = repositoryWithEchoingHost();
    fs::create_directories(fs::path(repo) / "out/players/1");
    writeFile(repo + "/out/players/1/left-over.txt", "an earlier run's");

    HostResult run = runScript(repo, "");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("host: build/release/storybook/libstorybook.so --title sample --out out --frames 2700 "
                              "--shots 0,960,1020,1150,1186,1680,1860,2280,2600 --input sample/input/book-tour.txt "
                              "--audio out/run.wav\n"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(repo + "/out/players"));

    struct Case {
        const char* args;
        const char* hostGets; // after the module, --title sample --out out
    };
    const Case cases[] = {
        {"--frames 30", "--shot-every 30 --frames 30"},
        {"--shots 300 --frames 400", "--shots 300 --frames 400"},
        {"--shot-every 5", "--frames 120 --shot-every 5"},
        {"--input sample/input/drag.txt", "--frames 120 --shot-every 30 --input sample/input/drag.txt"},
    };
    for (const Case& c : cases) {
        fs::create_directories(fs::path(repo) / "out/players/1");
        run = runScript(repo, c.args);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(std::string("host: build/release/storybook/libstorybook.so --title sample --out out ") +
                                  c.hostGets + "\n"),
                  std::string::npos)
            << c.args << "\n" << run.output;
        EXPECT_FALSE(fs::exists(repo + "/out/players")) << c.args;
    }
    // A players' folder of the user's own stays as it is.
    fs::create_directories(fs::path(repo) / "mine/1");
    fs::create_directories(fs::path(repo) / "out/players/1");
    run = runScript(repo, "--player mine");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(repo + "/mine/1"));
    EXPECT_TRUE(fs::exists(repo + "/out/players/1"));
    // The UI framework's acceptance module is never given the tour.
    run = runScript(repo, "--acceptance");
    EXPECT_NE(run.output.find("host: build/release/tests/xui/Acceptance/libxui_acceptance.so --title sample --out "
                              "out --frames 120 --shot-every 30\n"),
              std::string::npos)
        << run.output;
}

// Every option of the host's usage goes through the script to the host (the
// script knows them so that it can refuse a mistyped one before the build).
TEST(HostRun, RunScriptPassesEveryOptionOfTheHost)
{
    std::string repo = repositoryWithEchoingHost();
    std::istringstream usage(host::kHostUsage);
    int options = 0;
    for (std::string line; std::getline(usage, line);) {
        std::istringstream words(line);
        std::string option, value;
        words >> option >> value;
        if (option.rfind("--", 0) != 0 || option == "--help")
            continue;
        ++options;
        // A value is written in capitals (N, DIR, FILE, LIST, K, WxH).
        const bool takesValue = !value.empty() && std::isupper(static_cast<unsigned char>(value[0]));
        const std::string args = option + (takesValue ? " 1" : "");
        HostResult run = runScript(repo, args);
        EXPECT_EQ(run.status, 0) << args << "\n" << run.output;
        EXPECT_NE(run.output.find(" " + args), std::string::npos) << args << "\n" << run.output;
    }
    EXPECT_GT(options, 10) << host::kHostUsage;
}

// With --launcher the script runs the launcher module, the title's module
// found in the title's build folder; before the run it installs the
// microphone widget into the program files folder the host will use, as
// the launcher would, so the launcher never installs it with "sudo".
TEST(HostRun, RunScriptWithTheLauncherInstallsTheWidgetItself)
{
    std::string repo = repositoryWithEchoingHost();
    fs::create_directories(repo + "/sample/KXTA-0x001E0003-000003/res/ui");
    writeFile(repo + "/sample/KXTA-0x001E0003-000003/res/ui/README.txt", "the widget");
    writeFile(repo + "/tools/sudo", "#!/bin/sh\ntouch \"$0.ran\"\nexit 1\n");
    fs::permissions(repo + "/tools/sudo", fs::perms::owner_exec, fs::perm_options::add);

    HostResult run = runScript(repo, "--launcher");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("host: build/release/launcher/liblauncher.so --title sample --out out --modules "
                              "build/release/storybook --frames 2700 --shots 0,960,1020,1150,1186,1680,1860,2280,2600 "
                              "--input sample/input/book-tour.txt --audio out/run.wav\n"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(fs::exists(repo + "/out/programfiles/KXTA-0x001E0003-000003/res/UI/README.txt"));
    EXPECT_FALSE(fs::exists(repo + "/out/programfiles/KXTA-0x001E0003-000003/res/ui"));

    run = runScript(repo, "--launcher --frames 30 --program-files 'program files' --out o");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("host: build/release/launcher/liblauncher.so --title sample --out out --modules "
                              "build/release/storybook --shot-every 30 --frames 30 --program-files "
                              "program files --out o\n"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(fs::exists(repo + "/program files/KXTA-0x001E0003-000003/res/UI/README.txt"));
    EXPECT_FALSE(fs::exists(repo + "/o/programfiles"));
    EXPECT_FALSE(fs::exists(repo + "/tools/sudo.ran"));
    EXPECT_TRUE(fs::exists(repo + "/sample/KXTA-0x001E0003-000003/res/ui/README.txt")) << "the sample stays whole";
}

} // namespace
} // namespace host_run_test

#ifdef STORYBOOK_MODULE
namespace host_run_test {
namespace {

TEST(HostRun, ATitleWithoutAUsableConfigurationCannotStart)
{
    struct Case {
        const char* config;  // null: no file
        std::string reason;
    };
    const Case cases[] = {
        {nullptr, "configuration not loaded: neither "},
        {"<config><node>\n", "configuration not loaded: "},
    };
    for (const Case& c : cases) {
        std::string dir = makeTempDir();
        fs::create_directories(fs::path(dir) / "Data");
        if (c.config)
            writeFile(dir + "/Data/config.xml", c.config);
        HostResult run = runHost(hostrun::quoted(STORYBOOK_MODULE) + " --frames 3 --title " + dir + " --out " + dir +
                                 "/out --shots 3");
        EXPECT_EQ(run.status, 3) << run.output;
        EXPECT_NE(run.output.find("the module could not start: " + c.reason), std::string::npos) << run.output;
        if (c.config) {
            EXPECT_NE(run.output.find("config.xml: line 2, column 1: "), std::string::npos) << run.output;
        }
    }
}

TEST(HostRun, TheTitleEntersRunsThreeFramesAndExits)
{
    std::string dir = makeTempDir();
    HostResult run = runHost(hostrun::quoted(STORYBOOK_MODULE) + " --frames 3 --title " + hostrun::quoted(SB_SAMPLE_DIR) +
                             " --out " + dir);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("======================Enter Book App=============================="),
              std::string::npos) << run.output;
    for (int index = 1; index <= 8; ++index)
        EXPECT_NE(run.output.find("[AppGameManager::Initialize] index:" + std::to_string(index) + ","),
                  std::string::npos) << index << "\n" << run.output;
    EXPECT_NE(run.output.find("[EgApp::Enter] index:4"), std::string::npos) << run.output;
}

// A title that ends within its first frames, its scenes still queued, still
// waits for its loading and saves the progress whole.
TEST(HostRun, TheTitleSavesAlsoWhenItEndsBeforeItsScenesStart)
{
    for (int frames : {1, 2}) {
        std::string dir = makeTempDir();
        HostResult run = runHost(hostrun::quoted(STORYBOOK_MODULE) + " --frames " + std::to_string(frames) +
                                 " --title " + hostrun::quoted(SB_SAMPLE_DIR) + " --out " + dir + " --quiet");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(3644u, fs::file_size(dir + "/players/1/storybook/Book.dat")) << frames;
    }
}

// The title's own start: the splash right after Enter, the logos while the
// book loads, the loading page with its slider partly filled at frame 131
// (one texture loads a frame), the first spread's page at frame 900;
// progress saved at the power low of frame 940 and at exit, the usage log's
// start and exit.
TEST(HostRun, TheTitleStartsWithItsSplashAndOpensTheFirstPage)
{
    std::string dir = makeTempDir();
    // The last logo waits for the boot thread, which runs on the wall clock:
    // on a busy machine the loading page comes some frames later. Every
    // frame from the logos' end on is kept, to find where it starts.
    const int kFirstLoadingShot = 120, kLastLoadingShot = 600;
    std::string shots = "0";
    for (int frame = kFirstLoadingShot; frame <= kLastLoadingShot; ++frame)
        shots += "," + std::to_string(frame);
    HostResult run = runHost(hostrun::quoted(STORYBOOK_MODULE) + " --frames 960 --title " + hostrun::quoted(SB_SAMPLE_DIR) +
                             " --out " + dir + " --shots " + shots + ",900 --input " +
                             hostrun::quoted((std::string(SB_SAMPLE_DIR) + "/input/shell.txt").c_str()) + " --quiet");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("---------ShowTitleScene."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ZuziDorGameState::OnEnterState"), std::string::npos) << run.output;

    struct Point {
        const char* what;
        int x, y;
        int r, g, b;
    };
    auto check = [](const Image& image, const Point& p) {
        const unsigned char* c = image.at(p.x, p.y);
        EXPECT_NEAR(c[0], p.r, 8) << p.what;
        EXPECT_NEAR(c[1], p.g, 8) << p.what;
        EXPECT_NEAR(c[2], p.b, 8) << p.what;
    };
    // The 480 x 272 splash covers the whole screen, texel for pixel, up to
    // its corners.
    Image splash;
    ASSERT_TRUE(readPng(dir + "/frame-00000.png", splash));
    for (const Point& p : {Point{"top-left sky", 0, 0, 64, 160, 248}, Point{"sun", 360, 80, 248, 216, 40},
                           Point{"top-right sky", 479, 0, 64, 160, 248}, Point{"bottom-left hill", 0, 271, 48, 160, 64},
                           Point{"bottom-right hill", 479, 271, 48, 160, 64}})
        check(splash, p);
    // The loading page: from its first frame on the main thread alone steps
    // the loading, so five frames in the slider's fill covers the left part
    // of its track and not yet the right end.
    auto framePath = [&](int frame) {
        char name[32];
        snprintf(name, sizeof name, "/frame-%05d.png", frame);
        return dir + name;
    };
    Image loading;
    int firstLoading = 0;
    for (int frame = kFirstLoadingShot; frame <= kLastLoadingShot - 5 && !firstLoading; ++frame) {
        ASSERT_TRUE(readPng(framePath(frame), loading)) << frame;
        const unsigned char* c = loading.at(10, 10);
        if (std::abs(c[0] - 96) <= 8 && std::abs(c[1] - 160) <= 8 && std::abs(c[2] - 224) <= 8)
            firstLoading = frame;
    }
    ASSERT_NE(0, firstLoading) << "no loading page between frames " << kFirstLoadingShot << " and " << kLastLoadingShot;
    ASSERT_TRUE(readPng(framePath(firstLoading + 5), loading));
    for (const Point& p : {Point{"backdrop", 10, 10, 96, 160, 224}, Point{"filled", 130, 210, 240, 160, 48},
                           Point{"empty", 350, 210, 32, 40, 72}})
        check(loading, p);
    // Layer 0 of the book: the first spread's backdrop.
    Image page;
    ASSERT_TRUE(readPng(dir + "/frame-00900.png", page));
    for (const Point& p : {Point{"morning sky", 10, 10, 150, 200, 240}, Point{"sun", 400, 60, 255, 224, 64}})
        check(page, p);

    const std::string player = dir + "/players/1";
    // The defaults' 3644 bytes and Page1's visit count in the script
    // dictionary ("visits" = "1"): starting the title earns no achievement.
    EXPECT_EQ(3664u, fs::file_size(player + "/storybook/Book.dat"));
    std::ifstream in(player + "/UsageLog.txt");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("TitleStart\t48151\tSB-SAMPLE-01\t1.0.0\t1"), std::string::npos) << log;
    EXPECT_NE(log.find("TitleExit\t0"), std::string::npos) << log;
}

} // namespace
} // namespace host_run_test
#endif
