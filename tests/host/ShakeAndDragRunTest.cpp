// The shake-and-drag activity in the host: sample/input/shake-and-drag.txt on
// the title opened at the spread "ShakeAndDrag", whose page hands over to the
// activity; the learning part, the pop-up with the shake hint, the word that
// falls on a shake, is dragged back and checked right, then the book goes on.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <fstream>
#include <iterator>
#include <string>

namespace shake_and_drag_run_test {
namespace {

using hostrun::countNear;
using hostrun::frame;
using hostrun::HostResult;
using hostrun::Image;
using hostrun::Rgb;

const std::string kInput = std::string(SB_SAMPLE_DIR) + "/input/shake-and-drag.txt";

// The sample's colours (Skin_SD.xui, Skin.xui, scripts/make-sample-images).
const Rgb kInk{32, 32, 32};
const Rgb kRight{32, 160, 32};
const Rgb kStar{255, 208, 32};
const Rgb kCheck{240, 160, 48};
const Rgb kHintPanel{38, 46, 110};

// The gap of "The cat saw the ___." (248..290 x 66..84), the row the word
// falls to (200..270 x 120..150), the check button's place when up
// (180..300 x 212..250) and the hint's panel (130..350 x 160..225).
int inGap(const Image& image, Rgb colour) { return countNear(image, 248, 66, 290, 84, colour, 40); }
int onRow(const Image& image) { return countNear(image, 200, 120, 270, 150, kInk, 40); }
int onCheck(const Image& image) { return countNear(image, 180, 212, 300, 250, kCheck, 40); }
int onHint(const Image& image) { return countNear(image, 130, 160, 350, 225, kHintPanel, 30); }

TEST(ShakeAndDragRun, TheWordFallsOnAShakeIsDraggedBackAndCheckedRight)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "ShakeAndDrag";
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    HostResult run = hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                                    " --frames 3600 --shot-every 150 --input " + kInput + " --quiet");
    ASSERT_EQ(run.status, 0) << run.output;

    // The learning part: the star has risen.
    EXPECT_GT(countNear(frame(out, 150), 210, 90, 262, 108, kStar, 40), 60);

    // The pop-up with its sentence and the hint; nothing has fallen yet.
    const Image hint = frame(out, 300);
    EXPECT_GT(onHint(hint), 5000);
    EXPECT_EQ(onRow(hint), 0);

    // Shaken: the hint has gone and "cat" lies below the sentence, its gap
    // empty.
    const Image fallen = frame(out, 450);
    EXPECT_EQ(onHint(fallen), 0);
    EXPECT_GT(onRow(fallen), 50);
    EXPECT_EQ(inGap(fallen, kInk), 0);
    EXPECT_EQ(onCheck(fallen), 0);

    // Dragged back: the gap is full and the check button is up.
    const Image full = frame(out, 600);
    EXPECT_GT(inGap(full, kInk), 50);
    EXPECT_EQ(onRow(full), 0);
    EXPECT_GT(onCheck(full), 2000);

    // Checked: the word is right (green) and the button has gone.
    const Image right = frame(out, 750);
    EXPECT_GT(inGap(right, kRight), 50);
    EXPECT_EQ(onCheck(right), 0);

    // The right-answer sequence has ended: the pop-up has closed and the
    // book has gone on along the reading path to the word builder.
    EXPECT_EQ(inGap(frame(out, 900), kRight), 0);

    std::ifstream in(out + "/players/1/UsageLog.txt");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t start = log.find("ActivityStart\tS&D\t");
    const size_t answer = log.find("CorrectAnswer\t", start);
    const size_t exit = log.find("ActivityExit\t", answer);
    EXPECT_NE(start, std::string::npos) << log;
    EXPECT_NE(answer, std::string::npos) << log;
    EXPECT_NE(exit, std::string::npos) << log;
    EXPECT_EQ(log.find("WrongAnswer"), std::string::npos) << log;
}

// Before the shake the answer stands in its gap and is not dragged: a drag
// from the gap to the row and one from the start of the sentence into the
// gap leave "cat" where it stands, nothing over "The" and no check button
// under the box "Shake me!".
TEST(ShakeAndDragRun, BeforeTheShakeTheAnswerStaysInItsGap)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "ShakeAndDrag";
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    const std::string input = title + "/early.txt";
    std::ofstream(input) << "400 touch down 268 76\n402 touch drag 255 100\n404 touch drag 240 130\n"
                            "406 touch up 235 136\n500 touch down 58 76\n502 touch drag 160 76\n"
                            "504 touch drag 268 78\n506 touch up 268 78\n";
    HostResult run = hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                                    " --frames 600 --shots 399,450,600 --input " + input + " --quiet");
    ASSERT_EQ(run.status, 0) << run.output;

    const Rgb kHeld{224, 32, 32};
    const Image before = frame(out, 399);
    for (int shot : {450, 600}) {
        const Image after = frame(out, shot);
        EXPECT_EQ(inGap(after, kHeld) + inGap(after, kInk), inGap(before, kHeld) + inGap(before, kInk)) << shot;
        EXPECT_EQ(countNear(after, 40, 66, 80, 84, kHeld, 40), 0) << shot;
        EXPECT_EQ(onRow(after), 0) << shot;
        EXPECT_EQ(onCheck(after), 0) << shot;
        EXPECT_GT(onHint(after), 5000) << shot;
    }
}

// "Stop" while the box "Shake me!" is up (the input of
// tests/host/Data/shake-stop-early.txt): the box goes with the activity and
// stays off every later page, and the word builder's tile "u" (158..198 x
// 170..218, where the box was) takes its touch.
TEST(ShakeAndDragRun, StopWhileTheShakeHintIsUpLeavesNoBoxBehind)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "ShakeAndDrag";
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    const std::string input = title + "/stop.txt";
    std::ofstream(input) << hostrun::readText(std::string(SB_SOURCE_DIR) + "/tests/host/Data/shake-stop-early.txt")
                         << "1500 touch down 178 194\n1503 touch up 178 194\n";
    HostResult run = hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                                    " --frames 2400 --shots 399,600,1499,2400 --input " + input +
                                                    " --quiet");
    ASSERT_EQ(run.status, 0) << run.output;

    EXPECT_GT(onHint(frame(out, 399)), 5000);
    for (int shot : {600, 1499, 2400})
        EXPECT_EQ(onHint(frame(out, shot)), 0) << shot;
    const size_t stop = run.output.find("ActivityExit score: 0 reason: 3");
    ASSERT_NE(stop, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Current hit: /WordBuilder", stop), std::string::npos) << run.output.substr(stop);
    EXPECT_EQ(run.output.find("Current hit: //Shake", stop), std::string::npos) << run.output.substr(stop);
}

} // namespace
} // namespace shake_and_drag_run_test

#endif // STORYBOOK_MODULE
