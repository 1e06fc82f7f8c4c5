// The sample title walked as a child walks it, by touches alone, on title
// copies without logos: sample/input/book-walk.txt from Page1 through every
// game, activity and play page of the sample book to its badge page, and
// sample/input/games-walk.txt through the book of mini-games to its last
// page, whose "^" opens the book HUD. Each stop shows by a line the page
// prints or by a small region of a saved frame; after each activity the
// book goes on along the reading path, never back to Page1.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"
#include "TraceLog.h"

#ifdef STORYBOOK_MODULE

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace sample_walk_test {
namespace {

using hostrun::countNear;
using hostrun::expectInOrder;
using hostrun::frame;
using hostrun::HostResult;
using hostrun::occurrences;
using hostrun::Image;
using hostrun::Rgb;

const Rgb kClimber{64, 208, 48};
const Rgb kEveningSky{40, 48, 112};
const Rgb kSea{20, 107, 165};
const Rgb kStepsLilac{220, 210, 240};
const Rgb kTopEvening{250, 200, 120};
const Rgb kBadgeLocked{168, 168, 176};
const Rgb kBadgeBrown{192, 120, 64};
const Rgb kButtonFace{240, 160, 48};
const Rgb kGarden{240, 225, 190};
const Rgb kHighlight{224, 32, 32};
const Rgb kPageTextInk{240, 240, 224};

// The input is a file of sample/input, or a path when it holds a slash.
HostResult runWalk(const hostrun::TitleCopy& copy, const std::string& input, int frames, const std::string& shots,
                   std::string& out, const std::string& extra = "--quiet")
{
    const std::string title = hostrun::linkedSampleTitle(copy);
    out = title + "/out";
    const std::string script =
        input.find('/') == std::string::npos ? std::string(SB_SAMPLE_DIR) + "/input/" + input : input;
    return hostrun::runHost(hostrun::quoted(HOST_EXE),
                            hostrun::quoted(STORYBOOK_MODULE) + " --title " + title + " --out " + out + " --player " +
                                title + "/players --frames " + std::to_string(frames) + " --shots " + shots +
                                " " + extra + " --input " + hostrun::quoted(script));
}

// The lines of a run that read as an error of the content or of the
// engine: every line the host counts as a content error, and the lines it
// lets pass that still read as one (a page off the reading path, a visual
// loaded over another). A walk through the sample prints none.
std::vector<std::string> errorLikeLines(const std::string& output)
{
    static const std::regex kErrorLike("error|fail|cannot|can not|can.t find|mismatch|should release",
                                       std::regex::icase);
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, kErrorLike) || host::ClassifyTraceLine(line) != host::TraceKind::kOrdinary)
            lines.push_back(line);
    }
    return lines;
}

void expectNoErrorLikeLines(const std::string& output)
{
    const std::vector<std::string> lines = errorLikeLines(output);
    std::string listed;
    for (const std::string& line : lines)
        listed += "  " + line + "\n";
    EXPECT_TRUE(lines.empty()) << lines.size() << " error-like lines:\n" << listed;
}

TEST(SampleWalk, EveryPageOfTheBookIsReachedByTouchesAndActivitiesGoOnAlongThePath)
{
    std::string out;
    const HostResult run =
        runWalk({}, "book-walk.txt", 28300, "900,1500,2100,5620,5980,27400,28300", out);
    ASSERT_EQ(run.status, 0) << run.output;
    expectNoErrorLikeLines(run.output);

    // The stops in reading order, each by a line its page prints or by the
    // child's touch on one of its controls; an activity that sent the book
    // back to the start would break the order and print Page1's intro again.
    expectInOrder(run.output, {
                                  "Sample: Page1 intro",
                                  "climb: done",
                                  "steps: done",
                                  "Sample: BinaryChoice intro",
                                  "CorrectAnswer",
                                  "Sample: DragAndDrop intro",
                                  "Current hit: /ActivityHUD/ButtonExit",
                                  "Sample: Marksman intro",
                                  "Current hit: //Marksman/bow",
                                  "Current hit: //LetterTracing/dot_green",
                                  "Sample: ShakeAndDrag intro",
                                  "Current hit: //ShakeAndDrag/Check",
                                  "ActivityStart activity: WB",
                                  "Current hit: /WordBuilder/WordBuildConfirm",
                                  "ActivityStart activity: CTR",
                                  "CorrectAnswer",
                                  "Collision Box Wheel",
                                  "Current hit: /Drag/GoButton",
                                  "Slider pressed",
                                  "Current hit: /Glossary/GlossaryButton_12",
                                  "Sample: glossary goes on to the letters page",
                                  "Current hit: /Letters/TileC",
                                  "Current hit: /ICanRead/RightArrow",
                                  "ActivityStart activity: EOB",
                                  "Current hit: /Badges/F_Badges_1",
                                  "Current hit: /Badges/T_Badges_2",
                              });
    EXPECT_EQ(occurrences(run.output, "Sample: Page1 intro"), 1u) << run.output;
    // Every activity left for the next page: finished (1) or stopped (3).
    EXPECT_EQ(occurrences(run.output, "ActivityExit score: 0 reason: 1") +
                  occurrences(run.output, "ActivityExit score: 0 reason: 3"),
              7u)
        << run.output;

    // The climb, then Page3 after it, the sea-catch game, the step-by-step
    // game and "Top" after it.
    EXPECT_GT(countNear(frame(out, 900), 0, 0, 480, 272, kClimber, 12), 400);
    EXPECT_TRUE(hostrun::near(frame(out, 1500), 240, 150, kEveningSky, 8));
    EXPECT_GT(countNear(frame(out, 2100), 0, 40, 480, 200, kSea, 40), 40000);
    EXPECT_GT(countNear(frame(out, 5620), 0, 28, 480, 272, kStepsLilac, 8), 20000);
    EXPECT_GT(countNear(frame(out, 5980), 0, 40, 480, 200, kTopEvening, 8), 50000);

    // The quiz goes on to the badge page, where the walk ends: the bell's
    // badge still locked (the walk rings no bell) and the second badge.
    for (int shot : {27400, 28300}) {
        const Image badges = frame(out, shot);
        EXPECT_GT(countNear(badges, 120, 96, 200, 176, kBadgeLocked, 8), 1500) << shot;
        EXPECT_GT(countNear(badges, 280, 96, 360, 176, kBadgeBrown, 8), 1500) << shot;
    }
}

// The same walk with a child's detours (sample/input/book-walk-detours.txt):
// fast taps, Prev on Page2, from the shore and from "Top", "Later" in a
// box, a game played twice, wrong answers before right ones, "Again" in the
// word builder and a glossary box opened on the way. The book still goes on
// along the path to the badge page, and nothing on the way reads as an error.
// A suite of its own, so that ctest runs it beside the other walks.
TEST(SampleDetourWalk, AChildsDetoursKeepTheBookOnItsPath)
{
    std::string out;
    const HostResult run = runWalk({}, "book-walk-detours.txt", 35900, "35900", out);
    ASSERT_EQ(run.status, 0) << run.output;
    expectNoErrorLikeLines(run.output);

    expectInOrder(run.output, {
                                  "Sample: visit 1",
                                  "Current hit: /HUD/left_arrowhead",
                                  "Sample: visit 2",
                                  "Current hit: //ISSpreadBranchSection/Body/Button",
                                  "climb: done",
                                  "QzEngine: page SeaCatch/Shore",
                                  "Current hit: /HUD/left_arrowhead",
                                  "QzEngine: page Spread3/Meadow",
                                  "QzEngine: page SeaCatch/SeaCatch",
                                  "QzEngine: page SeaCatch/Shore",
                                  "QzEngine: page Steps/Top",
                                  "Current hit: /HUD/left_arrowhead",
                                  "QzEngine: page SeaCatch/Shore",
                                  "QzEngine: page Steps/Steps",
                                  "QzEngine: page Steps/Top",
                                  "ActivityStart activity: BC",
                                  "ActivityStart activity: WB",
                                  "WrongAnswer questionID: 31",
                                  "Current hit: /ActivityHUD/ButtonRestart",
                                  "CorrectAnswer questionID: 31",
                                  "ActivityStart activity: CTR",
                                  "WrongAnswer questionID: 30",
                                  "CorrectAnswer questionID: 31",
                                  "QzEngine: page Physics/Play",
                                  "Current hit: /Glossary/GlossaryButton_2",
                                  "Current hit: //VisualDictionary/Body/Button0",
                                  "ActivityStart activity: EOB",
                                  "Current hit: /Badges/F_Badges_1",
                              });
    EXPECT_EQ(occurrences(run.output, "Sample: Page1 intro"), 2u) << run.output;
    EXPECT_EQ(occurrences(run.output, "climb: done"), 1u) << run.output;
    EXPECT_EQ(occurrences(run.output, "steps: done"), 2u) << run.output;

    // The walk ends on the badge page.
    const Image badges = frame(out, 35900);
    EXPECT_GT(countNear(badges, 120, 96, 200, 176, kBadgeLocked, 8), 1500);
    EXPECT_GT(countNear(badges, 280, 96, 360, 176, kBadgeBrown, 8), 1500);
}

// Reading level 1 chosen on Page1 with the book HUD's "Level" and "1"
// (sample/input/level1-walk.txt): Page1 reads its level-1 text again, its
// words lit in turn, then plays (the ball's two crossings, "apple" sounded
// out); its word "sun" answers a touch before and after a visit to Page2,
// and in read-to-me the book reads Page1 and turns to Page2 by itself.
TEST(SampleLevelWalk, AtLevelOnePageOneReadsRespondsAndTurns)
{
    std::string out;
    const HostResult run = runWalk({}, "level1-walk.txt", 3800, "650,700,1000", out);
    ASSERT_EQ(run.status, 0) << run.output;
    expectNoErrorLikeLines(run.output);
    expectInOrder(run.output, {
                                  "Current hit: /BookHUD/Reading level/ReadingLevel_1",
                                  "Sample: Page1 story",
                                  "Sample: Page1 narration end",
                                  "Sample: Page1 interacting 1",
                                  "Sample: Page1 wave done 1",
                                  "Sample: sun touched",
                                  "QzEngine: page Spread1/Page2",
                                  "QzEngine: page Spread1/Page1",
                                  "Sample: visit 2",
                                  "Sample: sun touched",
                                  "Current hit: /BookHUD/Reading mode/Read to me",
                                  "Sample: Page1 story",
                                  "Sample: Page1 narration end",
                                  "QzEngine: page Spread1/Page2",
                              });
    // The story is read again at the new level: its words light up in the
    // shown text (the level-2 text the page began with is hidden).
    EXPECT_EQ(countNear(frame(out, 650), 40, 16, 440, 116, kHighlight, 48), 0);
    EXPECT_GT(countNear(frame(out, 700), 40, 16, 440, 116, kHighlight, 48), 20);
    EXPECT_GT(countNear(frame(out, 1000), 40, 16, 440, 116, kHighlight, 48), 20);
}

// Reading level 3 on the play pages, from a title copy that opens on the
// physics page (sample/input/level3-walk.txt): each of the physics, duck
// and controls pages reads its sentence, so Prev from the controls stops at
// the duck and from the duck at the physics page; from the physics page it
// goes back to "Top", the page before it that reads (the activities between
// are passed over going back). Read on my own, "Top" still turns.
TEST(SampleLevelWalk, AtLevelThreeThePlayPagesReadAndPrevStopsAtEach)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "Physics";
    std::string out;
    const HostResult run = runWalk(copy, "level3-walk.txt", 3800, "900,1250,2450,2750,3050", out);
    ASSERT_EQ(run.status, 0) << run.output;
    expectNoErrorLikeLines(run.output);
    expectInOrder(run.output, {
                                  "Current hit: /BookHUD/Reading level/ReadingLevel_3",
                                  "Sample: Physics narration end",
                                  "QzEngine: page Drag/Duck",
                                  "Sample: Duck narration end",
                                  "Current hit: /HUD/left_arrowhead",
                                  "QzEngine: page Physics/Play",
                                  "QzEngine: page Drag/Duck",
                                  "QzEngine: page Controls/Controls",
                                  "Current hit: /HUD/left_arrowhead",
                                  "QzEngine: page Drag/Duck",
                                  "Current hit: /HUD/left_arrowhead",
                                  "QzEngine: page Physics/Play",
                                  "Current hit: /HUD/left_arrowhead",
                                  "QzEngine: page Steps/Top",
                                  "Sample: Top narration end",
                                  "Current hit: /BookHUD/Reading mode/Read on my own",
                                  "Current hit: /HUD/right_arrowhead",
                                  "ActivityStart activity: BC",
                              });
    EXPECT_EQ(run.output.find("QzEngine: page CutTheRope"), std::string::npos) << run.output;

    // The sentences on their bands: the physics page's between its arrows,
    // the duck page's below the clouds, Top's across the top.
    for (int shot : {900, 2750})
        EXPECT_GT(countNear(frame(out, shot), 168, 214, 312, 262, kPageTextInk, 16), 50) << shot;
    for (int shot : {1250, 2450})
        EXPECT_GT(countNear(frame(out, shot), 92, 108, 304, 148, kPageTextInk, 16), 200) << shot;
    EXPECT_GT(countNear(frame(out, 3050), 8, 12, 408, 52, kPageTextInk, 16), 200);
}

// An outside check's input (tests/host/fixtures/page1-level1.txt): level 1
// from the book HUD, Next, Prev, a touch on the sun. Page1 turns to Page2
// and back, and nothing reads as an error.
TEST(SampleLevelWalk, LevelOneNextAndPrevOnPageOneAreClean)
{
    std::string out;
    const HostResult run =
        runWalk({}, std::string(SB_SOURCE_DIR) + "/tests/host/fixtures/page1-level1.txt", 2500, "2500", out);
    ASSERT_EQ(run.status, 0) << run.output;
    expectNoErrorLikeLines(run.output);
    expectInOrder(run.output, {"Current hit: /BookHUD/Reading level/ReadingLevel_1", "QzEngine: page Spread1/Page2",
                               "QzEngine: page Spread1/Page1", "Sample: Page1 intro"});
}

// "Read on my own" chosen while the picture crosses Page1, after level 1
// (the page starts again) or level 2 (the page goes on, and the picture ends
// its crossing while the book HUD is open): the mode change hides the page
// arrows while the spread animation plays; once it has ended they come back,
// and Next turns to Page2.
TEST(SampleLevelWalk, ArrowsComeBackAfterAModeChosenWhileThePageAnimates)
{
    const struct {
        const char* input;
        const char* level;
    } cases[] = {{"page1-mode-while-wave.txt", "ReadingLevel_1"}, {"page1-level2-mode-while-wave.txt", "ReadingLevel_2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        std::string out;
        const HostResult run =
            runWalk({}, std::string(SB_SOURCE_DIR) + "/tests/host/fixtures/" + c.input, 1120, "1050", out);
        ASSERT_EQ(run.status, 0) << run.output;
        expectInOrder(run.output, {std::string("Current hit: /BookHUD/Reading level/") + c.level,
                                   "Current hit: /BookHUD/Reading mode/Read on my own", "QzEngine: page Spread1/Page2"});
        EXPECT_GT(countNear(frame(out, 1050), 320, 220, 470, 260, kButtonFace, 8), 2000);  // Next
    }
}

// Level 1 from the book HUD, then, while the picture crosses Page1, "Read
// on my own" (tests/host/fixtures/page1-level1-mode-while-wave.txt): the
// HUD's "Again" comes a moment after the mode, and no button face stands
// over Page1's three lines (x 40..440, y 16..100), whose ink all shows.
TEST(SampleLevelWalk, AgainKeepsClearOfPageOnesThreeLinesAtLevelOne)
{
    std::string out;
    const HostResult run = runWalk(
        {}, std::string(SB_SOURCE_DIR) + "/tests/host/fixtures/page1-level1-mode-while-wave.txt", 700, "250,660", out);
    ASSERT_EQ(run.status, 0) << run.output;
    expectInOrder(run.output, {"Current hit: /BookHUD/Reading level/ReadingLevel_1",
                               "Current hit: /BookHUD/Reading mode/Read on my own"});
    const Rgb kRed{220, 40, 40};
    const Rgb kPageOneInk{32, 32, 32};
    EXPECT_GT(countNear(frame(out, 250), 0, 98, 480, 138, kRed, 40), 300);  // the picture crosses
    const Image again = frame(out, 660);
    EXPECT_GT(countNear(again, 0, 56, 40, 104, kButtonFace, 8), 300);  // "Again"
    EXPECT_EQ(countNear(again, 40, 16, 440, 100, kButtonFace, 8), 0);
    EXPECT_GT(countNear(again, 40, 16, 440, 100, kPageOneInk, 40), 1600);
}

TEST(SampleWalk, TheBookOfGamesIsPlayedThroughAndItsMenuOpens)
{
    hostrun::TitleCopy copy;
    copy.book = "Games";
    std::string out;
    const HostResult run = runWalk(copy, "games-walk.txt", 4900, "4580,4640,4700,4900", out, "");
    ASSERT_EQ(run.status, 0) << run.output;
    // Each game is a period of the usage log, and the summary names them.
    EXPECT_NE(run.output.find("storybook-host: games played: JungleWorld, RacingWorld, WhackAMole\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("storybook-host: activities played: none\n"), std::string::npos) << run.output;
    expectInOrder(hostrun::readText(out + "/../players/1/UsageLog.txt"),
                  {"TitleStart", "\nGameStart\tJungleWorld\n", "GameExit\n", "GameStart\tRacingWorld\n", "GameExit\n",
                   "GameStart\tWhackAMole\n", "GameExit\n", "TitleExit"});
    expectNoErrorLikeLines(run.output);
    expectInOrder(run.output, {"jungle: item", "race: item", "whack: hits 5", "Current hit: /HUD/Up_Arrowhead",
                               "Current hit: /BookHUD/Bar/ReadingLevel",
                               "Current hit: /BookHUD/Reading level/ReadingLevel_3"});
    EXPECT_EQ(run.output.find("cannot create the scene"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("XuiLoadVisualFromText failed"), std::string::npos) << run.output;

    // The garden with the compact HUD, whose two arrows leave the middle of
    // the bottom edge empty; the book HUD's bar puts "Level" there, and its
    // level buttons pop up above it; once a level is chosen the HUD closes.
    const Image garden = frame(out, 4580);
    EXPECT_GT(countNear(garden, 0, 90, 480, 180, kGarden, 8), 38000);  // below the sentence's band
    EXPECT_EQ(countNear(garden, 180, 230, 300, 262, kButtonFace, 8), 0);
    EXPECT_GT(countNear(frame(out, 4640), 180, 230, 300, 262, kButtonFace, 8), 2000);
    EXPECT_GT(countNear(frame(out, 4700), 104, 154, 176, 194, kButtonFace, 8), 1500);
    EXPECT_EQ(countNear(frame(out, 4900), 180, 230, 300, 262, kButtonFace, 8), 0);
}

} // namespace
} // namespace sample_walk_test

#endif // STORYBOOK_MODULE
