// Page turns as a child sees them, frame by frame: once the destination's
// intro has begun, every frame shows something new until the destination
// stands whole; no frame is spent on what the child cannot see.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <fstream>
#include <string>

namespace page_turn_test {
namespace {

using hostrun::Image;
using hostrun::Rgb;

const Rgb kNoticePanel{40, 48, 120};
// The ground of the meadow, the shore and the clearing.
const Rgb kMeadowGrass{64, 144, 64};
const Rgb kShoreSand{230, 210, 150};
const Rgb kClearingGrass{40, 120, 48};

bool samePicture(const Image& a, const Image& b) { return a.rgba == b.rgba; }

// Page1's right arrow turns to Page2, whose intro shows its notice. The page
// changes in the frame of the release; the intro begins at the engine's next
// step and makes the notice, which slides in from the left edge below the
// story text. From
// the frame after that on, every frame moves it until it stands whole.
TEST(PageTurn, Page2sNoticeMovesInViewInEveryFrameUntilItIsWhole)
{
    const int release = 403;
    const int last = 430;
    const std::string title = hostrun::linkedSampleTitle();
    const std::string out = title + "/out";
    const std::string input = title + "/turn.txt";
    std::ofstream(input) << "400 touch down 392 240\n" << release << " touch up 392 240\n";
    std::string shots;
    for (int f = release + 1; f <= last; ++f)
        shots += (shots.empty() ? "" : ",") + std::to_string(f);
    const std::string args = hostrun::quoted(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                             " --player " + title + "/players --frames " + std::to_string(last) + " --shots " +
                             shots + " --quiet --input " + hostrun::quoted(input);
    const hostrun::HostResult run = hostrun::runHost(hostrun::quoted(HOST_EXE), args, false);
    ASSERT_EQ(run.status, 0) << run.output;

    int still = release + 2;
    while (still <= last && !samePicture(hostrun::frame(out, still), hostrun::frame(out, still - 1)))
        ++still;
    ASSERT_LE(still, last) << "the picture never settled";
    // The first frame that shows nothing new follows the notice's arrival.
    const Image settled = hostrun::frame(out, still - 1);
    EXPECT_TRUE(hostrun::near(settled, 104, 190, kNoticePanel, 8) && hostrun::near(settled, 184, 145, kNoticePanel, 8))
        << "frame " << still << " shows what frame " << still - 1
        << " showed while Page2's notice was still on its way in";
}

// Reading on one's own, Page2's intro ends at once, as Page1's does, and the
// page's buttons come as soon as on Page1: "^" pressed 1.5 s after Page2 has
// come in opens the book HUD. The intro held 3 s before the buttons came,
// which is for a book that reads the page. The mode is chosen in the book
// HUD on Page1 ("^", "Mode", "Read on my own"); Page2 comes in the frame of
// the release of Page1's right arrow.
TEST(PageTurn, ReadingOnOnesOwnPage2sUpArrowAnswersAPressASecondAndAHalfAfterItCame)
{
    const int release = 803;
    const int press = release + 90;
    const int last = press + 60;
    const std::string title = hostrun::linkedSampleTitle();
    const std::string out = title + "/out";
    const std::string input = title + "/own.txt";
    std::ofstream(input) << hostrun::tap(400, 460, 20) << hostrun::tap(460, 390, 246) << hostrun::tap(560, 395, 204)
                         << hostrun::tap(release - 3, 392, 240) << hostrun::tap(press, 460, 20);
    const std::string args = hostrun::quoted(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                             " --player " + title + "/players --frames " + std::to_string(last) + " --shots " +
                             std::to_string(last) + " --quiet --input " + hostrun::quoted(input);
    const hostrun::HostResult run = hostrun::runHost(hostrun::quoted(HOST_EXE), args, false);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string trace = hostrun::readText(out + "/trace.log");
    hostrun::expectInOrder(trace, {"Current hit: /BookHUD/Reading mode/Read on my own", "QzEngine: page Spread1/Page2",
                                   "Current hit: /HUD/Up_Arrowhead"});
    // The book HUD's bar ("Pages", "Level", "Mode") along the bottom.
    const Rgb kButtonFace{240, 160, 48};
    EXPECT_GT(hostrun::countNear(hostrun::frame(out, last), 180, 230, 300, 262, kButtonFace, 8), 2000);
}

// The pages after the games and activities are read to the child, so the
// HUD's Prev stops on them as it does on the story pages: from the shore
// (after the sea catch) back to the meadow, the first of the two pages that
// lead to the game; from "Top" (after the step-by-step game) back to the
// shore; in the book of games from the finish line back to the clearing,
// which says its sentence when it opens.
TEST(PageTurn, PrevFromThePageAfterAGameStopsOnThePageReadBeforeIt)
{
    struct Case {
        const char* book;
        const char* spread;
        const char* from;
        const char* to;
        Rgb ground;
    };
    const Case cases[] = {
        {"", "SeaCatch", "Shore", "Meadow", kMeadowGrass},
        {"", "Steps", "Top", "Shore", kShoreSand},
        {"Games", "Race", "Finish", "Clearing", kClearingGrass},
    };
    for (const Case& c : cases) {
        hostrun::TitleCopy copy;
        copy.book = c.book;
        copy.startSpread = c.spread;
        copy.startPage = 2;
        const std::string title = hostrun::linkedSampleTitle(copy);
        const std::string out = title + "/out";
        const std::string input = title + "/prev.txt";
        // The HUD's left arrow, once the page has settled.
        std::ofstream(input) << "400 touch down 60 240\n403 touch up 60 240\n";
        const std::string args = hostrun::quoted(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                 " --player " + title + "/players --frames 800 --shots 398,800 --quiet --input " +
                                 hostrun::quoted(input);
        const hostrun::HostResult run = hostrun::runHost(hostrun::quoted(HOST_EXE), args, false);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(hostrun::readText(out + "/trace.log").find(std::string("Sample: ") + c.to + " narration end"),
                  std::string::npos)
            << c.from;
        // The page before shows its ground where the page left had another.
        EXPECT_EQ(hostrun::countNear(hostrun::frame(out, 398), 180, 190, 300, 210, c.ground, 8), 0) << c.from;
        EXPECT_GT(hostrun::countNear(hostrun::frame(out, 800), 180, 190, 300, 210, c.ground, 8), 2000)
            << c.from << " to " << c.to;
    }
}

} // namespace
} // namespace page_turn_test

#endif // STORYBOOK_MODULE
