// The sample's cut-the-rope page in the host, started on directly:
// sample/input/cut-the-rope.txt swipes across the ropes four times. The
// first swipe cuts the middle rope, the others the left one; every cut tag
// falls into the box below it. The round's two questions are each answered
// wrong, then right; then the activity ends and the book goes on.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace cut_the_rope_run_test {
namespace {

using hostrun::countNear;
using hostrun::Image;
using hostrun::Rgb;

const std::string kInput = std::string(SB_SAMPLE_DIR) + "/input/cut-the-rope.txt";

const Rgb kTag{252, 236, 170};
const Rgb kWall{200, 224, 236};
const Rgb kMorningSky{150, 200, 240};
const Rgb kRope{190, 134, 68};
// The left edges of the three ropes' columns and of their boxes.
const int kColumns[3] = {56, 200, 344};

class CutTheRopeRun : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        hostrun::TitleCopy copy;
        copy.startSpread = "CutTheRope";
        sTitle = hostrun::linkedSampleTitle(copy);
        sRun = hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + sTitle + " --out " + sTitle +
                                              "/out --player " + sTitle + "/players --frames 3000 --shot-every 120"
                                              " --quiet --input " + kInput);
    }

    // The knife's trail in the band the swipes cross: its ribbon texture is
    // white, partly transparent across the strip, so over the wall it shows
    // as pixels clearly lighter than the wall (a tag is far less blue).
    static int Trail(const Image& image)
    {
        int count = 0;
        for (int y = 58; y < 76; ++y)
            for (int x = 0; x < 480; ++x) {
                const unsigned char* c = image.at(x, y);
                count += c[0] >= kWall.r + 15 && c[1] >= kWall.g + 8 && c[2] >= kWall.b ? 1 : 0;
            }
        return count;
    }

    // Tag pixels in column k, hanging (above the boxes) or in its box.
    static int Hanging(const Image& image, int k) { return countNear(image, kColumns[k], 40, kColumns[k] + 80, 150, kTag, 8); }
    static int InBox(const Image& image, int k) { return countNear(image, kColumns[k], 196, kColumns[k] + 80, 250, kTag, 8); }

    static std::vector<std::string> Records()
    {
        std::ifstream in(sTitle + "/players/1/UsageLog.txt");
        std::vector<std::string> records;
        for (std::string line; std::getline(in, line);)
            records.push_back(line);
        return records;
    }

    static std::string sTitle;
    static hostrun::HostResult sRun;
};
std::string CutTheRopeRun::sTitle;
hostrun::HostResult CutTheRopeRun::sRun;

TEST_F(CutTheRopeRun, EachSwipeCutsOneRopeAndItsTagLandsInItsBox)
{
    ASSERT_EQ(sRun.status, 0) << sRun.output;
    const std::string out = sTitle + "/out";

    // The tags swing in under their ropes and come to rest before the first
    // swipe (frame 700).
    const Image early = hostrun::frame(out, 240), settled = hostrun::frame(out, 600);
    EXPECT_GT(countNear(settled, 0, 0, 480, 200, kWall, 6), 20000);
    for (int k = 0; k < 3; ++k) {
        EXPECT_GT(Hanging(settled, k), 1000) << k;
        EXPECT_EQ(InBox(settled, k), 0) << k;
        EXPECT_NEAR(Hanging(early, k), Hanging(settled, k), 40) << k;
    }
    // The outer ropes hang clear of the activity HUD's "Again" (8..72) and
    // "Stop" (408..472), not behind them or along their edges: their tops
    // show over the page down to the buttons' foot, and no rope lies in the
    // 12 pixels beside either button.
    EXPECT_GT(countNear(settled, 86, 8, 106, 56, kRope, 30), 150);
    EXPECT_GT(countNear(settled, 374, 8, 394, 56, kRope, 30), 150);
    for (const Image* image : {&early, &settled}) {
        EXPECT_EQ(countNear(*image, 72, 8, 84, 56, kRope, 30), 0);
        EXPECT_EQ(countNear(*image, 396, 8, 408, 56, kRope, 30), 0);
    }

    // Mid-swipe the knife's trail crosses the screen at the finger's height
    // and the middle tag has left its rope; then it lies in the middle box.
    const Image swipe = hostrun::frame(out, 720);
    EXPECT_GT(Trail(swipe), 40);
    // Across the strip the trail is graded as its ribbon's alpha is (drawn
    // with another texture left bound it came out flat).
    int graded = 0;
    for (int x = 0; x < 480; ++x) {
        int lightest = 0, faintest = 255;
        for (int y = 58; y < 76; ++y) {
            const int red = swipe.at(x, y)[0];
            if (red >= kWall.r + 5) {
                lightest = std::max(lightest, red);
                faintest = std::min(faintest, red);
            }
        }
        graded += lightest - faintest >= 10 ? 1 : 0;
    }
    EXPECT_GT(graded, 40);
    EXPECT_EQ(Hanging(swipe, 1), 0);
    EXPECT_GT(Hanging(swipe, 0), 1000);
    const Image dropped = hostrun::frame(out, 840);
    EXPECT_GT(InBox(dropped, 1), 400);
    EXPECT_EQ(Trail(dropped), 0);

    // The wrong answer brings the question back on three new ropes; the next
    // swipes cut the left rope, whose tag lands in the left box.
    for (int shot : {1080, 1680, 2280}) {
        const Image image = hostrun::frame(out, shot);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GT(Hanging(image, k), 1000) << shot << " " << k;
            EXPECT_EQ(InBox(image, k), 0) << shot << " " << k;
        }
    }
    for (int shot : {1320, 1920, 2520}) {
        const Image image = hostrun::frame(out, shot);
        EXPECT_GT(InBox(image, 0), 400) << shot;
        EXPECT_EQ(Hanging(image, 0), 0) << shot;
    }

    // The activity is over: its popup is gone and the book has gone on
    // along the reading path to the physics page, under a sky like Page1's.
    const Image after = hostrun::frame(out, 3000);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Hanging(after, k) + InBox(after, k), 0) << k;
    EXPECT_GT(countNear(after, 0, 0, 40, 40, kMorningSky, 8), 1000);
}

TEST_F(CutTheRopeRun, TheUsageLogHoldsTheActivityAndOneRecordPerDrop)
{
    ASSERT_EQ(sRun.status, 0) << sRun.output;
    std::vector<std::string> drops;
    std::string start, exit;
    for (const std::string& record : Records()) {
        if (record.rfind("ActivityStart", 0) == 0)
            start = record;
        else if (record.rfind("ActivityExit", 0) == 0)
            exit = record;
        else if (record.rfind("CorrectAnswer", 0) == 0 || record.rfind("WrongAnswer", 0) == 0)
            drops.push_back(record.substr(0, record.find('\t')));
    }
    EXPECT_EQ(start, "ActivityStart\tCTR\t\tMiddle");
    EXPECT_EQ(drops, (std::vector<std::string>{"WrongAnswer", "CorrectAnswer", "WrongAnswer", "CorrectAnswer"}));
    // Ended by its outro, not stopped.
    EXPECT_EQ(exit, "ActivityExit\t0\t1");
}

} // namespace
} // namespace cut_the_rope_run_test

#endif
