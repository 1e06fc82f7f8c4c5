// The climb in the host, on a title copy started on the sample book's page
// "Game": sample/input/climb.txt touches once. The climber hangs on the
// shaft's left wall before the touch and on its right wall after it, the
// HUD shows the star count, the script reports its stars and its end, and
// the book then shows Page3. Two runs with the same input show the same
// frames.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <fstream>
#include <iterator>
#include <string>

namespace climb_run_test {
namespace {

using hostrun::countNear;
using hostrun::Image;
using hostrun::Rgb;

const Rgb kClimber{64, 208, 48};
const Rgb kWhite{255, 255, 255};
const Rgb kEveningSky{40, 48, 112};

TEST(ClimbRun, OneTouchJumpsAcrossTakesTheStarsAndTheBookGoesOnToPage3)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "Spread2";
    copy.startPage = 1;
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    const hostrun::HostResult run =
        hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                       " --player " + title + "/players --frames 2400 --shots 300,420,2400 --input " +
                                       std::string(SB_SAMPLE_DIR) + "/input/climb.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    const size_t star = run.output.find("[Script Trace]: climb: star 1");
    const size_t done = run.output.find("[Script Trace]: climb: done");
    ASSERT_NE(star, std::string::npos) << run.output;
    ASSERT_NE(done, std::string::npos) << run.output;
    EXPECT_LT(star, done);
    EXPECT_EQ(run.output.find("create game world"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("not found"), std::string::npos) << run.output;

    // Before the touch: the climber on the left wall, the count shown.
    const Image before = hostrun::frame(out, 300);
    EXPECT_GT(countNear(before, 0, 0, 240, 272, kClimber, 12), 900);
    EXPECT_EQ(countNear(before, 240, 0, 480, 272, kClimber, 12), 0);
    EXPECT_GT(countNear(before, 400, 0, 480, 40, kWhite, 30), 50);

    // After it: on the right wall.
    const Image after = hostrun::frame(out, 420);
    EXPECT_EQ(countNear(after, 0, 0, 240, 272, kClimber, 12), 0);
    EXPECT_GT(countNear(after, 240, 0, 480, 272, kClimber, 12), 400);

    // The game is over and the book shows Page3 on spread 2's evening.
    const Image page3 = hostrun::frame(out, 2400);
    EXPECT_EQ(countNear(page3, 0, 0, 480, 272, kClimber, 12), 0);
    EXPECT_TRUE(hostrun::near(page3, 240, 150, kEveningSky, 8));
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The game world must not depend on where the program was loaded or on the
// wall clock: under the host's virtual clock two runs, each on a title copy
// of its own, save the same frames byte for byte, through the jump, the
// stars and the end of the game.
TEST(ClimbRun, TwoRunsWithTheSameInputShowTheSameFrames)
{
    const int kFrames = 900;
    std::string outs[2];
    for (std::string& out : outs) {
        hostrun::TitleCopy copy;
        copy.startSpread = "Spread2";
        copy.startPage = 1;
        const std::string title = hostrun::linkedSampleTitle(copy);
        out = title + "/out";
        const hostrun::HostResult run = hostrun::runHost(
            HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out + " --player " + title +
                          "/players --quiet --frames " + std::to_string(kFrames) + " --shot-every 1 --input " +
                          std::string(SB_SAMPLE_DIR) + "/input/climb.txt");
        ASSERT_EQ(run.status, 0) << run.output;
    }
    std::string differing;
    int count = 0;
    for (int frame = 1; frame <= kFrames; ++frame) {
        char name[32];
        snprintf(name, sizeof name, "/frame-%05d.png", frame);
        const std::string first = fileBytes(outs[0] + name);
        ASSERT_FALSE(first.empty()) << name;
        if (first != fileBytes(outs[1] + name) && count++ < 10)
            differing += " " + std::to_string(frame);
    }
    EXPECT_EQ(0, count) << "frames that differ, the first ones:" << differing;
}

}  // namespace
} // namespace climb_run_test

#endif  // STORYBOOK_MODULE
