// The climb in the host, on a title copy started on the sample book's page
// "Game": sample/input/climb.txt touches once. The climber hangs on the
// shaft's left wall before the touch and on its right wall after it, the
// HUD shows the star count, the script reports its stars and its end, the
// games' tune plays under the game, and the book then shows Page3. Without a touch the climber climbs the left
// wall to the top of the shaft and the game ends there, in view. Two runs
// with the same input show the same frames.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
                                       " --player " + title + "/players --frames 2400 --shots 300,420,2400 --audio " + out +
                                       "/run.wav --input " +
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
    // The games' tune is heard through the game (its third star is taken
    // 12.5 s into the run), not only its tones at the start and the stars.
    const std::vector<int16_t> mix = hostrun::wavSamples(out + "/run.wav");
    int silent = 0;
    for (double t = 0.5; t < 12.0; t += 0.25)
        silent += hostrun::rms(mix, t) < 20.0;
    EXPECT_LE(silent, 2);
}

// The climber's pixels, also while it blinks (drawn half see-through over
// the sky or the rocks): clearly green, where no wall, sky or ground is.
int climberPixels(const Image& image)
{
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const unsigned char* c = image.at(x, y);
            count += (c[1] - c[0] >= 50 && c[1] - c[2] >= 50) ? 1 : 0;
        }
    return count;
}

// The walls end at the top of the map and the view stops there: a climber
// that takes no star climbs on to the top. It must never leave the view
// while the game goes on, and the game must end there rather than show an
// empty shaft until its 40 s limit (frame 2700 and more of this run).
TEST(ClimbRun, WithoutATouchTheClimberStaysInViewAndTheGameEndsAtTheTop)
{
    const int kFrames = 1500, kEvery = 30, kGameShown = 300;
    hostrun::TitleCopy copy;
    copy.startSpread = "Spread2";
    copy.startPage = 1;
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    const hostrun::HostResult run = hostrun::runHost(
        HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out + " --player " + title +
                      "/players --quiet --frames " + std::to_string(kFrames) + " --shot-every " +
                      std::to_string(kEvery));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("climb: star"), std::string::npos) << run.output;
    ASSERT_NE(run.output.find("[Script Trace]: climb: done"), std::string::npos) << run.output;

    // The shaft's left wall fills the screen's left edge while the game is
    // shown; the page turn after the game shows neither it nor the climber.
    const Rgb kLeftWall{160, 100, 60};
    int page3 = 0;
    for (int shot = kGameShown; shot <= kFrames && !page3; shot += kEvery) {
        const Image image = hostrun::frame(out, shot);
        if (hostrun::near(image, 240, 150, kEveningSky, 8))
            page3 = shot;
        else if (countNear(image, 0, 40, 40, 272, kLeftWall, 10) > 1000) {
            EXPECT_GT(climberPixels(image), 200) << "no climber in frame " << shot;
        }
    }
    EXPECT_GT(page3, 0) << "the game still runs at frame " << kFrames;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A script that makes a map layer scroll at 3e38 pixels a second (a finite
// speed the binding takes; tests/host/fixtures/map-autoscroll-3e38.lua): the
// next frame's wrap never ended. The climb goes on, its near layer wrapping,
// until the script ends it 60 frames later, and the book goes on to Page3
// and saves.
TEST(ClimbRun, AScriptsHugeLayerScrollLeavesTheClimbPlaying)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "Spread2";
    copy.startPage = 1;
    copy.leftOut = [](const std::filesystem::path& file) { return file == "Sample/MiniGames/Climb/climb.lua"; };
    const std::string title = hostrun::linkedSampleTitle(copy);
    std::ofstream(title + "/Data/Sample/MiniGames/Climb/climb.lua")
        << hostrun::readText(std::string(SB_SOURCE_DIR) + "/tests/host/fixtures/map-autoscroll-3e38.lua");
    const std::string out = title + "/out";
    const hostrun::HostResult run =
        hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                       " --player " + title + "/players --frames 300 --shots 70,100,300");
    ASSERT_EQ(run.status, 0) << run.output;
    hostrun::expectInOrder(run.output, {"[Script Trace]: AS: set", "[Script Trace]: AS: done",
                                        "pages shown: Spread2/Game, Spread2/Page3"});
    // The climber on the screen through frames after the call, the near
    // layer elsewhere in each.
    const Image early = hostrun::frame(out, 70), late = hostrun::frame(out, 100);
    EXPECT_GT(climberPixels(early), 200);
    EXPECT_GT(climberPixels(late), 200);
    EXPECT_NE(fileBytes(out + "/frame-00070.png"), fileBytes(out + "/frame-00100.png"));
    EXPECT_TRUE(hostrun::near(hostrun::frame(out, 300), 240, 150, kEveningSky, 8));
    EXPECT_TRUE(std::filesystem::exists(title + "/players/1/storybook/Book.dat"));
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
