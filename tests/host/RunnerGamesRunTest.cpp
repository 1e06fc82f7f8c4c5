// The jungle rush and the race in the host, each on a title copy of the book
// "Games" started on its game's page, which the curtain covers whole from
// the first frame the book draws. sample/input/jungle.txt touches once
// as the runner comes up to the first block: the runner runs on the ground
// before the touch and is in the air over the block after it, the script
// reports the first star taken, its count reads on a dark ground over the
// pale sky, the games' tune plays under the game, and
// once the script has ended the book shows the clearing. sample/input/racing.txt holds the up button: the
// racer runs on the middle lane before and on the back lane after it, and
// once the script has ended the book shows the finish line. Without a touch
// the runner runs into the first block: it stumbles (its amber frame) and
// the block breaks up before it leaves.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <string>
#include <vector>

namespace runner_games_run_test {
namespace {

using hostrun::countNear;
using hostrun::Image;
using hostrun::Rgb;

const Rgb kRunner{64, 208, 48};
const Rgb kStumble{240, 160, 32};
const Rgb kBlock{220, 40, 40};
const Rgb kClearingSky{232, 176, 64};
const Rgb kFinishSky{96, 160, 224};
const Rgb kFinishLine{200, 200, 208};

// Runs the game of the book "Games"' spread for 2400 frames with the input
// (none when empty), shots at the frames given; the copy's output folder is
// title + "/out".
hostrun::HostResult RunGame(const char* spread, const char* input, const char* shots, std::string& title)
{
    hostrun::TitleCopy copy;
    copy.book = "Games";
    copy.startSpread = spread;
    title = hostrun::linkedSampleTitle(copy);
    return hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + title +
                                          "/out --player " + title + "/players --frames 2400 --audio " + title +
                                          "/out/run.wav --shots " + shots +
                                          (*input ? " --input " + std::string(SB_SAMPLE_DIR) + "/input/" + input
                                                  : std::string()));
}

// The star count reads over the game: in its box (the HUD's "Score",
// 408..472 x 4..36) its white digit stands on a dark ground, not on the
// jungle's pale sky: white pixels, and most of the box dark (its luminance
// below 90 of 255; the sky's is about 235).
void ExpectScoreReadable(const Image& image)
{
    int white = 0, dark = 0;
    for (int y = 4; y < 36; ++y)
        for (int x = 408; x < 472; ++x) {
            const unsigned char* p = image.at(x, y);
            white += p[0] > 224 && p[1] > 224 && p[2] > 224;
            dark += 299 * p[0] + 587 * p[1] + 114 * p[2] < 90 * 1000;
        }
    EXPECT_GT(white, 40) << "the digit";
    EXPECT_GT(dark, 64 * 32 / 2) << "a dark ground under the digit";
}

// Nothing of the game failed to load.
void ExpectLoaded(const std::string& output)
{
    EXPECT_EQ(output.find("create game world"), std::string::npos) << output;
    EXPECT_EQ(output.find("not found"), std::string::npos) << output;
    EXPECT_EQ(output.find("not registered"), std::string::npos) << output;
}

TEST(RunnerGamesRun, OneTouchJumpsTheRunnerOverTheBlockAndTheBookGoesOnToTheClearing)
{
    std::string title;
    const hostrun::HostResult run = RunGame("Jungle", "jungle.txt", "4,7,10,13,372,422,2400", title);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[Script Trace]: jungle: item 1"), std::string::npos) << run.output;
    ExpectLoaded(run.output);
    const std::string out = title + "/out";

    // The book opens on the game, behind the curtain: from the first frame
    // the book draws (after the start's black ones) the curtain covers the
    // whole screen, with no black beside it and no HUD over that black.
    for (int number : {4, 7, 10, 13})
        EXPECT_EQ(countNear(hostrun::frame(out, number), 0, 0, 480, 272, Rgb{0, 0, 0}, 8), 0) << number;

    // Before the touch: the runner on the ground, the block ahead of it.
    const Image before = hostrun::frame(out, 372);
    EXPECT_GT(countNear(before, 90, 190, 160, 224, kRunner, 12), 600);
    EXPECT_GT(countNear(before, 160, 190, 480, 224, kBlock, 12), 800);

    ExpectScoreReadable(before);

    // After it: the runner high in the air right over the block.
    const Image over = hostrun::frame(out, 422);
    EXPECT_GT(countNear(over, 90, 80, 150, 150, kRunner, 12), 600);
    EXPECT_EQ(countNear(over, 0, 150, 480, 272, kRunner, 12), 0);
    EXPECT_GT(countNear(over, 90, 190, 150, 224, kBlock, 12), 800);

    // The game is over and the book shows the clearing (its sky below the
    // band of its sentence and the HUD's "Again").
    const Image clearing = hostrun::frame(out, 2400);
    EXPECT_GT(countNear(clearing, 0, 108, 480, 170, kClearingSky, 8), 27000);
    EXPECT_EQ(countNear(clearing, 0, 0, 480, 272, kRunner, 12), 0);
    // The games' tune is heard through the game's 20 s, not only its tones
    // at the start and the stars.
    const std::vector<int16_t> mix = hostrun::wavSamples(out + "/run.wav");
    int silent = 0;
    for (double t = 0.5; t < 21.0; t += 0.25)
        silent += hostrun::rms(mix, t) < 20.0;
    EXPECT_LE(silent, 2);
}

TEST(RunnerGamesRun, RunningIntoABlockTheRunnerStumblesAndTheBlockBreaksUp)
{
    std::string title;
    const hostrun::HostResult run = RunGame("Jungle", "", "404,424,464,504", title);
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectLoaded(run.output);
    const std::string out = title + "/out";

    // Running up to the block: green, the block whole.
    const Image before = hostrun::frame(out, 404);
    EXPECT_GT(countNear(before, 90, 190, 160, 224, kRunner, 12), 600);
    EXPECT_EQ(countNear(before, 0, 0, 480, 272, kStumble, 12), 0);

    // Just after the hit the runner shows its stumble, and the block beside
    // it lies in pieces with the jungle showing between them (a whole block
    // would fill the strip past the runner with 20 x 32 of red).
    const Image hit = hostrun::frame(out, 424);
    EXPECT_GT(countNear(hit, 90, 190, 160, 224, kStumble, 12), 600);
    EXPECT_EQ(countNear(hit, 0, 0, 480, 272, kRunner, 12), 0);
    const int pieces = countNear(hit, 136, 190, 156, 224, kBlock, 12);
    EXPECT_GT(pieces, 150);
    EXPECT_LT(pieces, 450);

    // The block has gone; the stumble lasts its second, then the runner
    // runs on.
    const Image stumbling = hostrun::frame(out, 464);
    EXPECT_GT(countNear(stumbling, 90, 190, 160, 224, kStumble, 12), 600);
    EXPECT_EQ(countNear(stumbling, 0, 0, 480, 272, kBlock, 12), 0);
    const Image after = hostrun::frame(out, 504);
    EXPECT_GT(countNear(after, 90, 190, 160, 224, kRunner, 12), 600);
    EXPECT_EQ(countNear(after, 0, 0, 480, 272, kStumble, 12), 0);
}

TEST(RunnerGamesRun, HoldingUpMovesTheRacerALaneBackAndTheBookGoesOnToTheFinishLine)
{
    std::string title;
    const hostrun::HostResult run = RunGame("Race", "racing.txt", "400,460,2400", title);
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectLoaded(run.output);
    const std::string out = title + "/out";

    // The middle lane's ground is drawn at y 208, the back lane's at y 176.
    const Image middle = hostrun::frame(out, 400);
    EXPECT_GT(countNear(middle, 90, 176, 160, 208, kRunner, 12), 900);
    EXPECT_EQ(countNear(middle, 0, 0, 480, 170, kRunner, 12), 0);

    const Image back = hostrun::frame(out, 460);
    EXPECT_GT(countNear(back, 90, 144, 160, 176, kRunner, 12), 900);
    EXPECT_EQ(countNear(back, 0, 176, 480, 272, kRunner, 12), 0);

    const Image finish = hostrun::frame(out, 2400);
    EXPECT_GT(countNear(finish, 0, 108, 480, 180, kFinishSky, 8), 31000);
    EXPECT_GT(countNear(finish, 0, 182, 480, 210, kFinishLine, 8), 12000);
    EXPECT_EQ(countNear(finish, 0, 0, 480, 272, kRunner, 12), 0);
}

}  // namespace
} // namespace runner_games_run_test

#endif  // STORYBOOK_MODULE
