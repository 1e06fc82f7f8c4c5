// The end-of-book quiz in the host: sample/input/eob.txt on the title opened
// at the spread "Quiz", whose page hands over to the quiz; one answer right,
// one wrong, then the time runs out, the short outro plays over the "00"
// and the book goes on to the badge page. And every answer of the quiz at
// reading levels 1 and 3 inside its cloud, every cloud on the screen.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace eob_quiz_test {
namespace {

using hostrun::countNear;
using hostrun::frame;
using hostrun::HostResult;
using hostrun::Image;
using hostrun::readText;
using hostrun::Rgb;

const std::string kInput = std::string(SB_SAMPLE_DIR) + "/input/eob.txt";

// The quiz's own colours (scripts/make-sample-images).
const Rgb kCloudWhite{250, 250, 250};
const Rgb kCloudGreen{120, 220, 120};
const Rgb kCloudRed{240, 120, 112};
const Rgb kQuizSky{112, 168, 232};
// The words and the time.
const Rgb kInk{32, 56, 120};

// The clouds (Data/Sample/Quiz/Q.xui): two under the HUD's buttons, the
// third below between them; the answer words over them.
struct Box {
    int x0, y0, x1, y1;
};
const Box kClouds[3] = {{8, 58, 208, 126}, {140, 130, 340, 198}, {272, 58, 472, 126}};
const Box kWords[3] = {{36, 76, 180, 116}, {168, 148, 312, 188}, {300, 76, 444, 116}};

// The pixels of a colour on cloud k.
int onCloud(const Image& image, int k, Rgb colour)
{
    const Box& c = kClouds[k];
    return countNear(image, c.x0, c.y0, c.x1, c.y1, colour, 10);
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
        const Box& w = kWords[k];
        EXPECT_GT(countNear(asking, w.x0, w.y0, w.x1, w.y1, kInk, 40), 40) << k;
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

// A right answer's cloud shows green for a second, and the next question's
// words came when the tweet ended, 0.2 s in: "orange" stood on the green
// cloud where "frog" had been answered. Every frame in which the answered
// cloud still shows green keeps the first question's words (the ink of each
// word as the question was asked), and the next words do come once it is
// white.
TEST(EOBQuiz, TheNextQuestionsWordsComeOnlyOnceTheRightAnswersCloudIsWhiteAgain)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "Quiz";
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    const int kAnswered = 575, kLast = 720, kStep = 5;
    std::string shots = "300";
    for (int f = kAnswered + kStep; f <= kLast; f += kStep)
        shots += "," + std::to_string(f);
    HostResult run = hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                                    " --frames " + std::to_string(kLast + 1) + " --shots " + shots +
                                                    " --input " + kInput + " --quiet");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto inkOf = [](const Image& image, int k) {
        const Box& w = kWords[k];
        return countNear(image, w.x0, w.y0, w.x1, w.y1, kInk, 40);
    };
    const Image asking = frame(out, 300);
    int greenFrames = 0;
    bool changed = false;
    for (int f = kAnswered + kStep; f <= kLast; f += kStep) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const Image shot = frame(out, f);
        bool same = true;
        for (int k = 0; k < 3; ++k)
            same = same && std::abs(inkOf(shot, k) - inkOf(asking, k)) * 10 <= inkOf(asking, k);
        if (onCloud(shot, 0, kCloudGreen) > 0) {
            ++greenFrames;
            EXPECT_TRUE(same) << "the next question's words on the answered cloud while it is green";
        }
        changed = changed || !same;
    }
    EXPECT_GT(greenFrames, 5);
    EXPECT_TRUE(changed) << "the next question never came";
}

// The quiz at reading levels 1 and 3, whose longest words have six letters
// ("planet", "around"; "meadow", "forest"): the level is chosen in the book
// HUD on the page before the quiz (I can read: "^", "Level", the level's
// button), its right arrow opens the quiz, and the clouds are tapped in turn
// until the time runs out, so that every question is asked, each more than
// once. In every frame of the quiz, each letter of an answer (its ink, or
// the orange of a pressed one) has cloud and no sky within kMargin pixels
// every way, and the screen's left and right edges show only sky beside
// the clouds. The clouds reached the edges, and a five-letter word, which
// the quiz does not move right, started at its cloud's very edge.
TEST(EOBQuiz, EveryAnswerSitsInsideItsCloudAndEveryCloudOnTheScreenAtLevelsOneAndThree)
{
    const int kMargin = 8;
    const Rgb kPressed{224, 120, 24};
    // The band of the clouds: below the HUD's buttons and the time, above
    // the grass.
    const int kTop = 56, kBottom = 200;
    const int kFrames = 4200, kFirstShot = 960, kShotStep = 30;
    struct Level {
        int level;
        int x, y;  // its button in the book HUD
        std::vector<int> questions;
    };
    for (const Level& level : {Level{1, 140, 170, {0, 1, 2}}, Level{3, 340, 174, {6, 7, 8}}}) {
        SCOPED_TRACE("level " + std::to_string(level.level));
        hostrun::TitleCopy copy;
        copy.startSpread = "ICanRead";
        const std::string title = hostrun::linkedSampleTitle(copy);
        const std::string out = title + "/out";
        const std::string input = title + "/quiz.txt";
        {
            std::ofstream script(input);
            script << hostrun::tap(400, 460, 20) << hostrun::tap(460, 240, 246) << hostrun::tap(560, level.x, level.y)
                   << hostrun::tap(900, 392, 240);
            // The middle of each cloud's word, where a word of any length
            // is drawn.
            for (int frame = 1300, k = 0; frame < 3600; frame += 120, k = (k + 1) % 3)
                script << hostrun::tap(frame, (kWords[k].x0 + kWords[k].x1) / 2, (kWords[k].y0 + kWords[k].y1) / 2);
        }
        const HostResult run = hostrun::runHost(
            HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out + " --player " + title +
                          "/players --frames " + std::to_string(kFrames) + " --shot-every " +
                          std::to_string(kShotStep) + " --input " + input + " --quiet");
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string log = readText(title + "/players/1/UsageLog.txt");
        for (int question : level.questions)
            EXPECT_NE(log.find("CorrectAnswer\t" + std::to_string(question) + "\t"), std::string::npos)
                << "question " << question << " was not asked\n"
                << log;

        int quizFrames = 0;
        std::string crowdedFrames, edgeFrames;
        for (int shot = kFirstShot; shot <= kFrames; shot += kShotStep) {
            const Image image = frame(out, shot);
            if (countNear(image, 0, 0, 480, 200, kQuizSky, 6) < 20000)
                continue;
            std::vector<bool> sky(size_t(480) * 272);
            for (int y = 0; y < 272; ++y)
                for (int x = 0; x < 480; ++x)
                    sky[size_t(y) * 480 + x] = hostrun::near(image, x, y, kQuizSky, 12);
            int letters = 0;
            std::string crowded;
            for (int y = kTop; y < kBottom; ++y) {
                for (int x = 0; x < 480; ++x) {
                    if (!hostrun::near(image, x, y, kInk, 40) && !hostrun::near(image, x, y, kPressed, 40))
                        continue;
                    ++letters;
                    bool clear = x >= kMargin && x + kMargin < 480;
                    for (int v = y - kMargin; clear && v <= y + kMargin; ++v)
                        for (int u = x - kMargin; clear && u <= x + kMargin; ++u)
                            clear = !sky[size_t(v) * 480 + u];
                    if (!clear && crowded.empty())
                        crowded = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
                }
            }
            // Before the first question and after the time has run out
            // the quiz shows no answers.
            quizFrames += letters > 300;
            if (!crowded.empty())
                crowdedFrames += " " + std::to_string(shot) + " " + crowded;
            bool edge = false;
            for (int y = kTop; y < kBottom; ++y)
                edge = edge || !sky[size_t(y) * 480] || !sky[size_t(y) * 480 + 479];
            if (edge)
                edgeFrames += " " + std::to_string(shot);
        }
        EXPECT_GT(quizFrames, 60) << "frames that show the answers";
        EXPECT_EQ(crowdedFrames, "") << "frames with a letter (at x,y) that has sky or the screen's edge within "
                                     << kMargin << " pixels";
        EXPECT_EQ(edgeFrames, "") << "frames in which a cloud reaches the screen's edge";
    }
}

} // namespace
} // namespace eob_quiz_test

#endif
