// The sample's letter-tracing page in the host, started on directly:
// sample/input/trace-B.txt traces the two strokes of the letter B where the
// popup places them. The frames show the letter's intro, the trail with the
// green dot under the finger, the first stroke's "Finish1", the dots on the
// second stroke with the first still green, its trail, "Finish_Letter", and
// the popup gone once the activity has ended.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <cstdio>
#include <string>

namespace letter_tracing_run_test {
namespace {

using hostrun::Image;
using hostrun::Rgb;

const std::string kTrace = std::string(SB_SAMPLE_DIR) + "/input/trace-B.txt";

// The pictures of Data/Zot4/Activities/LetterTracing/.
const Rgb kGreyLetter{176, 176, 184};
const Rgb kStrokeDone{64, 192, 80};
const Rgb kGoldLetter{240, 192, 32};
const Rgb kGreenDot{32, 200, 64};
const Rgb kRedDot{224, 40, 40};
const Rgb kTrail{40, 96, 224};

class LetterTracingRun : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        hostrun::TitleCopy copy;
        copy.startSpread = "LetterTracing";
        sTitle = hostrun::linkedSampleTitle(copy);
        sRun = hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + sTitle + " --out " + sTitle +
                                              "/out --frames 1800 --shot-every 120 --input " + kTrace);
    }

    static Image Frame(int number)
    {
        char name[32];
        snprintf(name, sizeof name, "/out/frame-%05d.png", number);
        Image image;
        EXPECT_TRUE(hostrun::readPng(sTitle + name, image)) << name;
        if (image.rgba.empty())
            image.rgba.assign(size_t(480) * 272 * 4, 0), image.width = 480, image.height = 272;
        return image;
    }

    // Pixels of the colour in the box around a point.
    static int Around(const Image& image, int x, int y, int half, Rgb colour, int tolerance = 12)
    {
        return hostrun::countNear(image, x - half, y - half, x + half, y + half, colour, tolerance);
    }

    // Pixels of the colour over the letter's area.
    static int OnLetter(const Image& image, Rgb colour, int tolerance = 12)
    {
        return hostrun::countNear(image, 170, 36, 310, 236, colour, tolerance);
    }

    // Pixels of the colour over the first stroke (the stem, short of the
    // bumps' ends) and over the second one's bumps, right of the stem.
    static int OnStem(const Image& image, Rgb colour)
    {
        return hostrun::countNear(image, 176, 80, 204, 190, colour, 12);
    }
    static int OnBumps(const Image& image, Rgb colour)
    {
        return hostrun::countNear(image, 220, 50, 290, 230, colour, 12);
    }

    static std::string sTitle;
    static hostrun::HostResult sRun;
};
std::string LetterTracingRun::sTitle;
hostrun::HostResult LetterTracingRun::sRun;

TEST_F(LetterTracingRun, TheFingerTracesBothStrokesAndTheLetterFinishes)
{
    ASSERT_EQ(sRun.status, 0) << sRun.output;
    EXPECT_NE(sRun.output.find("testpt: ("), std::string::npos);
    EXPECT_EQ(sRun.output.find("Load task file failed"), std::string::npos);

    // The intro: the grey letter without its guide dots.
    const Image intro = Frame(120);
    EXPECT_GT(OnLetter(intro, kGreyLetter), 3000);
    EXPECT_EQ(OnLetter(intro, kGreenDot), 0);
    // Waiting: the green dot at the first stroke's top, the red one at its
    // foot (the letter at 190,56).
    const Image waiting = Frame(360);
    EXPECT_GT(Around(waiting, 190, 56, 14, kGreenDot), 300);
    EXPECT_GT(Around(waiting, 190, 213, 14, kRedDot), 300);

    // Frame 480: the finger is at 190,136 (2 pixels a frame down from
    // frame 440); the trail covers the stroke above it and the green dot
    // lies over the trail's end.
    const Image tracing = Frame(480);
    EXPECT_GT(hostrun::countNear(tracing, 180, 60, 200, 126, kTrail, 40), 400);
    EXPECT_EQ(hostrun::countNear(tracing, 180, 150, 200, 200, kTrail, 40), 0);
    EXPECT_GT(Around(tracing, 190, 136, 14, kGreenDot), 300);
    EXPECT_EQ(Around(tracing, 190, 56, 10, kGreenDot), 0);

    // The first stroke done: "Finish1" lights it up, the trail is gone.
    const Image finish1 = Frame(600);
    EXPECT_GT(hostrun::countNear(finish1, 176, 40, 204, 230, kStrokeDone, 12), 2000);
    EXPECT_EQ(OnLetter(finish1, kTrail, 40), 0);
    // Then the dots wait on the second stroke, which starts and ends where
    // the first did; the first stays green, the second is still grey.
    const Image second = Frame(720);
    EXPECT_GT(OnStem(second, kStrokeDone), 2000);
    EXPECT_EQ(OnBumps(second, kStrokeDone), 0);
    EXPECT_GT(Around(second, 190, 56, 14, kGreenDot), 300);
    EXPECT_GT(Around(second, 190, 216, 14, kRedDot), 300);

    // Frame 840: along the bumps, the trail over the upper one.
    const Image bumps = Frame(840);
    EXPECT_GT(hostrun::countNear(bumps, 220, 50, 270, 130, kTrail, 40), 600);
    EXPECT_GT(OnLetter(bumps, kGreenDot), 300);
    EXPECT_GT(OnStem(bumps, kStrokeDone), 1500);

    // The letter done: "Finish_Letter" turns it gold, without dots.
    const Image done = Frame(960);
    EXPECT_GT(OnLetter(done, kGoldLetter), 8000);
    EXPECT_EQ(OnLetter(done, kGreenDot), 0);
    EXPECT_EQ(OnLetter(done, kGreyLetter), 0);

    // The activity has ended, its popup is gone and the book has gone on
    // along the reading path to shake and drag (its sky).
    const Image after = Frame(1800);
    EXPECT_EQ(OnLetter(after, kGoldLetter), 0);
    EXPECT_GT(hostrun::countNear(after, 0, 50, 40, 90, hostrun::Rgb{170, 210, 240}, 8), 1000);
}

// The letter's ranges speak: the prompt as the letter comes in, praise for
// the first stroke, then for the finished letter (the last stroke's finish
// gives way to the letter's in the same frame), in that order, and every
// cue plays.
TEST_F(LetterTracingRun, ThePromptTheStrokeAndTheLetterAreHeard)
{
    ASSERT_EQ(sRun.status, 0) << sRun.output;
    hostrun::expectInOrder(sRun.output,
                           {"PlaySound: LT_Prompt", "PlaySound: LT_Stroke", "PlaySound: LT_Letter"});
    EXPECT_EQ(sRun.output.find("Can't find SoundCue"), std::string::npos) << sRun.output;
    EXPECT_EQ(sRun.output.find("failed"), std::string::npos) << sRun.output;
}

}  // namespace
} // namespace letter_tracing_run_test

#endif
