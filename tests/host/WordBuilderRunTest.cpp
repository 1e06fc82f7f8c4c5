// The word builder in the host: sample/input/word-builder.txt on the title
// opened at the spread "WordBuilder", whose page hands over to the activity;
// the bar under the gaps comes with the first word, not before it; a letter
// dragged into the one-letter gap and confirmed, then a letter pair into
// the pair gap and confirmed, then the board is put away; the letters the
// word gives stand in the middle of their gaps; and a walk that answers
// wrong first.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace word_builder_run_test {
namespace {

using hostrun::countNear;
using hostrun::HostResult;
using hostrun::Image;
using hostrun::readPng;
using hostrun::Rgb;

const std::string kInput = std::string(SB_SAMPLE_DIR) + "/input/word-builder.txt";

// The sample's colours (Skin_WB.xui, scripts/make-sample-images).
const Rgb kMovableInk{224, 120, 24};
const Rgb kReadInk{24, 160, 64};
const Rgb kButtonFace{240, 160, 48};
const Rgb kLabel{255, 255, 255};
const Rgb kStar{255, 208, 32};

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

// The gap row (the six gaps, 40..340 x 90..138), the stars' row above it
// (y 42..82), the confirm button (372..468 x 164..208, the title's button
// face with its white "OK") and the tile row (y 170..218).
int onGaps(const Image& image, Rgb colour, int tolerance = 40)
{
    return countNear(image, 40, 90, 340, 138, colour, tolerance);
}
int onStars(const Image& image) { return countNear(image, 40, 42, 340, 82, kStar, 20); }
int onConfirm(const Image& image) { return countNear(image, 372, 164, 468, 208, kButtonFace, 30); }
int confirmLabel(const Image& image) { return countNear(image, 372, 164, 468, 208, kLabel, 40); }
int onTiles(const Image& image, Rgb colour) { return countNear(image, 0, 170, 400, 218, colour, 40); }

// Runs the host on a title copy opened at the word builder with the input
// and the shots; the frames go to `out`.
HostResult PlayTheBuilder(const std::string& input, const std::string& frames, std::string& out)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "WordBuilder";
    const std::string title = hostrun::linkedSampleTitle(copy);
    out = title + "/out";
    return hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out + " " +
                                          frames + " --input " + input);
}

TEST(WordBuilderRun, TwoWordsBuiltConfirmedAndTheBoardPutAway)
{
    std::string out;
    HostResult run = PlayTheBuilder(kInput, "--frames 3600 --shot-every 150 --quiet", out);
    ASSERT_EQ(run.status, 0) << run.output;

    // The bar under the gaps (its half-clear panel over the sky, strip
    // 300..350 x 84..88) stands from the activity's start: through the
    // learning and the intro, before the first word, the board is there.
    const Rgb kBar{76, 108, 176};
    for (int number : {150, 300, 450})
        EXPECT_GT(countNear(frame(out, number), 300, 84, 350, 88, kBar, 12), 180) << number;

    // c#t asked: three letter tiles, the gap empty, no confirm button.
    const Image asked = frame(out, 750);
    EXPECT_GT(onTiles(asked, kMovableInk), 30);
    EXPECT_EQ(onGaps(asked, kMovableInk), 0);
    EXPECT_EQ(onConfirm(asked), 0);

    // "a" in the gap: the word is full and the confirm button shows.
    const Image full = frame(out, 900);
    EXPECT_GT(onGaps(full, kMovableInk), 10);
    EXPECT_GT(onConfirm(full), 1500);
    EXPECT_GT(confirmLabel(full), 30);

    // Confirmed: the word in its read form, then the fireworks above it,
    // leaving every letter clear.
    const Image read = frame(out, 1050);
    EXPECT_GT(onGaps(read, kReadInk), 30);
    EXPECT_EQ(onGaps(read, kMovableInk), 0);
    const Image stars = frame(out, 1200);
    EXPECT_GT(onStars(stars), 300);
    EXPECT_EQ(onGaps(stars, kStar, 20), 0);
    EXPECT_GT(onGaps(stars, kReadInk), 30);

    // c##t with "ha" in its pair gap, read after the confirm.
    const Image pair = frame(out, 1500);
    EXPECT_GT(countNear(pair, 90, 90, 190, 138, kReadInk, 40), 20);
    EXPECT_GT(onTiles(pair, kMovableInk), 10);
    // One letter over each of the pair gap's two frames (90..130 and
    // 140..180), none across the line between them.
    EXPECT_GT(countNear(pair, 90, 90, 130, 138, kReadInk, 40), 10);
    EXPECT_GT(countNear(pair, 140, 90, 180, 138, kReadInk, 40), 10);
    EXPECT_EQ(countNear(pair, 128, 90, 142, 138, kReadInk, 40), 0);

    // The round is over: the board is put away and the book goes on (its
    // next page has orange ink of its own where the tiles were).
    const Image after = frame(out, 1800);
    EXPECT_EQ(onGaps(after, kReadInk), 0);
    EXPECT_EQ(onConfirm(after), 0);

    std::ifstream in(out + "/players/1/UsageLog.txt");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t start = log.find("ActivityStart\tWB\t");
    const size_t first = log.find("CorrectAnswer\t", start);
    const size_t second = log.find("CorrectAnswer\t", first + 1);
    const size_t exit = log.find("ActivityExit\t", second);
    EXPECT_NE(start, std::string::npos) << log;
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_NE(second, std::string::npos) << log;
    EXPECT_NE(exit, std::string::npos) << log;
    EXPECT_EQ(log.find("WrongAnswer"), std::string::npos) << log;
}

// sample/input/word-builder-wrong.txt: "cot" confirmed (a foreseen wrong
// word), then "cat", then "csht" in the pair question (no foreseen word):
// both wrong answers play their reactions, every cue the content names
// exists, and the wrong answers are logged as such.
TEST(WordBuilderRun, WrongAnswersPlayTheirReactionsWithoutMissingCues)
{
    std::string out;
    const std::string input = std::string(SB_SAMPLE_DIR) + "/input/word-builder-wrong.txt";
    HostResult run = PlayTheBuilder(input, "--frames 3000 --shots 1150,2290", out);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Can't find SoundCue"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("failed"), std::string::npos) << run.output;

    // Each wrong confirm turns the frames under the gaps red.
    const Rgb kWrongFrame{232, 72, 64};
    for (int shot : {1150, 2290})
        EXPECT_GT(countNear(frame(out, shot), 40, 90, 340, 138, kWrongFrame, 40), 100) << shot;

    std::ifstream in(out + "/players/1/UsageLog.txt");
    std::vector<std::string> records;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("WrongAnswer\t", 0) == 0 || line.rfind("CorrectAnswer\t", 0) == 0)
            records.push_back(line.substr(0, line.find('\t')));
    EXPECT_EQ(records, (std::vector<std::string>{"WrongAnswer", "CorrectAnswer", "WrongAnswer"}));
}

// Where a letter's ink stands in its box: the mean of the pixels near the
// colour, against the box's middle (dx right, dy down; count 0 when none).
struct InkOffset {
    double dx = 0, dy = 0;
    int count = 0;
};

InkOffset inkOffset(const Image& image, int x0, int y0, int x1, int y1, Rgb colour)
{
    InkOffset ink;
    double sx = 0, sy = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (hostrun::near(image, x, y, colour, 40)) {
                sx += x;
                sy += y;
                ++ink.count;
            }
    if (ink.count > 0) {
        ink.dx = sx / ink.count - (x0 + x1) / 2.0;
        ink.dy = sy / ink.count - (y0 + y1) / 2.0;
    }
    return ink;
}

// A letter stands in the middle of its box: its ink centre within 2 px of
// the box's middle across, and from 7 px above to 2 px below it up and
// down (a lower-case letter's ink lies a little above its line's middle).
void expectInTheMiddle(const Image& image, int x0, int y0, Rgb colour, const std::string& what)
{
    const InkOffset ink = inkOffset(image, x0, y0, x0 + 40, y0 + 48, colour);
    ASSERT_GT(ink.count, 40) << what;
    EXPECT_LE(std::abs(ink.dx), 2.0) << what << ": " << ink.dx << " px across from its box's middle";
    EXPECT_GE(ink.dy, -7.0) << what << ": " << -ink.dy << " px above its box's middle";
    EXPECT_LE(ink.dy, 2.0) << what << ": " << ink.dy << " px below its box's middle";
}

// The letters the word gives ("c" and "t") stand in the middle of their
// gaps, as the tiles' letters do in theirs: c#t when it is asked (frame
// 400: gaps 1 to 3 at x 90, 140, 190; tiles 1 to 3 at x 66, 112, 158) and
// c##t (frame 1420: gaps 0 to 3 at x 40 to 190, tiles at x 240 and 290).
TEST(WordBuilderRun, GivenLettersStandInTheMiddleOfTheirGapsAsTheTilesLettersDo)
{
    std::string out;
    HostResult run = PlayTheBuilder(kInput, "--frames 1420 --shots 400,1420 --quiet", out);
    ASSERT_EQ(run.status, 0) << run.output;
    const Rgb kGivenInk{32, 56, 120};

    const Image single = frame(out, 400);
    expectInTheMiddle(single, 90, 90, kGivenInk, "c of c#t");
    expectInTheMiddle(single, 190, 90, kGivenInk, "t of c#t");
    for (int x : {66, 112, 158})
        expectInTheMiddle(single, x, 170, kMovableInk, "tile at x " + std::to_string(x));

    const Image pair = frame(out, 1420);
    expectInTheMiddle(pair, 40, 90, kGivenInk, "c of c##t");
    expectInTheMiddle(pair, 190, 90, kGivenInk, "t of c##t");
    for (int x : {240, 290})
        expectInTheMiddle(pair, x, 170, kMovableInk, "pair tile letter at x " + std::to_string(x));
}

} // namespace
} // namespace word_builder_run_test

#endif // STORYBOOK_MODULE
