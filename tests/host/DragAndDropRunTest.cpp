// The drag-and-drop page of the sample in the host, started on its spread:
// sample/input/drag-and-drop.txt makes three catches (the cart left in the
// middle, dragged to the right edge, moved with the left button); the frames,
// the usage log and the mixed audio show the activity's run.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace drag_and_drop_run_test {
namespace {

using hostrun::countNear;
using hostrun::HostResult;
using hostrun::frame;
using hostrun::Image;
using hostrun::Rgb;

const std::string kInput = std::string(SB_SAMPLE_DIR) + "/input/drag-and-drop.txt";

// The white and red faces of a letter box and the star of "CA"
// (scripts/make-sample-images).
const Rgb kBoxFace{248, 248, 244};
const Rgb kStar{255, 200, 32};
const Rgb kRedBox{232, 72, 64};

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(DragAndDropRun, ThreeCatchesThenThePageAgain)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "DragAndDrop";
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    HostResult run = hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                                    " --frames 3600 --shot-every 150 --audio " + out +
                                                    "/run.wav --input " + kInput + " --quiet");
    ASSERT_EQ(run.status, 0) << run.output;

    // The words falling toward the cart: three boxes between the HUD and
    // the cart, none in the cart's row yet.
    const Image falling = frame(out, 300);
    for (int x : {100, 210, 320})
        EXPECT_GT(countNear(falling, x + 10, 64, x + 50, 190, kBoxFace, 8), 800) << x;
    // A judged catch: the sentence with the caught word in the middle of the
    // screen, its boxes red under "WA" or white under the star of "CA".
    int marks = 0;
    for (int f = 450; f <= 1650; f += 150) {
        const Image image = frame(out, f);
        marks += countNear(image, 120, 60, 360, 180, kRedBox, 12) > 600 ||
                 countNear(image, 120, 60, 360, 180, kStar, 12) > 200;
    }
    EXPECT_GE(marks, 1);
    // The activity has ended: the page's field shows no falling words.
    EXPECT_LT(countNear(frame(out, 3600), 80, 130, 380, 180, kBoxFace, 8), 200);

    const std::string log = ReadText(out + "/players/1/UsageLog.txt");
    const size_t start = log.find("ActivityStart\tDD\t");
    ASSERT_NE(start, std::string::npos) << log;
    int judged = 0;
    for (size_t at = log.find('\n', start); at != std::string::npos && at + 1 < log.size(); at = log.find('\n', at + 1)) {
        const std::string record = log.substr(at + 1, log.find('\t', at + 1) - at - 1);
        if (record == "ActivityExit")
            break;
        judged += record == "CorrectAnswer" || record == "WrongAnswer";
    }
    EXPECT_EQ(judged, 3) << log;
    EXPECT_NE(log.find("ActivityExit\t", start), std::string::npos) << log;

    // The level's music loops under the sequences: the mix is never silent
    // for long while the activity runs.
    const std::vector<int16_t> mix = hostrun::wavSamples(out + "/run.wav");
    int silent = 0;
    for (double t = 4.0; t < 27.0; t += 0.25)
        silent += hostrun::rms(mix, t) < 20.0;
    EXPECT_LE(silent, 4);
}

// The host's right and left buttons step the falling words' cart from the
// middle home to the right one, then back past the middle to the left one.
TEST(DragAndDropRun, RightAndLeftButtonsStepTheCart)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "DragAndDrop";
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    const std::string input = title + "/keys.txt";
    std::ofstream(input) << "330 press right\n333 release right\n"
                            "360 press left\n363 release left\n"
                            "375 press left\n378 release left\n";
    HostResult run = hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                                    " --frames 400 --shots 320,350,400 --input " + input +
                                                    " --quiet");
    ASSERT_EQ(run.status, 0) << run.output;

    // The cart's brown wagon along the road, under the left and the right
    // home.
    const Rgb kWagon{160, 96, 32};
    struct Case {
        int frame;
        bool left, right;
    };
    for (const Case& c : {Case{320, false, false}, Case{350, false, true}, Case{400, true, false}}) {
        const Image image = frame(out, c.frame);
        EXPECT_EQ(countNear(image, 20, 238, 120, 246, kWagon, 8) > 300, c.left) << c.frame;
        EXPECT_EQ(countNear(image, 360, 238, 460, 246, kWagon, 8) > 300, c.right) << c.frame;
    }
}

// The whole cart takes the finger, not only its letters: taken by its left
// wheel, by the right end of its plank or under its letters and dragged to
// the right, the cart follows and snaps to the right home.
TEST(DragAndDropRun, TheCartIsTakenByItsWheelsAndPlankToo)
{
    const Rgb kWagon{160, 96, 32};
    struct Case {
        const char* where;
        int x, y;
    };
    for (const Case& c : {Case{"left wheel", 170, 252}, Case{"plank's right end", 345, 242},
                          Case{"below the letters", 240, 256}}) {
        hostrun::TitleCopy copy;
        copy.startSpread = "DragAndDrop";
        const std::string title = hostrun::linkedSampleTitle(copy);
        const std::string out = title + "/out";
        const std::string input = title + "/grab.txt";
        {
            std::ofstream script(input);
            script << "720 touch down " << c.x << " " << c.y << "\n";
            for (int step = 1; step <= 12; ++step)
                script << 720 + 2 * step << " touch drag " << c.x + 10 * step << " " << c.y << "\n";
            script << "746 touch up " << c.x + 120 << " " << c.y << "\n";
        }
        HostResult run = hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title +
                                                        " --out " + out + " --frames 760 --shots 718,760 --input " +
                                                        input + " --quiet");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(countNear(frame(out, 718), 360, 238, 460, 246, kWagon, 8), 0) << c.where;
        EXPECT_GT(countNear(frame(out, 760), 360, 238, 460, 246, kWagon, 8), 300) << c.where;
    }
}

} // namespace
} // namespace drag_and_drop_run_test

#endif
