// The end-of-book quiz in the host: sample/input/eob.txt on the title opened
// at the spread "Quiz", whose page hands over to the quiz; one answer right,
// one wrong, then the time runs out, the short outro plays over the "00"
// and the book goes on to the badge page.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace eob_quiz_test {
namespace {

using hostrun::countNear;
using hostrun::HostResult;
using hostrun::Image;
using hostrun::readPng;
using hostrun::Rgb;

const std::string kInput = std::string(SB_SAMPLE_DIR) + "/input/eob.txt";

// The quiz's own colours (scripts/make-sample-images).
const Rgb kCloudWhite{250, 250, 250};
const Rgb kCloudGreen{120, 220, 120};
const Rgb kCloudRed{240, 120, 112};
const Rgb kQuizSky{112, 168, 232};
// The words and the time.
const Rgb kInk{32, 56, 120};

Image frame(const std::string& out, int number)
{
    char name[32];
    snprintf(name, sizeof name, "/frame-%05d.png", number);
    Image image;
    EXPECT_TRUE(readPng(out + name, image)) << name;
    if (image.rgba.empty()) {
        image.width = 480;
        image.height = 272;
        image.rgba.assign(size_t(480) * 272 * 4, 0);
    }
    return image;
}

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The pixels of a colour on cloud k (160 x 72 at y 100).
int onCloud(const Image& image, int k, Rgb colour)
{
    return countNear(image, k * 160, 100, k * 160 + 160, 172, colour, 10);
}

// The ink of the time label's left and right digit (the label is 64 x 32
// at (208, 20), between the activity HUD's buttons, its two digits centred).
std::pair<int, int> digitInk(const Image& image)
{
    return {countNear(image, 208, 20, 240, 52, kInk, 40), countNear(image, 240, 20, 272, 52, kInk, 40)};
}

TEST(EOBQuiz, OneRightOneWrongThenTheTimeRunsOut)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "Quiz";
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    HostResult run = hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                                    " --frames 3400 --shots 300,600,1200,3000,3200,3330 --input " + kInput + " --quiet");
    ASSERT_EQ(run.status, 0) << run.output;

    // The quiz asks its first question: three white clouds with a word each,
    // the time counting down.
    const Image asking = frame(out, 300);
    for (int k = 0; k < 3; ++k) {
        EXPECT_GT(onCloud(asking, k, kCloudWhite), 3000) << k;
        EXPECT_GT(countNear(asking, k * 160, 116, k * 160 + 160, 156, kInk, 40), 40) << k;
    }
    EXPECT_GT(digitInk(asking).first + digitInk(asking).second, 40);
    EXPECT_GT(countNear(asking, 0, 180, 480, 200, kQuizSky, 10), 0);

    // The right answer's cloud turns green, the wrong one's red.
    const Image right = frame(out, 600);
    EXPECT_GT(onCloud(right, 0, kCloudGreen), 3000);
    EXPECT_GT(onCloud(right, 1, kCloudWhite), 3000);
    const Image wrong = frame(out, 1200);
    EXPECT_GT(onCloud(wrong, 0, kCloudRed), 3000);
    EXPECT_EQ(onCloud(wrong, 2, kCloudRed), 0);

    // During the outro the label shows "00": two digits of the same ink (a
    // pixel apart where they fall between pixels), where "03" before the end
    // has two clearly different ones. The time runs out near frame 3200.
    const std::pair<int, int> before = digitInk(frame(out, 3000));
    EXPECT_GT(std::abs(before.first - before.second), 8);
    const std::pair<int, int> end = digitInk(frame(out, 3200));
    EXPECT_GT(end.first, 20);
    EXPECT_NEAR(end.first, end.second, 4);

    // The outro is short: two seconds after the time ran out the book has
    // gone on (no quiz sky, no clouds), not held the "00" screen any longer.
    const Image after = frame(out, 3330);
    EXPECT_EQ(countNear(after, 0, 0, 480, 272, kQuizSky, 6), 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_LT(onCloud(after, k, kCloudWhite), 1000) << k;

    const std::string log = readText(out + "/players/1/UsageLog.txt");
    const size_t start = log.find("ActivityStart\tEOB\t");
    const size_t correct = log.find("CorrectAnswer\t", start);
    const size_t wrongAnswer = log.find("WrongAnswer\t", correct);
    const size_t exit = log.find("ActivityExit\t", wrongAnswer);
    EXPECT_NE(start, std::string::npos) << log;
    EXPECT_NE(correct, std::string::npos) << log;
    EXPECT_NE(wrongAnswer, std::string::npos) << log;
    EXPECT_NE(exit, std::string::npos) << log;
}

} // namespace
} // namespace eob_quiz_test

#endif
