// "Read to me" walked through both books of the sample title, on title
// copies without logos: the story book and the book of mini-games, each at
// reading level 1 untouched (but for the story's branch boxes) and at level
// 3 with one touch while the first page is read, after which the child turns
// the page. Every page that has a sentence is read aloud once, its words lit
// while the narration sounds in the mix; games and activities are passed
// over; the book stops at its end (no second round from the first page) and
// hands the device its inactivity timer back. No run reports a content
// error, and no page state waits on a page that is not in the book. Two
// suites, so that ctest runs the books side by side.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <string>
#include <vector>

namespace read_to_me_walk_test {
namespace {

using hostrun::countNear;
using hostrun::expectInOrder;
using hostrun::frame;
using hostrun::HostResult;
using hostrun::occurrences;
using hostrun::Image;
using hostrun::Rgb;

// The lit word of a story text: red on the light texts of Page1 and Page2,
// yellow on the dark bands of the other pages.
const Rgb kLitRed{224, 32, 32};
const Rgb kLitYellow{255, 224, 64};

// A frame of a page being read, by its number in the run.
struct ReadFrame {
    int number;
    const char* page;
};

struct Walk {
    const char* label;
    const char* book;  // empty: the story book
    const char* input; // a file of sample/input
    int frames;
    // The pages read, in order, each by its "narration end" line; each is
    // read once.
    std::vector<std::string> narrations;
    // Page1's or the clearing's narrations in the run: the touch stops the
    // one read to the child (the level-3 runs), or the clearing's first
    // reading, in read with me, comes before "Read to me" is chosen.
    const char* firstPage;
    size_t firstPageNarrations;
    const char* lastPage; // the page line the book stops on
    const char* games;    // the host summary's games played
    std::vector<ReadFrame> readFrames;
};

HostResult runWalk(const Walk& walk, std::string& out)
{
    hostrun::TitleCopy copy;
    copy.book = walk.book;
    const std::string title = hostrun::linkedSampleTitle(copy);
    out = title + "/out";
    std::string shots;
    for (const ReadFrame& read : walk.readFrames)
        shots += (shots.empty() ? "" : ",") + std::to_string(read.number);
    return hostrun::runHost(hostrun::quoted(HOST_EXE),
                            hostrun::quoted(STORYBOOK_MODULE) + " --title " + title + " --out " + out + " --player " +
                                title + "/players --frames " + std::to_string(walk.frames) + " --shots " + shots +
                                " --audio " + out + "/mix.wav --input " +
                                hostrun::quoted(std::string(SB_SAMPLE_DIR) + "/input/" + walk.input));
}

void expectTheWalk(const Walk& walk)
{
    SCOPED_TRACE(walk.label);
    std::string out;
    const HostResult run = runWalk(walk, out);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("content error"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(std::string("storybook-host: games played: ") + walk.games + "\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("is not in the book"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("no page to go to"), std::string::npos) << run.output;

    expectInOrder(run.output, walk.narrations);
    for (const std::string& narration : walk.narrations)
        EXPECT_EQ(occurrences(run.output, narration), 1u) << narration;
    EXPECT_EQ(occurrences(run.output, std::string("Sample: ") + walk.firstPage + " narration end"),
              walk.firstPageNarrations);

    // The book stops at its end: the last page made current is the book's
    // last, and the device may sleep again (the host's last report of the
    // inactivity timer).
    const size_t lastPage = run.output.rfind("QzEngine: page ");
    ASSERT_NE(lastPage, std::string::npos);
    EXPECT_EQ(run.output.compare(lastPage, 15 + std::string(walk.lastPage).size(),
                                 std::string("QzEngine: page ") + walk.lastPage),
              0)
        << run.output.substr(lastPage, 80);
    const size_t inactivity = run.output.rfind("application manager: inactivity ");
    ASSERT_NE(inactivity, std::string::npos) << run.output;
    EXPECT_EQ(run.output.compare(inactivity, 33, "application manager: inactivity 1"), 0)
        << run.output.substr(inactivity, 40);

    // Words lit above the page arrows while the mix sounds (the garden's
    // sentence band lies just above them).
    const std::vector<int16_t> mix = hostrun::wavSamples(out + "/mix.wav");
    for (const ReadFrame& read : walk.readFrames) {
        const Image image = frame(out, read.number);
        const int red = countNear(image, 0, 0, 480, 224, kLitRed, 12);
        const int yellow = countNear(image, 0, 0, 480, 224, kLitYellow, 12);
        // A sun of the same yellow fills far more than a word.
        EXPECT_TRUE(red > 30 || (yellow > 30 && yellow < 1500))
            << read.page << " at " << read.number << ": red " << red << ", yellow " << yellow;
        EXPECT_GT(hostrun::rms(mix, read.number / 60.0), 1000.0) << read.page << " at " << read.number;
    }
}

TEST(ReadToMeStoryWalk, TheStoryIsReadOnceToItsEnd)
{
    const Walk walks[] = {
        {"level 1, untouched",
         "",
         "read-to-me-level1.txt",
         3400,
         {"Sample: Page1 narration end", "Sample: Page2 narration end", "Sample: Page3 narration end",
          "Sample: River narration end", "Sample: Shore narration end", "Sample: Top narration end",
          "Sample: Physics narration end", "Sample: Duck narration end", "Sample: Controls narration end"},
         "Page1",
         1,
         "Badges/Badges",
         "none",
         {{1400, "Page2"}, {2050, "Page3"}}},
        {"level 3, a touch on Page1",
         "",
         "read-to-me-level3-touch.txt",
         4900,
         {"Sample: Page2 narration end", "climb: done", "Sample: Page3 narration end", "Sample: Meadow narration end",
          "Sample: Shore narration end", "Sample: Top narration end", "Sample: Physics narration end",
          "Sample: Duck narration end", "Sample: Controls narration end"},
         "Page1",
         0,
         "Badges/Badges",
         "ClimbGameWorld",
         {{1225, "Page2"}, {2850, "Page3"}, {3475, "Meadow"}}},
    };
    for (const Walk& walk : walks)
        expectTheWalk(walk);
}

TEST(ReadToMeGamesWalk, TheBookOfGamesIsReadOnceToItsEndPassingOverItsGames)
{
    const Walk walks[] = {
        {"level 1, untouched",
         "Games",
         "games-read-to-me-level1.txt",
         2800,
         {"Sample: Finish narration end", "Sample: Garden narration end",
          "QzEngine: read to me has reached the end of the book at page Garden"},
         "Clearing",
         2,
         "Whack/Garden",
         "JungleWorld",
         {{2100, "Clearing"}, {2250, "Finish"}, {2450, "Garden"}}},
        {"level 3, a touch on the clearing",
         "Games",
         "games-read-to-me-level3-touch.txt",
         2800,
         {"Sample: Finish narration end", "Sample: Garden narration end",
          "QzEngine: read to me has reached the end of the book at page Garden"},
         "Clearing",
         1,
         "Whack/Garden",
         "JungleWorld",
         {{2325, "Finish"}, {2500, "Garden"}}},
    };
    for (const Walk& walk : walks)
        expectTheWalk(walk);
}

} // namespace
} // namespace read_to_me_walk_test

#endif // STORYBOOK_MODULE
