// The sample book end to end in the host: the tour of sample/input/book-tour.txt
// on a title folder without logos, whose boot therefore runs on the main
// thread and whose frames are the same on every run; the resume question of
// a second run with the same player folder; a damaged progress file and a
// missing spread file.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"
#include "host/SampleTourChecks.h"

#ifdef STORYBOOK_MODULE

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace sample_tour_test {
namespace {

using hostrun::countNear;
using hostrun::expectInOrder;
using hostrun::frame;
using hostrun::HostResult;
using hostrun::linkedSampleTitle;
using hostrun::Image;
using hostrun::makeTempDir;
using hostrun::near;
using hostrun::Rgb;
using hostrun::rms;
using hostrun::wavSamples;
namespace fs = std::filesystem;

const std::string kTour = std::string(SB_SAMPLE_DIR) + "/input/book-tour.txt";
// The tour's length and its shots after the splash, as scripts/run plays it.
const int kTourFrames = 2700;
const std::vector<int> kTourShotFrames = {960, 1020, 1150, 1186, 1440, 1680, 1860, 2280, 2600};
const std::string kTourShots = [] {
    std::string list;
    for (int shot : kTourShotFrames)
        list += (list.empty() ? "" : ",") + std::to_string(shot);
    return list;
}();

// The sample's own colours.
const Rgb kStoryInk{32, 32, 32};         // the story text on spread 1
const Rgb kEveningInk{240, 240, 224};    // the story text on spread 2's sky
const Rgb kMorningSky{150, 200, 240};    // spread 1's backdrop
const Rgb kEveningSky{40, 48, 112};      // spread 2's backdrop
const Rgb kBird{48, 96, 216};
const Rgb kButtonFace{240, 160, 48};     // the HUD's buttons and the box's
const Rgb kBoxPanel{40, 48, 120};        // the message boxes' panel
const Rgb kWhite{255, 255, 255};
const Rgb kRibbon{255, 216, 96};         // the reward pop-up's ribbon
const Rgb kClimber{64, 208, 48};         // the climb's climber

using hostrun::readText;

// Runs the title on the folder with the tour's input.
HostResult runTitle(const std::string& title, const std::string& out, int frames, const std::string& input,
                    const std::string& extra = "", bool quiet = true)
{
    return hostrun::runHost(hostrun::quoted(HOST_EXE), hostrun::quoted(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                          " --frames " + std::to_string(frames) + " --input " + hostrun::quoted(input) +
                                          (quiet ? " --quiet " : " ") + extra);
}

// The story text's pixels on each of its first two lines (16 px text, lines
// 28 px apart, from the text's top left corner).
struct Lines {
    int first, second;
};
Lines inkLines(const Image& image, int x, int y, Rgb ink)
{
    return {countNear(image, x, y, 440, y + 24, ink, 40), countNear(image, x, y + 28, 440, y + 52, ink, 40)};
}

} // namespace
} // namespace sample_tour_test

namespace sampletour {

// The tour's colours and frame helpers of this file.
using namespace ::sample_tour_test;

std::vector<int> tourShotFrames() { return kTourShotFrames; }

void expectTheTourFrames(const std::string& out, int late)
{
    const auto frame = [late](const std::string& dir, int number) { return hostrun::frame(dir, number + late); };
    // Page1 at the start level (2): its three lines, the bird on its branch,
    // the right arrow and no left one on the book's first page.
    Image page1 = frame(out, 960);
    Lines lines = inkLines(page1, 40, 16, kStoryInk);
    EXPECT_GT(lines.first, 100);
    EXPECT_GT(lines.second, 200);
    EXPECT_GT(countNear(page1, 40, 72, 440, 96, kStoryInk, 40), 200);
    EXPECT_TRUE(near(page1, 324, 120, kBird, 8));
    EXPECT_TRUE(near(page1, 392, 240, kButtonFace, 8));
    EXPECT_FALSE(near(page1, 88, 240, kButtonFace, 8));

    // The touched bird flies: its branch is empty, the bird is up by the sun.
    Image flying = frame(out, 1020);
    EXPECT_TRUE(near(flying, 324, 120, kMorningSky, 8));
    EXPECT_GT(countNear(flying, 348, 40, 440, 100, kBird, 8), 100);

    // Page2 at level 2: one line, its notice gone, the arrows hidden while
    // the page settles.
    Image page2 = frame(out, 1150);
    lines = inkLines(page2, 40, 16, kStoryInk);
    EXPECT_GT(lines.first, 400);
    EXPECT_EQ(lines.second, 0);
    EXPECT_EQ(countNear(page2, 120, 0, 360, 34, kBoxPanel, 10), 0);
    EXPECT_FALSE(near(page2, 392, 240, kButtonFace, 8));

    // The touch during the intro: the page is white at the fade's full cover.
    Image white = frame(out, 1186);
    EXPECT_EQ(countNear(white, 0, 0, 480, 272, kWhite, 2), 480 * 272);

    // The book HUD open over Page2: its down arrow sits in the corner and the
    // middle of the story line stays readable.
    Image hudOpen = frame(out, 1440);
    EXPECT_GT(countNear(hudOpen, 170, 16, 310, 40, kStoryInk, 40), 200);
    EXPECT_GT(countNear(hudOpen, 410, 0, 470, 40, kButtonFace, 8), 1000);

    // Level 3 chosen in the book HUD: Page2's longer sentence takes two lines.
    Image level3 = frame(out, 1680);
    lines = inkLines(level3, 40, 16, kStoryInk);
    EXPECT_GT(lines.second, 200);
    EXPECT_TRUE(near(level3, 10, 10, kMorningSky, 8));

    // The game page after the loading page: spread 2's evening, no text.
    // "Game" launches the climb: the climber hangs on the left wall of the
    // shaft, the HUD's star count in the top right corner.
    Image climb = frame(out, 1860);
    EXPECT_GT(countNear(climb, 0, 0, 240, 272, kClimber, 12), 900);
    EXPECT_EQ(countNear(climb, 240, 0, 480, 272, kClimber, 12), 0);
    EXPECT_GT(countNear(climb, 400, 0, 480, 40, kWhite, 30), 50);

    // After the touch the climber has jumped across: it climbs the right wall.
    Image across = frame(out, 2280);
    EXPECT_EQ(countNear(across, 0, 0, 240, 272, kClimber, 12), 0);
    EXPECT_GT(countNear(across, 240, 0, 480, 272, kClimber, 12), 900);

    // The climb's script has ended: Page3's level-3 text in two light lines.
    Image page3 = frame(out, 2600);
    EXPECT_EQ(countNear(page3, 0, 0, 480, 272, kClimber, 12), 0);
    lines = inkLines(page3, 64, 112, kEveningInk);
    EXPECT_GT(lines.first, 300);
    EXPECT_GT(lines.second, 300);
}

} // namespace sampletour

namespace sample_tour_test {
namespace {

// One run of the whole tour, with its sound, that the cases below check, one
// of them beside a second run and one from the progress it saved.
class SampleTour : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sTitle = linkedSampleTitle();
        sOut = sTitle + "/one";
        // Strict: the sample's files hold no error the title reports.
        sRun = runTitle(sTitle, sOut, kTourFrames, kTour,
                        "--strict --shots 100," + kTourShots + " --audio " + sOut + "/run.wav", false);
    }
    static std::string sTitle, sOut;
    static HostResult sRun;
};
std::string SampleTour::sTitle, SampleTour::sOut;
HostResult SampleTour::sRun;

TEST_F(SampleTour, VisitsBothSpreadsAndKeepsTheProgress)
{
    const HostResult& run = sRun;
    const std::string& out = sOut;
    ASSERT_EQ(run.status, 0) << run.output;
    expectInOrder(run.output, {"ZuziDorGameState::OnEnterState", "Sample: Page1 intro", "Sample: Page1 story",
                               "Sample: Page2 interrupted"});
    // A new user reads nothing in the tour's output as a failure of the
    // sample, and no empty line.
    std::istringstream printed(run.output);
    for (std::string line; std::getline(printed, line);) {
        EXPECT_FALSE(line.empty()) << run.output;
        for (const char* fault : {"Can not find", "Can't find", "not found", "failed"})
            EXPECT_EQ(line.find(fault), std::string::npos) << line;
    }

    // Starting the title earns no badge: no pop-up on Page1 (between the
    // page arrows), and the only error-like words of the run are none
    // (above).
    Image start = frame(out, 100);
    EXPECT_EQ(countNear(start, 172, 214, 308, 266, kRibbon, 12), 0);
    EXPECT_TRUE(near(start, 10, 10, kMorningSky, 8));
    EXPECT_EQ(run.output.find("Achievement"), std::string::npos) << run.output;

    sampletour::expectTheTourFrames(out, 0);

    const std::string player = out + "/players/1";
    EXPECT_TRUE(fs::exists(player + "/storybook/Book.dat"));
    const std::string log = readText(player + "/UsageLog.txt");
    EXPECT_NE(log.find("TitleStart\t48151\tSB-SAMPLE-01\t1.0.0\t1"), std::string::npos) << log;
    EXPECT_NE(log.find("TitleExit\t0"), std::string::npos) << log;
}

// The climb is the tour's one game: a period of the usage log between the
// title's start and exit, which the summary names with the pages shown.
TEST_F(SampleTour, TheSummaryNamesThePagesShownAndTheGamePlayed)
{
    ASSERT_EQ(sRun.status, 0) << sRun.output;
    EXPECT_NE(sRun.output.find("storybook-host: pages shown: Spread1/Page1, Spread1/Page2, Spread2/Game, Spread2/Page3\n"),
              std::string::npos)
        << sRun.output;
    EXPECT_NE(sRun.output.find("storybook-host: games played: ClimbGameWorld\n"), std::string::npos) << sRun.output;
    EXPECT_NE(sRun.output.find("storybook-host: activities played: none\n"), std::string::npos) << sRun.output;
    expectInOrder(readText(sOut + "/players/1/UsageLog.txt"),
                  {"TitleStart", "\nGameStart\tClimbGameWorld\n", "GameExit\n", "TitleExit"});
}

// Nothing after the boot reads the wall clock: a second run of the whole
// tour on the same title folder gives the same frames at every shot from 960
// (Page1 shown) on and the same audio mix from that moment, 16 s, to the end;
// the touched bird's tweet (frame 990, 16.5 s) sounds over the music and the
// birds. (Mixing the audio is the slow part of a run, so only these runs
// write it.)
TEST_F(SampleTour, TwoRunsGiveTheSameFramesAndSound)
{
    ASSERT_EQ(sRun.status, 0) << sRun.output;
    const std::string two = sTitle + "/two";
    HostResult run = runTitle(sTitle, two, kTourFrames, kTour, "--shots " + kTourShots + " --audio " + two + "/run.wav");
    ASSERT_EQ(run.status, 0) << run.output;
    for (int shot : kTourShotFrames) {
        Image first = frame(sOut, shot), second = frame(two, shot);
        EXPECT_TRUE(first.rgba == second.rgba) << "frame " << shot;
    }
    const std::vector<int16_t> one = wavSamples(sOut + "/run.wav"), other = wavSamples(two + "/run.wav");
    const size_t from = size_t(kTourShotFrames.front()) * 735 * 2;
    ASSERT_EQ(one.size(), size_t(kTourFrames) * 735 * 2);
    ASSERT_EQ(one.size(), other.size());
    EXPECT_TRUE(std::equal(one.begin() + from, one.end(), other.begin() + from));
    EXPECT_GT(rms(one, 16.5), 1.1 * rms(one, 16.0));
    // Music, ambient and narration together leave headroom.
    EXPECT_EQ(0, std::count_if(one.begin(), one.end(), [](int16_t v) { return v == 32767 || v == -32768; }));
}

// The tour leaves the book on spread 2, so the next run with the same player
// folder asks, over Page1, whether to go on: "No" starts Page1's intro, "Yes"
// opens the saved page (Page3).
TEST_F(SampleTour, ASecondRunAsksToResume)
{
    ASSERT_EQ(sRun.status, 0) << sRun.output;

    struct Case {
        const char* button;
        int x;
        bool intro;
    };
    for (const Case& c : {Case{"Button1", 324, true}, Case{"Button0", 156, false}}) {
        SCOPED_TRACE(c.button);
        const std::string out = sTitle + "/" + c.button;
        fs::create_directories(out);
        fs::copy(sOut + "/players", out + "/players", fs::copy_options::recursive);
        const std::string input = out + "/input.txt";
        std::ofstream(input) << "100 touch down " << c.x << " 188\n103 touch up " << c.x << " 188\n";
        HostResult run = runTitle(sTitle, out, 400, input, "--shots 90,400");
        ASSERT_EQ(run.status, 0) << run.output;

        Image asking = frame(out, 90);
        EXPECT_TRUE(near(asking, 10, 10, kMorningSky, 8));
        EXPECT_TRUE(near(asking, 240, 120, kBoxPanel, 8));
        EXPECT_TRUE(near(asking, 324, 188, kButtonFace, 8));
        EXPECT_TRUE(near(asking, 156, 188, kButtonFace, 8));

        const size_t pressed = run.output.find(std::string("XuiMessageBox_YesNo/Body/") + c.button);
        ASSERT_NE(pressed, std::string::npos) << run.output;
        const size_t intro = run.output.find("Sample: Page1 intro");
        Image after = frame(out, 400);
        if (c.intro) {
            EXPECT_NE(intro, std::string::npos) << run.output;
            EXPECT_GT(intro, pressed);
            EXPECT_TRUE(near(after, 10, 10, kMorningSky, 8));
            EXPECT_GT(inkLines(after, 40, 16, kStoryInk).first, 100);
        } else {
            EXPECT_EQ(intro, std::string::npos) << run.output;
            EXPECT_TRUE(near(after, 10, 10, kEveningSky, 8));
            EXPECT_GT(inkLines(after, 64, 112, kEveningInk).first, 100);
        }
    }
}

// The tour's first part on a title with damaged content: it still turns to
// Page2 and is interrupted there, and the run ends normally.
std::string expectTheTourReachesPage2(const std::string& title, const std::string& extra = "")
{
    HostResult run = runTitle(title, title + "/out", 1200, kTour, "--shots 1150 " + extra);
    EXPECT_EQ(run.status, 0) << run.output;
    expectInOrder(run.output, {"Sample: Page1 intro", "Sample: Page2 interrupted"});
    EXPECT_GT(inkLines(frame(title + "/out", 1150), 40, 16, kStoryInk).first, 400);
    return run.output;
}

// Page1's crossing ball passes between the story text and the Ask button:
// it crosses the page, and none of it lies on or around the button.
TEST(SampleTourPage1, TheCrossingBallKeepsOffTheTextAndTheAskButton)
{
    const std::string title = linkedSampleTitle();
    const HostResult run = runTitle(title, title + "/out", 640, std::string(SB_SAMPLE_DIR) + "/input/touch-page1.txt",
                                    "--shots 620,630");
    ASSERT_EQ(run.status, 0) << run.output;
    const Rgb ballRed{216, 40, 48};
    for (int shot : {620, 630}) {
        const Image crossing = frame(title + "/out", shot);
        EXPECT_GT(countNear(crossing, 280, 96, 480, 138, ballRed, 24), 300) << shot;
        EXPECT_EQ(countNear(crossing, 330, 138, 470, 198, ballRed, 24), 0) << shot;
        EXPECT_EQ(countNear(crossing, 40, 16, 380, 96, ballRed, 24), 0) << shot;
    }
}

TEST_F(SampleTour, AProgressFileCutToFiveBytesStartsFromDefaults)
{
    const std::string title = linkedSampleTitle();
    const std::string players = title + "/players";
    // A whole file first (the defaults, written at exit), then cut.
    ASSERT_EQ(hostrun::runHost(hostrun::quoted(HOST_EXE), hostrun::quoted(STORYBOOK_MODULE) + " --frames 1 --title " + title +
                                             " --out " + title + "/defaults --player " + players + " --quiet")
                  .status,
              0);
    const std::string book = players + "/1/storybook/Book.dat";
    fs::resize_file(book, 5);

    const std::string output = expectTheTourReachesPage2(title, "--player " + players);
    EXPECT_NE(output.find("Different profile schema. Abort loading."), std::string::npos) << output;
    // Page1's first visit: nothing of the cut file was taken.
    EXPECT_NE(output.find("Sample: visit 1"), std::string::npos) << output;
    EXPECT_GT(fs::file_size(book), 3644u);
}

TEST_F(SampleTour, AMissingSpreadFileLeavesThatSpreadWithoutPages)
{
    const std::string output = expectTheTourReachesPage2(
        linkedSampleTitle([](const fs::path& relative) { return relative == "Sample/Spread2/Spread2.xml"; }));
    EXPECT_NE(output.find("Spread2/Spread2.xml cannot be read; the spread has no pages"), std::string::npos) << output;
}

} // namespace
} // namespace sample_tour_test

#endif
