// The launcher in the host as the device starts a title: it checks the
// device and replaces itself with the title (whose frame k is then the
// host's frame k + 1), or shows its error screen with its voice until a
// touch pops it; the sample book's tour played through it, and the games of
// the sample book and of the book of mini-games, each from the book's first
// page to the page after its last game.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"
#include "host/SampleTourChecks.h"

#if defined(STORYBOOK_MODULE) && defined(LAUNCHER_MODULE)

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace launcher_run_test {
namespace {

using hostrun::countNear;
using hostrun::expectInOrder;
using hostrun::HostResult;
using hostrun::Image;
using hostrun::near;
using hostrun::quoted;
using hostrun::Rgb;
namespace fs = std::filesystem;

const char kWidgetPackage[] = "KXTA-0x001E0003-000003";

// The tour test's title copy with the launcher's files of the sample beside
// it, and a program files folder where the microphone widget is installed.
struct LauncherTitle {
    std::string title;
    std::string programFiles;
};

LauncherTitle launcherTitle(const hostrun::TitleCopy& copy = {})
{
    LauncherTitle made;
    made.title = hostrun::linkedSampleTitle(copy);
    const fs::path sample = SB_SAMPLE_DIR;
    for (const char* file : {"AppInfo.json", "lib", "assets"})
        fs::create_symlink(sample / file, fs::path(made.title) / file);
    made.programFiles = made.title + "/programfiles";
    fs::create_directories(made.programFiles + "/" + kWidgetPackage + "/res/UI");
    return made;
}

HostResult runLauncher(const LauncherTitle& at, const std::string& out, const std::string& args, bool verbose = true)
{
    const std::string modules = fs::path(STORYBOOK_MODULE).parent_path().string();
    return hostrun::runHost(quoted(HOST_EXE),
                            quoted(LAUNCHER_MODULE) + " --title " + quoted(at.title) + " --modules " + quoted(modules) +
                                " --program-files " + quoted(at.programFiles) + " --out " + quoted(out) + " " + args,
                            verbose);
}

// An input script with every event `late` frames later.
std::string delayedInput(const std::string& path, int late, const std::string& into)
{
    std::ifstream in(path);
    std::ofstream shifted(into);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        int frame = 0;
        std::string rest;
        if (line.empty() || line[0] == '#' || !(words >> frame)) {
            shifted << line << "\n";
            continue;
        }
        std::getline(words, rest);
        shifted << frame + late << rest << "\n";
    }
    return into;
}

// Runs the launcher for `frames` title frames with an input of
// sample/input/ (written in the title's frames), saving the given title
// frames: every input and every shot one host frame later.
HostResult runTitleFrames(const LauncherTitle& at, const std::string& input, int frames,
                          const std::vector<int>& shots)
{
    const std::string shifted =
        delayedInput(std::string(SB_SAMPLE_DIR) + "/input/" + input, 1, at.title + "/" + input);
    std::string list;
    for (int shot : shots)
        list += (list.empty() ? "" : ",") + std::to_string(shot + 1);
    return runLauncher(at, at.title + "/out",
                       "--frames " + std::to_string(frames + 1) + " --quiet --shots " + list + " --input " +
                           quoted(shifted));
}

TEST(LauncherRun, TheLauncherPassesTheChecksAndTheTitleTakesItsPlace)
{
    const LauncherTitle at = launcherTitle();
    const std::string out = at.title + "/out";
    const HostResult run = runLauncher(at, out, "--frames 400 --shots 1,300", false);
    ASSERT_EQ(0, run.status) << run.output;
    // The launcher's lines are the run's trace, in the log; the terminal
    // shows the host's own lines.
    const std::string log = hostrun::readText(out + "/trace.log");
    expectInOrder(log, {"\tScreen Size OK...\n", "\tFirmware and Device OK...\n", "\tMicrophone widget OK...\n",
                        "\tLaunching Title...\n"});
    EXPECT_EQ(std::string::npos, log.find("App should have launched")) << log;
    EXPECT_EQ(std::string::npos, log.find("vsystem:")) << log;
    EXPECT_NE(std::string::npos,
              run.output.find("storybook-host: application manager: replace " + at.title + "/libstorybook.so\n"))
        << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("[ZotL")) << run.output;
    EXPECT_LT(std::count(run.output.begin(), run.output.end(), '\n'), 10) << run.output;
    // The title's splash in the frame of the replacement, its first page at 300.
    const Image splash = hostrun::frame(out, 1);
    EXPECT_FALSE(near(splash, 240, 136, Rgb{0, 0, 0}, 4));
    const Image page1 = hostrun::frame(out, 300);
    EXPECT_TRUE(near(page1, 10, 10, Rgb{150, 200, 240}, 8));
    EXPECT_TRUE(near(page1, 324, 120, Rgb{48, 96, 216}, 8));
}

// A screen too small for the title: the compatibility alert at the top left
// of the device's screen, its voice in the mix, and the touch of frame 60
// pops the launcher, which ends the run.
TEST(LauncherRun, ASmallScreenShowsTheAlertWithItsVoiceUntilATouch)
{
    const LauncherTitle at = launcherTitle();
    const std::string out = at.title + "/out";
    const std::string input = at.title + "/touch.txt";
    std::ofstream(input) << "60 touch down 100 100\n62 touch up 100 100\n";
    const HostResult run = runLauncher(at, out,
                                       "--screen 320x240 --frames 400 --shots 30 --input " + quoted(input) +
                                           " --audio " + quoted(out + "/launcher.wav"));
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("\ton Vintrel. Use errorVTL.png\n")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("storybook-host: application manager: pop\n")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("storybook-host: 60 frames in ")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("replace")) << run.output;

    const Image alert = hostrun::frame(out, 30);
    EXPECT_TRUE(near(alert, 10, 10, Rgb{24, 32, 72}, 2));
    EXPECT_TRUE(near(alert, 200, 180, Rgb{248, 208, 48}, 2));
    EXPECT_TRUE(near(alert, 240, 200, Rgb{32, 32, 32}, 2));
    EXPECT_TRUE(near(alert, 400, 100, Rgb{0, 0, 0}, 0)) << "the screen ends at 320";
    EXPECT_TRUE(near(alert, 100, 260, Rgb{0, 0, 0}, 0)) << "and at 240";

    const std::vector<int16_t> mix = hostrun::wavSamples(out + "/launcher.wav");
    EXPECT_EQ(size_t(60) * 735 * 2, mix.size());
    EXPECT_GT(hostrun::rms(mix, 0.1), 500.0);
}

// The tour on the tour test's title copy, every input one frame later: the
// title runs through its frames as it does by itself, one host frame late.
TEST(LauncherRun, TheTourThroughTheLauncher)
{
    const LauncherTitle at = launcherTitle();
    const std::string out = at.title + "/out";
    const HostResult run = runTitleFrames(at, "book-tour.txt", 2700, sampletour::tourShotFrames());
    ASSERT_EQ(0, run.status) << run.output;
    expectInOrder(run.output, {"\tLaunching Title...\n", "Sample: Page1 intro", "Sample: Page2 interrupted"});
    sampletour::expectTheTourFrames(out, 1);
}

// The sample book's colours along its games.
const Rgb kMorningSky{150, 200, 240}; // spread 1's backdrop and the shore's sky
const Rgb kCountDown{200, 120, 40};   // the sea catch's count-down panel
const Rgb kNet{240, 240, 220};
const Rgb kTimeBar{240, 160, 48};
const Rgb kSand{230, 210, 150};
const Rgb kLilac{220, 210, 240}; // the step-by-step game's backdrop
const Rgb kStep1{60, 110, 220};
const Rgb kStep2{60, 180, 90};
const Rgb kEvening{250, 200, 120}; // "Top"
// The sample book from Page1 along its reading path (Page3 in Page2's box,
// the meadow in spread 2's box) to the sea catch, the shore after it, the
// step-by-step game and "Top" after it.
// The sea catch's 40 s make this run longer than the tour.
TEST(LauncherRun, TheSampleBooksGamesAlongItsReadingPath)
{
    const int kSeaCatchPlays = 1161, kShore = 3700, kStepsPlay = 3790, kTop = 4000;
    const LauncherTitle at = launcherTitle();
    const std::string out = at.title + "/out";
    const HostResult run = runTitleFrames(at, "games.txt", kTop, {kSeaCatchPlays, kShore, kStepsPlay, kTop});
    ASSERT_EQ(0, run.status) << run.output;
    expectInOrder(run.output, {"\tLaunching Title...\n", "Sample: Page1 intro",
                               "Current hit: //ISSpreadBranchSection/Body/ImageIcon1",
                               "Current hit: //ISSpreadBranchSection/Body/ImageIcon0", "Current hit: /CatchHud/ExitGame",
                               "[Script Trace]: steps: first", "[Script Trace]: steps: done"});
    const auto frame = [&out](int number) { return hostrun::frame(out, number + 1); };

    // The sea catch's first frame of play: the count-down has gone, the time
    // bar is full and the net waits in the bottom lane.
    const Image sea = frame(kSeaCatchPlays);
    EXPECT_EQ(0, countNear(sea, 120, 76, 360, 196, kCountDown, 8));
    EXPECT_GT(countNear(sea, 146, 8, 372, 20, kTimeBar, 8), 2000);
    EXPECT_GT(countNear(sea, 400, 200, 448, 240, kNet, 12), 100);
    EXPECT_EQ(0, countNear(sea, 400, 30, 448, 160, kNet, 12));

    // The grade's exit button led to the shore: its sky (under its sentence's
    // band) and sand, no game.
    const Image shore = frame(kShore);
    EXPECT_GT(countNear(shore, 0, 60, 480, 140, kMorningSky, 8), 25000);
    EXPECT_GT(countNear(shore, 0, 190, 480, 212, kSand, 8), 9000);
    EXPECT_EQ(0, countNear(shore, 400, 200, 448, 240, kNet, 12));

    // The step-by-step game's first frame of play: both steps at rest.
    const Image steps = frame(kStepsPlay);
    EXPECT_GT(countNear(steps, 0, 28, 480, 272, kLilac, 8), 90000);
    EXPECT_NEAR(countNear(steps, 40, 50, 240, 240, kStep1, 8), 4070, 150);
    EXPECT_NEAR(countNear(steps, 250, 50, 450, 240, kStep2, 8), 4070, 150);

    // The run ends on "Top", the page after the last game.
    const Image top = frame(kTop);
    EXPECT_GT(countNear(top, 0, 40, 480, 200, kEvening, 8), 50000);
    EXPECT_EQ(0, countNear(top, 0, 0, 480, 272, kLilac, 8));
}

// The book of mini-games' colours.
const Rgb kRunner{64, 208, 48}; // the jungle's runner and the race's racer
const Rgb kLeaves{14, 58, 22};   // the jungle's leaves
const Rgb kSoil{91, 55, 27};
const Rgb kJungleSky{252, 236, 192};
const Rgb kClearingSky{232, 176, 64};
const Rgb kRaceSky{112, 176, 232};
const Rgb kFinishSky{96, 160, 224};
const Rgb kFinishLine{200, 200, 208};
const Rgb kMole{150, 100, 60};
const Rgb kHole{60, 40, 20};
const Rgb kLitPip{250, 210, 40};
const Rgb kGarden{240, 225, 190};

// The book of mini-games from its first page: the jungle rush, the clearing
// after it, the race by the HUD's right arrow, the finish line after it,
// whack-a-mole by the right arrow again, and the garden after it. Every
// game ends by its script.
TEST(LauncherRun, TheGamesBookFromItsFirstPageThroughItsThreeGamesToTheGarden)
{
    const int kJunglePlays = 49, kClearing = 1514, kRacePlays = 1571, kFinish = 3038, kWhackPlays = 3093,
              kGardenShown = 3872;
    hostrun::TitleCopy copy;
    copy.book = "Games";
    const LauncherTitle at = launcherTitle(copy);
    const std::string out = at.title + "/out";
    const HostResult run = runTitleFrames(at, "games-book.txt", kGardenShown,
                                          {kJunglePlays, kClearing, kRacePlays, kFinish, kWhackPlays, kGardenShown});
    ASSERT_EQ(0, run.status) << run.output;
    expectInOrder(run.output, {"\tLaunching Title...\n", "[Script Trace]: jungle: item 1",
                               "Current hit: /HUD/right_arrowhead", "Current hit: /HUD/right_arrowhead",
                               "Current hit: /Whack/Mole1", "[Script Trace]: whack: hits 5"});
    const auto frame = [&out](int number) { return hostrun::frame(out, number + 1); };

    // The jungle rush's first frame of play: its sky, leaves and soil, the
    // runner on the ground.
    const Image jungle = frame(kJunglePlays);
    EXPECT_GT(countNear(jungle, 0, 0, 480, 96, kJungleSky, 8), 20000);
    EXPECT_GT(countNear(jungle, 0, 96, 480, 208, kLeaves, 8), 35000);
    EXPECT_GT(countNear(jungle, 0, 224, 480, 272, kSoil, 8), 4000);
    EXPECT_GT(countNear(jungle, 90, 184, 160, 216, kRunner, 12), 900);
    EXPECT_EQ(0, countNear(jungle, 0, 0, 480, 170, kRaceSky, 8));

    // Its script has ended: the clearing (its sky below its sentence's band
    // and the HUD's "Again"), no runner.
    const Image clearing = frame(kClearing);
    EXPECT_GT(countNear(clearing, 0, 108, 480, 170, kClearingSky, 8), 27000);
    EXPECT_EQ(0, countNear(clearing, 0, 0, 480, 272, kRunner, 12));

    // The race's first frame of play: its sky (left of the stripes at the
    // right edge, which stand further in or out with the frames the game
    // takes to start, its HUD's pictures loaded), the racer coming down on
    // the middle lane, no jungle.
    const Image race = frame(kRacePlays);
    EXPECT_GT(countNear(race, 0, 0, 384, 160, kRaceSky, 8), 45000);
    EXPECT_GT(countNear(race, 90, 160, 160, 208, kRunner, 12), 900);
    EXPECT_EQ(0, countNear(race, 0, 0, 480, 160, kRunner, 12));
    EXPECT_EQ(0, countNear(race, 0, 0, 480, 272, kLeaves, 8));

    // Its script has ended: the finish line, no racer.
    const Image finish = frame(kFinish);
    EXPECT_GT(countNear(finish, 0, 108, 480, 180, kFinishSky, 8), 31000);
    EXPECT_GT(countNear(finish, 0, 182, 480, 210, kFinishLine, 8), 12000);
    EXPECT_EQ(0, countNear(finish, 0, 0, 480, 272, kRunner, 12));

    // Whack-a-mole's first frame of play: three holes, every mole down, the
    // HUD's five pips unlit.
    const Image whack = frame(kWhackPlays);
    for (int hole : {100, 240, 380}) {
        EXPECT_GT(countNear(whack, hole - 40, 186, hole + 40, 214, kHole, 8), 500) << hole;
        EXPECT_EQ(0, countNear(whack, hole - 32, 140, hole + 32, 186, kMole, 8)) << hole;
    }
    EXPECT_EQ(0, countNear(whack, 0, 0, 480, 28, kLitPip, 8));

    // The run ends on the garden, the page after the last game.
    const Image garden = frame(kGardenShown);
    EXPECT_GT(countNear(garden, 0, 90, 480, 180, kGarden, 8), 38000);  // below the sentence's band
    EXPECT_EQ(0, countNear(garden, 0, 0, 480, 272, kMole, 8));
}

} // namespace
} // namespace launcher_run_test

#endif
