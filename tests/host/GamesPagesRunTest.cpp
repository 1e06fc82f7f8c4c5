// The book of games' HUD in the host, on a title copy of the book "Games":
// an outside check's input (tests/host/fixtures/games-pages-button.txt), at
// the clearing after the jungle rush, opens the book HUD ("^") and presses
// "Pages"; the table of contents shows a preview button for each of the
// three games, and the race's opens its spread.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <fstream>
#include <string>

namespace games_pages_run_test {
namespace {

using hostrun::countNear;
using hostrun::Image;
using hostrun::Rgb;

// The sky of each preview, its game in small (scripts/make-sample-images), in
// the upper strip of its 70 x 40 button: buttons from x 55, 75 apart, y 60
// to 100.
const Rgb kJungleSky{252, 236, 192};
const Rgb kRaceSky{112, 176, 232};
const Rgb kLawnSky{150, 210, 240};

int skyOf(const Image& image, int button, Rgb colour)
{
    const int x = 55 + button * 75;
    return countNear(image, x + 4, 64, x + 66, 69, colour, 10);
}

TEST(GamesPagesRun, PagesShowsTheThreeGamesAndThePressedOneOpens)
{
    hostrun::TitleCopy copy;
    copy.book = "Games";
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    const std::string input = title + "/pages.txt";
    // The race's preview, the second, pressed once the previews are down.
    std::ofstream(input) << hostrun::readText(std::string(SB_SOURCE_DIR) + "/tests/host/fixtures/games-pages-button.txt")
                         << "1700 touch down 165 80\n1703 touch up 165 80\n";
    const hostrun::HostResult run =
        hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                       " --player " + title + "/players --frames 2100 --shots 1660 --input " + input);
    ASSERT_EQ(run.status, 0) << run.output;

    const Image pages = hostrun::frame(out, 1660);
    const Rgb skies[] = {kJungleSky, kRaceSky, kLawnSky};
    for (int button = 0; button < 3; ++button) {
        for (int other = 0; other < 3; ++other) {
            if (other == button)
                EXPECT_GT(skyOf(pages, button, skies[other]), 250) << "button " << button;
            else
                EXPECT_EQ(skyOf(pages, button, skies[other]), 0) << "button " << button;
        }
    }
    hostrun::expectInOrder(run.output, {"QzEngine: page Jungle/Clearing", "Current hit: /BookHUD/Bar/TableofContents",
                                        "Current hit: /BookHUD/PreviewGroup/PreviewButton2",
                                        "QzEngine: page Race/Race"});
}

}  // namespace
}  // namespace games_pages_run_test

#endif  // STORYBOOK_MODULE
