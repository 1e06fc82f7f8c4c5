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

// The ground of each preview (scripts/make-sample-images), the lower strip
// of its 70 x 40 button: buttons from x 55, 75 apart, y 60 to 100.
const Rgb kJungleGround{40, 110, 50};
const Rgb kRoad{110, 110, 120};
const Rgb kLawn{90, 170, 70};

int groundOf(const Image& image, int button, Rgb colour)
{
    const int x = 55 + button * 75;
    return countNear(image, x + 4, 88, x + 66, 96, colour, 10);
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
    const Rgb grounds[] = {kJungleGround, kRoad, kLawn};
    for (int button = 0; button < 3; ++button) {
        for (int other = 0; other < 3; ++other) {
            if (other == button)
                EXPECT_GT(groundOf(pages, button, grounds[other]), 400) << "button " << button;
            else
                EXPECT_EQ(groundOf(pages, button, grounds[other]), 0) << "button " << button;
        }
    }
    hostrun::expectInOrder(run.output, {"QzEngine: page Jungle/Clearing", "Current hit: /BookHUD/Bar/TableofContents",
                                        "Current hit: /BookHUD/PreviewGroup/PreviewButton2",
                                        "QzEngine: page Race/Race"});
}

}  // namespace
}  // namespace games_pages_run_test

#endif  // STORYBOOK_MODULE
