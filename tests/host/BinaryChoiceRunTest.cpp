// The binary-choice page of the sample in the host, started on its spread:
// sample/input/binary-choice.txt answers its three questions (one of them
// wrong three times), sample/input/binary-choice-leave.txt stops the
// activity after the first; a later run with the same players' folder asks
// only the questions left.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace binary_choice_run_test {
namespace {

using hostrun::countNear;
using hostrun::HostResult;
using hostrun::Image;
using hostrun::Rgb;

const std::string kPlay = std::string(SB_SAMPLE_DIR) + "/input/binary-choice.txt";
const std::string kLeave = std::string(SB_SAMPLE_DIR) + "/input/binary-choice-leave.txt";

const Rgb kButtonFace{240, 160, 48};
const Rgb kNight{24, 32, 80};      // the moon picture's sky
const Rgb kWall{232, 216, 176};    // the binary-choice page's wall
const Rgb kMorningSky{150, 200, 240};
const Rgb kSun{255, 200, 32};      // the sun picture's disc
const Rgb kQuestionInk{40, 48, 72}; // the question written above each pair

// The middle of the popup above the answer pairs, where the yes/no
// question's subject shows and no answer lies.
struct Box {
    int x0, y0, x1, y1;
};
const Box kSubject{192, 64, 288, 160};

std::string TitleOnTheActivity()
{
    hostrun::TitleCopy copy;
    copy.startSpread = "BinaryChoice";
    return hostrun::linkedSampleTitle(copy);
}

HostResult Play(const std::string& title, const std::string& out, const std::string& players, int frames,
                const std::string& input)
{
    return hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                          " --player " + players + " --frames " + std::to_string(frames) +
                                          " --shot-every 150 --input " + input + " --audio " + out +
                                          "/run.wav --quiet");
}

// The usage log's records from the last title start on.
std::vector<std::string> LastRunRecords(const std::string& players)
{
    std::ifstream in(players + "/1/UsageLog.txt");
    std::vector<std::string> records;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("TitleStart", 0) == 0)
            records.clear();
        records.push_back(line);
    }
    return records;
}

// The question ids of the run's right answers, in order.
std::vector<std::string> RightAnswers(const std::vector<std::string>& records)
{
    std::vector<std::string> ids;
    for (const std::string& record : records)
        if (record.rfind("CorrectAnswer\t", 0) == 0)
            ids.push_back(record.substr(14, record.find('\t', 14) - 14));
    return ids;
}

bool Has(const std::vector<std::string>& records, const std::string& record)
{
    for (const std::string& r : records)
        if (r == record)
            return true;
    return false;
}

int Pixels(const std::string& out, int frame, int x0, int y0, int x1, int y1, Rgb colour)
{
    char name[32];
    snprintf(name, sizeof name, "/frame-%05d.png", frame);
    Image image;
    EXPECT_TRUE(hostrun::readPng(out + name, image)) << name;
    return image.rgba.empty() ? 0 : countNear(image, x0, y0, x1, y1, colour, 8);
}

TEST(BinaryChoiceRun, EveryQuestionIsAskedAndAnsweredRight)
{
    const std::string title = TitleOnTheActivity();
    const std::string out = title + "/out";
    const std::string players = title + "/players";
    HostResult run = Play(title, out, players, 3000, kPlay);
    ASSERT_EQ(run.status, 0) << run.output;

    const std::vector<std::string> records = LastRunRecords(players);
    EXPECT_EQ(records.size() > 1 ? records[1] : "", "ActivityStart\tBC\t\tMiddle");
    // Wrong answers are not marked: three right ones, each question once.
    const std::vector<std::string> right = RightAnswers(records);
    EXPECT_EQ(std::set<std::string>(right.begin(), right.end()), (std::set<std::string>{"0", "1", "2"}));
    EXPECT_EQ(right.size(), 3u);
    EXPECT_TRUE(Has(records, "ActivityExit\t0\t1"));
    // The records up to the activity's end; the activity after it on the
    // reading path writes its own.
    for (const std::string& record : records) {
        if (record == "ActivityExit\t0\t1")
            break;
        EXPECT_EQ(record.find("WrongAnswer"), std::string::npos) << record;
    }

    // The page shows under the activity: the picture question (the moon on
    // the left) and the button pairs of the others.
    EXPECT_GT(Pixels(out, 150, 0, 80, 480, 110, kWall), 4000);
    int pictures = 0, buttons = 0;
    for (int f = 300; f <= 1050; f += 150) {
        const bool picture = Pixels(out, f, 96, 124, 184, 212, kNight) > 2000;
        const bool button = Pixels(out, f, 70, 186, 210, 224, kButtonFace) > 3000;
        pictures += picture;
        buttons += button;
        // Every question shows what it asks, written above its pair.
        if (picture || button) {
            EXPECT_GT(Pixels(out, f, 40, 16, 440, 48, kQuestionInk), 80) << f;
        }
        // The yes/no question's subject comes and goes with its pair.
        if (picture) {
            EXPECT_EQ(Pixels(out, f, kSubject.x0, kSubject.y0, kSubject.x1, kSubject.y1, kSun), 0) << f;
        }
    }
    EXPECT_GE(pictures, 1);
    EXPECT_GE(buttons, 2);
    // Each answer of the first five is followed by a question spoken (the
    // next one, or the same again after a wrong answer): the mix is not
    // quiet through the second after it, as it would be after a short tone.
    const std::vector<int16_t> mix = hostrun::wavSamples(out + "/run.wav");
    for (int touch : {300, 450, 600, 750, 900})
        for (double after : {0.5, 0.75, 1.0})
            EXPECT_GT(hostrun::rms(mix, touch / 60.0 + after), 300) << touch << " + " << after << " s";
    // Once the activity has ended, the book goes on along the reading path
    // to drag and drop (its sky), not back to its first page.
    EXPECT_GT(Pixels(out, 3000, 0, 50, 40, 90, Rgb{96, 160, 224}), 1000);
    EXPECT_EQ(Pixels(out, 3000, 0, 0, 480, 272, kMorningSky), 0);
}

// The first question is the yes/no one: it shows the sun it asks about
// above its pair, and a touch on the sun answers nothing.
TEST(BinaryChoiceRun, TheYesNoQuestionShowsWhatItAsksAbout)
{
    const std::string title = TitleOnTheActivity();
    const std::string out = title + "/out";
    const std::string players = title + "/players";
    const std::string input = title + "/touch-the-sun.txt";
    std::ofstream(input) << "300 touch down 240 112\n303 touch up 240 112\n";
    HostResult run = Play(title, out, players, 450, input);
    ASSERT_EQ(run.status, 0) << run.output;

    for (int f : {300, 450}) {
        EXPECT_GT(Pixels(out, f, kSubject.x0, kSubject.y0, kSubject.x1, kSubject.y1, kSun), 2000) << f;
        EXPECT_GT(Pixels(out, f, 70, 186, 210, 224, kButtonFace), 3000) << f;
    }
    EXPECT_TRUE(RightAnswers(LastRunRecords(players)).empty());
}

// The answer mark (a ring, green after a right answer, red after a wrong
// one) is centred on the answer the sample's script touches: on the word of
// a word answer, in the middle of a picture answer, not over its edge.
TEST(BinaryChoiceRun, TheAnswerRingIsCentredOnTheTouchedAnswer)
{
    const std::string title = TitleOnTheActivity();
    const std::string out = title + "/out";
    HostResult run = hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                                    " --player " + title + "/players --frames 1100"
                                                    " --shots 310,460,610,760,910,1060 --input " + kPlay + " --quiet");
    ASSERT_EQ(run.status, 0) << run.output;

    const Rgb kRight{56, 194, 72}, kWrong{226, 60, 52};
    struct Case {
        int frame;
        const char* answer;
        Rgb ring;
        int x, y; // the middle of the answer's button
    };
    const Case cases[] = {
        {310, "Yes", kRight, 140, 204},   {460, "the sun", kWrong, 340, 168}, {610, "the sun", kWrong, 340, 168},
        {760, "the sun", kWrong, 340, 168}, {910, "a word", kRight, 140, 204}, {1060, "the moon", kRight, 140, 168},
    };
    for (const Case& c : cases) {
        const Image image = hostrun::frame(out, c.frame);
        ASSERT_FALSE(image.rgba.empty()) << c.frame;
        long count = 0, sumX = 0, sumY = 0;
        for (int y = 60; y < 272; ++y)
            for (int x = 0; x < 480; ++x)
                if (hostrun::near(image, x, y, c.ring, 24)) {
                    ++count;
                    sumX += x;
                    sumY += y;
                }
        // The 80-pixel ring shows whole.
        ASSERT_GT(count, 1200) << c.frame << " " << c.answer;
        EXPECT_NEAR(double(sumX) / count, c.x, 6.0) << c.frame << " " << c.answer;
        EXPECT_NEAR(double(sumY) / count, c.y, 6.0) << c.frame << " " << c.answer;
    }
}

TEST(BinaryChoiceRun, AStoppedActivityGoesOnWithTheQuestionsLeft)
{
    const std::string title = TitleOnTheActivity();
    const std::string players = title + "/players";
    HostResult leave = Play(title, title + "/leave", players, 900, kLeave);
    ASSERT_EQ(leave.status, 0) << leave.output;
    std::vector<std::string> records = LastRunRecords(players);
    const std::vector<std::string> first = RightAnswers(records);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(Has(records, "ActivityExit\t0\t3"));

    HostResult again = Play(title, title + "/again", players, 3000, kPlay);
    ASSERT_EQ(again.status, 0) << again.output;
    records = LastRunRecords(players);
    const std::vector<std::string> rest = RightAnswers(records);
    EXPECT_EQ(rest.size(), 2u);
    for (const std::string& id : rest)
        EXPECT_NE(id, first[0]);
    EXPECT_TRUE(Has(records, "ActivityExit\t0\t1"));
}

} // namespace
} // namespace binary_choice_run_test

#endif // STORYBOOK_MODULE
