// The sample's sea-catch game in the host, started on its page:
// sample/input/seacatch.txt skips the intro with a touch, drags the net to
// the top lane, the bottom lane and the middle one, and leaves by the grade
// page's "ExitGame" button. The frames show the intro, the net in its new
// lanes during play with a score above 0, a grade page with its stars and buttons,
// no item of the game beside them, and then the "Shore" page; the mix holds the game's music and the usage
// log the score's achievement 2. Runs started at the same time give the
// same frames and mix, although the items fall at random. Without a touch
// the intro and then the tutorial show their words and pictures.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace sea_catch_run_test {
namespace {

using hostrun::countNear;
using hostrun::Image;
using hostrun::Rgb;

const std::string kInput = std::string(SB_SAMPLE_DIR) + "/input/seacatch.txt";

const Rgb kIntroPanel{40, 120, 200};
const Rgb kTutorialPanel{40, 160, 160};
const Rgb kWords{255, 255, 255};
const Rgb kFish{250, 140, 40};
const Rgb kGradePanel{60, 90, 150};
const Rgb kExitButton{200, 60, 60};
const Rgb kNet{240, 240, 220};
const Rgb kSand{230, 210, 150};
const Rgb kSky{150, 200, 240};
const Rgb kStar{250, 210, 40};
const Rgb kDebris{120, 110, 100};

// One run of the input on a copy of the title started on the game's page.
std::string seaCatchArgs(const std::string& title, const std::string& out, int frames)
{
    return std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out + " --player " + out +
           "/players --frames " + std::to_string(frames) + " --shot-every 150 --audio " + out +
           "/run.wav --quiet --input " + kInput;
}

std::string seaCatchTitle()
{
    hostrun::TitleCopy copy;
    copy.startSpread = "SeaCatch";
    return hostrun::linkedSampleTitle(copy);
}

// The score label's corner of the screen, right of the time bar.
std::vector<unsigned char> scoreCorner(const Image& image)
{
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 28; ++y)
        pixels.insert(pixels.end(), image.at(384, y), image.at(480, y));
    return pixels;
}

// Net pixels in the lane whose net spans rows y0 to y1 at the right. A net
// dragged to a lane may rest between two pixel rows, its lines blended with
// the sea: hence the wide tolerance.
int NetIn(const Image& image, int y0, int y1) { return countNear(image, 400, y0, 448, y1, kNet, 24); }

void IntroPlayInOtherLanesAndAGradeWithItsButtons(const std::string& out)
{
    // The intro's panel, up until the touch at 340.
    EXPECT_GT(countNear(hostrun::frame(out, 300), 130, 86, 350, 186, kIntroPanel, 8), 15000);
    // Play: the net starts in the bottom lane, then after the drag at 1000
    // it sits in the top lane; after 1850 in the bottom one again, after
    // 2400 in the middle one.
    const Image bottom = hostrun::frame(out, 900), top = hostrun::frame(out, 1350),
                bottomAgain = hostrun::frame(out, 2100), middle = hostrun::frame(out, 2550);
    EXPECT_GT(NetIn(bottom, 200, 240), 100);
    EXPECT_EQ(NetIn(bottom, 30, 70), 0);
    EXPECT_GT(NetIn(top, 30, 70), 100);
    EXPECT_EQ(NetIn(top, 200, 240), 0);
    EXPECT_GT(NetIn(bottomAgain, 200, 240), 100);
    EXPECT_GT(NetIn(middle, 100, 140), 100);
    EXPECT_EQ(NetIn(middle, 200, 240), 0);
    EXPECT_EQ(countNear(top, 130, 86, 350, 186, kIntroPanel, 8), 0);
    // Caught items: the debris that comes along the middle lane raises the
    // score, so at some point of the play the score shows a number other
    // than the 0 it starts with (it never goes below 0).
    const std::vector<unsigned char> zero = scoreCorner(hostrun::frame(out, 900));
    bool scored = false;
    for (int shot = 1050; shot <= 3000 && !scored; shot += 150)
        scored = scoreCorner(hostrun::frame(out, shot)) != zero;
    EXPECT_TRUE(scored);
    // The time is up: a grade page ("Win1" to "Win3", one to three stars on
    // the panel) with its exit and retry buttons.
    const Image grade = hostrun::frame(out, 3300);
    EXPECT_GT(countNear(grade, 130, 86, 350, 186, kGradePanel, 8), 10000);
    EXPECT_GT(countNear(grade, 130, 86, 350, 186, kStar, 30), 200);
    EXPECT_GT(countNear(grade, 182, 202, 242, 230, kExitButton, 8), 1000);
    // The items waiting at their places stay on screen under the grade:
    // none lies within 20 pixels of "Done", wherever it is drawn.
    int x0 = grade.width, x1 = -1, y0 = grade.height, y1 = -1;
    for (int y = 196; y < grade.height; ++y)
        for (int x = 0; x < grade.width; ++x)
            if (hostrun::near(grade, x, y, kExitButton, 8)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    ASSERT_GE(x1, 0) << "no \"Done\" on the grade";
    for (Rgb item : {kDebris, kFish})
        EXPECT_EQ(countNear(grade, std::max(0, x0 - 20), y0 - 20, std::min(grade.width, x1 + 20),
                            std::min(grade.height, y1 + 20), item, 30),
                  0);
}

void TheMixHoldsTheGameMusic(const std::string& out)
{
    const std::vector<int16_t> mix = hostrun::wavSamples(out + "/run.wav");
    int silent = 0;
    for (double t = 12.0; t < 48.0; t += 0.25)
        silent += hostrun::rms(mix, t) < 20.0;
    EXPECT_LE(silent, 8);
}

void ExitGameLeavesForTheShoreAndTheScoreEarnsAchievement2(const std::string& out, const std::string& output)
{
    // After "ExitGame" at 3400 the shore page, its sky (under its sentence's
    // band and the HUD's "Again") and its sand, with no curtain or grade
    // panel over it, and still there at the end.
    for (int frame : {3600, 4200}) {
        const Image shore = hostrun::frame(out, frame);
        EXPECT_GT(countNear(shore, 0, 20, 480, 140, kSky, 8), 30000) << frame;
        EXPECT_GT(countNear(shore, 0, 190, 480, 212, kSand, 8), 9000) << frame;
        EXPECT_EQ(countNear(shore, 130, 86, 350, 186, kGradePanel, 8), 0) << frame;
    }
    // The game reports its score as mini-game 2, which the sample ranks from
    // 0: the achievement has no badge page, so it goes to the usage log.
    std::ifstream log(out + "/players/1/UsageLog.txt");
    ASSERT_TRUE(log) << "no usage log";
    bool earned = false;
    for (std::string line; std::getline(log, line);)
        earned = earned || line == "AchievementEarned\t2";
    EXPECT_TRUE(earned) << output;
}

// The title runs 4200 frames for these checks (minutes in the sanitizer
// build), and each case of a suite runs in a process of its own: one run,
// one case, every group of checks on its frames, mix and log.
TEST(SeaCatchRun, IntroPlayGradeMusicShoreAndAchievementOfOneRun)
{
    const std::string title = seaCatchTitle();
    const std::string out = title + "/out";
    const hostrun::HostResult run = hostrun::runHost(HOST_EXE, seaCatchArgs(title, out, 4200));
    ASSERT_EQ(run.status, 0) << run.output;
    {
        SCOPED_TRACE("intro, play and grade");
        IntroPlayInOtherLanesAndAGradeWithItsButtons(out);
    }
    {
        SCOPED_TRACE("music");
        TheMixHoldsTheGameMusic(out);
    }
    {
        SCOPED_TRACE("shore and achievement");
        ExitGameLeavesForTheShoreAndTheScoreEarnsAchievement2(out, run.output);
    }
}

// Two runs at once, each slowed by the other: the items fall at random from
// the title's seed, the frame times follow the virtual clock, so the frames
// and the mix are the same, through the lane moves and the grade.
TEST(SeaCatchRepeat, RunsAtOnceGiveTheSameFramesAndMix)
{
    const std::string title = seaCatchTitle();
    const int frames = 3300;
    const std::string one = title + "/one", two = title + "/two";
    const hostrun::HostResult runs = hostrun::runCommand(
        "{ " + std::string(HOST_EXE) + " " + seaCatchArgs(title, one, frames) + hostrun::kDrawSavedOnly + " & " +
        HOST_EXE + " " + seaCatchArgs(title, two, frames) + hostrun::kDrawSavedOnly + " & wait; }");
    for (int shot = 150; shot <= frames; shot += 150) {
        const Image a = hostrun::frame(one, shot), b = hostrun::frame(two, shot);
        EXPECT_TRUE(a.rgba == b.rgba) << "frame " << shot << "\n" << runs.output;
    }
    const std::vector<int16_t> mixOne = hostrun::wavSamples(one + "/run.wav");
    const std::vector<int16_t> mixTwo = hostrun::wavSamples(two + "/run.wav");
    ASSERT_EQ(mixOne.size(), size_t(frames) * 735 * 2);
    EXPECT_TRUE(mixOne == mixTwo);
}

// A child who does not touch the screen sees the intro, then the tutorial:
// each panel says what to do in white words across its top and shows it in
// a picture below them (a fish going into the net; a finger on the net with
// the way up and down, and a fish to catch).
TEST(SeaCatchWait, TheIntroAndTheTutorialShowTheirWordsAndPictures)
{
    const std::string title = seaCatchTitle();
    const std::string out = title + "/out";
    const hostrun::HostResult run = hostrun::runHost(
        HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out + " --player " + out +
                      "/players --frames 600 --quiet --shots 300,480");
    ASSERT_EQ(run.status, 0) << run.output;
    struct Page {
        const char* name;
        int frame;
        Rgb panel;
    };
    const Page pages[] = {{"intro", 300, kIntroPanel}, {"tutorial", 480, kTutorialPanel}};
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        const Image image = hostrun::frame(out, page.frame);
        EXPECT_GT(countNear(image, 130, 86, 350, 186, page.panel, 8), 15000);
        // The panel lies at 120,76; its words fill its upper third.
        EXPECT_GT(countNear(image, 122, 80, 358, 124, kWords, 40), 300);
        EXPECT_GT(countNear(image, 122, 124, 358, 194, kFish, 24), 200);
        EXPECT_GT(countNear(image, 122, 124, 358, 194, kNet, 16), 300);
    }
}

}  // namespace
} // namespace sea_catch_run_test

#endif
