// The sample's marksman page in the host, started on directly:
// sample/input/marksman.txt shoots four arrows. Each shot touches the bow at
// the height of a target, pulls it to the left over fourteen frames and lets
// go once it is drawn. The first prompt's first shot hits a wrong word, whose
// target goes away before the right one is hit; the other two prompts are
// hit right at once. Then the outro plays and the book goes on.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <fstream>
#include <string>
#include <vector>

namespace marksman_run_test {
namespace {

using hostrun::countNear;
using hostrun::frame;
using hostrun::Image;
using hostrun::Rgb;

const std::string kInput = std::string(SB_SAMPLE_DIR) + "/input/marksman.txt";

// scripts/make-sample-images: the boards' red, the hit ring, the drawn
// bow's string, the star of a right answer; the title's letters.
const Rgb kBoard{220, 40, 40};
const Rgb kHitRing{255, 255, 255};
const Rgb kString{240, 240, 230};
const Rgb kStar{255, 200, 32};
const Rgb kLetter{40, 48, 72};
const Rgb kArrowHead{230, 60, 60};
// The rows of the targets (top: target 2) and their words.
const int kRowTop[3] = {70, 136, 202};

class MarksmanRun : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        hostrun::TitleCopy copy;
        copy.startSpread = "Marksman";
        sTitle = hostrun::linkedSampleTitle(copy);
        sRun = hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + sTitle + " --out " + sTitle +
                                              "/out --player " + sTitle + "/players --frames 3600 --shot-every 120"
                                              " --quiet --input " + kInput);
    }

    // Pixels of the board, the word or the hit ring in row r (0 the top).
    static int Board(const Image& image, int r, Rgb colour = kBoard, int tolerance = 8)
    {
        return countNear(image, 400, kRowTop[r], 456, kRowTop[r] + 56, colour, tolerance);
    }
    static int Word(const Image& image, int r) { return countNear(image, 260, kRowTop[r], 384, kRowTop[r] + 56, kLetter, 8); }
    // The drawn bow's string, pulled back to the bow's left edge.
    static int DrawnString(const Image& image) { return countNear(image, 30, 140, 40, 170, kString, 6); }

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
std::string MarksmanRun::sTitle;
hostrun::HostResult MarksmanRun::sRun;

TEST_F(MarksmanRun, AimDrawShootAndTheMissedTargetGoesAway)
{
    ASSERT_EQ(sRun.status, 0) << sRun.output;
    const std::string out = sTitle + "/out";

    // The question stands: three boards with their words, the bow at rest.
    const Image asked = frame(out, 360);
    for (int r = 0; r < 3; ++r) {
        EXPECT_GT(Board(asked, r), 400) << r;
        EXPECT_GT(Word(asked, r), 60) << r;
        EXPECT_EQ(Board(asked, r, kHitRing, 2), 0) << r;
    }
    EXPECT_EQ(DrawnString(asked), 0);

    // The first shot has hit the top board: its ring shines.
    const Image hit = frame(out, 480);
    EXPECT_GT(Board(hit, 0, kHitRing, 2), 100);
    EXPECT_EQ(Board(hit, 2, kHitRing, 2), 0);
    // The arrow rests past the word: none of it lies over the word's letters.
    EXPECT_EQ(countNear(hit, 330, kRowTop[0] + 18, 382, kRowTop[0] + 38, kArrowHead, 20), 0);

    // It was wrong: at the retry the top target and its word are gone.
    const Image retry = frame(out, 720);
    EXPECT_EQ(Board(retry, 0), 0);
    EXPECT_EQ(Word(retry, 0), 0);
    EXPECT_GT(Board(retry, 1), 400);
    EXPECT_GT(Board(retry, 2), 400);

    // The second shot is right: the star on the bottom board.
    EXPECT_GT(Board(frame(out, 960), 2, kStar, 12), 200);

    // The next prompt's bow held drawn: its string pulled back.
    const Image drawn = frame(out, 1200);
    EXPECT_GT(DrawnString(drawn), 4);
    for (int r = 0; r < 3; ++r)
        EXPECT_GT(Board(drawn, r), 400) << r;

    // The outro takes the words away; then the popup closes and the book
    // goes on along the reading path to letter tracing (its cream page).
    const Image outro = frame(out, 1800);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(Word(outro, r), 0) << r;
    const Image after = frame(out, 3600);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(Board(after, r), 0) << r;
    EXPECT_GT(countNear(after, 0, 50, 40, 90, Rgb{248, 236, 200}, 8), 1000);
}

TEST_F(MarksmanRun, TheUsageLogHoldsTheActivityAndOneRecordPerShot)
{
    ASSERT_EQ(sRun.status, 0) << sRun.output;
    std::vector<std::string> shots;
    std::string start, exit;
    for (const std::string& record : Records()) {
        if (record.rfind("ActivityStart", 0) == 0)
            start = record;
        else if (record.rfind("ActivityExit", 0) == 0)
            exit = record;
        else if (record.rfind("CorrectAnswer", 0) == 0 || record.rfind("WrongAnswer", 0) == 0)
            shots.push_back(record.substr(0, record.find('\t')));
    }
    EXPECT_EQ(start, "ActivityStart\tMS\t\tMiddle");
    EXPECT_EQ(shots,
              (std::vector<std::string>{"WrongAnswer", "CorrectAnswer", "CorrectAnswer", "CorrectAnswer"}));
    // Ended by its outro, not stopped.
    EXPECT_EQ(exit, "ActivityExit\t0\t1");
}

} // namespace
} // namespace marksman_run_test

#endif
