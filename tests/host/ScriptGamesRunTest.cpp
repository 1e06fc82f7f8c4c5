// The script games in the host, each on a title copy started on its game's
// page. sample/input/steps.txt touches the step-by-step game's second step
// out of turn, then both steps in order: the HUD's bar lies over the game,
// the first step swells after its press, and once the script has ended the
// book shows "Top". sample/input/whack.txt hits the moles of the book
// "Games" as they come up: the HUD lights one pip a hit, and after the
// fifth the book shows the garden; sample/input/whack-leave.txt touches
// the exit cross while the first mole is up.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <string>

namespace script_games_run_test {
namespace {

using hostrun::countNear;
using hostrun::Image;
using hostrun::Rgb;

const Rgb kLilac{220, 210, 240};
const Rgb kBlue{60, 110, 220};
const Rgb kGreen{60, 180, 90};
const Rgb kEvening{250, 200, 120};
const Rgb kMole{150, 100, 60};
const Rgb kLitPip{250, 210, 40};
const Rgb kGarden{240, 225, 190};

// Runs the host on a copy of the sample started on the game's page.
hostrun::HostResult RunGame(hostrun::TitleCopy copy, const std::string& input, int frames, const char* shots,
                            std::string& title)
{
    title = hostrun::linkedSampleTitle(copy);
    return hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + title +
                                          "/out --player " + title + "/players --frames " + std::to_string(frames) +
                                          " --shots " + shots + " --input " + std::string(SB_SAMPLE_DIR) +
                                          "/input/" + input);
}

TEST(ScriptGamesRun, StepsAreTouchedInOrderAndTheBookGoesOnToTop)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "Steps";
    std::string title;
    const hostrun::HostResult run = RunGame(copy, "steps.txt", 1800, "460,500,1800", title);
    ASSERT_EQ(run.status, 0) << run.output;
    const size_t first = run.output.find("[Script Trace]: steps: first");
    const size_t done = run.output.find("[Script Trace]: steps: done");
    ASSERT_NE(first, std::string::npos) << run.output;
    ASSERT_NE(done, std::string::npos) << run.output;
    EXPECT_LT(first, done);
    const std::string out = title + "/out";

    // The HUD's bar lies over the game along the top, with the marks of the
    // two steps; the steps rest at their size: the touch out of turn was
    // let go.
    const Image before = hostrun::frame(out, 460);
    EXPECT_EQ(countNear(before, 0, 0, 480, 28, kLilac, 8), 0);
    EXPECT_GT(countNear(before, 0, 28, 480, 272, kLilac, 8), 90000);
    EXPECT_GT(countNear(before, 8, 4, 28, 24, kBlue, 8), 200);
    EXPECT_GT(countNear(before, 36, 4, 56, 24, kGreen, 8), 200);
    const int blueAtRest = countNear(before, 40, 50, 240, 240, kBlue, 8);
    const int greenAtRest = countNear(before, 250, 50, 450, 240, kGreen, 8);
    EXPECT_NEAR(blueAtRest, 4070, 150);
    EXPECT_NEAR(greenAtRest, 4070, 150);

    // The first step swells after its press; the second waits.
    const Image pressed = hostrun::frame(out, 500);
    EXPECT_GT(countNear(pressed, 40, 50, 240, 240, kBlue, 8), blueAtRest * 3 / 2);
    EXPECT_EQ(countNear(pressed, 250, 50, 450, 240, kGreen, 8), greenAtRest);

    // The game is over and the book shows the page after it.
    const Image top = hostrun::frame(out, 1800);
    EXPECT_GT(countNear(top, 0, 40, 480, 200, kEvening, 8), 50000);
    EXPECT_EQ(countNear(top, 0, 0, 480, 272, kLilac, 8), 0);
}

TEST(ScriptGamesRun, FiveHitMolesLightFivePipsAndTheBookGoesOnToTheGarden)
{
    hostrun::TitleCopy copy;
    copy.book = "Games";
    copy.startSpread = "Whack";
    std::string title;
    const hostrun::HostResult run = RunGame(copy, "whack.txt", 2400, "380,760,840,2400", title);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[Script Trace]: whack: hits 5"), std::string::npos) << run.output;
    const std::string out = title + "/out";

    // The first mole is up out of its hole, the others wait in theirs.
    const Image up = hostrun::frame(out, 380);
    EXPECT_GT(countNear(up, 68, 140, 132, 186, kMole, 8), 1000);
    EXPECT_EQ(countNear(up, 208, 140, 272, 186, kMole, 8), 0);
    EXPECT_EQ(countNear(up, 348, 140, 412, 186, kMole, 8), 0);
    EXPECT_GT(countNear(up, 208, 186, 272, 214, kMole, 8), 50);
    EXPECT_EQ(countNear(up, 0, 0, 480, 28, kLitPip, 8), 0);

    // Four hits light four pips (the touch on a hole whose mole was down
    // was none); the fifth lights the last.
    const Image four = hostrun::frame(out, 760);
    const Image five = hostrun::frame(out, 840);
    for (int pip = 0; pip < 5; ++pip) {
        const int left = 8 + 24 * pip;
        EXPECT_EQ(countNear(four, left, 4, left + 20, 24, kLitPip, 8) > 250, pip < 4) << pip;
        EXPECT_GT(countNear(five, left, 4, left + 20, 24, kLitPip, 8), 250) << pip;
    }

    // The game is over and the book shows the page after it.
    const Image garden = hostrun::frame(out, 2400);
    EXPECT_GT(countNear(garden, 0, 90, 480, 180, kGarden, 8), 38000);  // below the sentence's band
    EXPECT_EQ(countNear(garden, 0, 0, 480, 272, kMole, 8), 0);
}

// The exit cross leaves the game while a mole is up, about 100 frames after
// the game opened: no hit is counted and the book shows the garden.
TEST(ScriptGamesRun, TheExitCrossLeavesWhackAMoleWhileAMoleIsUp)
{
    hostrun::TitleCopy copy;
    copy.book = "Games";
    copy.startSpread = "Whack";
    std::string title;
    const hostrun::HostResult run = RunGame(copy, "whack-leave.txt", 500, "176,500", title);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string out = title + "/out";

    const Image up = hostrun::frame(out, 176);
    EXPECT_GT(countNear(up, 68, 140, 132, 186, kMole, 8), 1000);

    const Image garden = hostrun::frame(out, 500);
    EXPECT_GT(countNear(garden, 0, 90, 480, 180, kGarden, 8), 38000);  // below the sentence's band
    EXPECT_EQ(countNear(garden, 0, 0, 480, 272, kMole, 8), 0);
}

}  // namespace
} // namespace script_games_run_test

#endif  // STORYBOOK_MODULE
