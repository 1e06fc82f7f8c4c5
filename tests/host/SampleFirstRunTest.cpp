// What a new user sees first of the sample: the title's two logos (the
// sample's own title keys) fading in and held while the book loads, and the
// glossary box of Page1, opened on "apple" and closed with its "Close"
// button, as sample/input/sliding.txt does; while that box is up the HUD
// under it takes no touch.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <cstdio>
#include <string>

namespace sample_first_run_test {
namespace {

using hostrun::frame;
using hostrun::HostResult;
using hostrun::Image;
using hostrun::linkedSampleTitle;
using hostrun::near;
using hostrun::Rgb;

// The first logo: a yellow disc in a white ring on deep blue.
const Rgb kLogoBlue{24, 40, 120};
const Rgb kLogoYellow{255, 208, 32};
const Rgb kWhite{255, 255, 255};
const Rgb kMorningSky{150, 200, 240};
const Rgb kBoxPanel{40, 48, 120};

HostResult run(const std::string& title, int frames, const std::string& extra)
{
    return hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + title +
                                          "/out --frames " + std::to_string(frames) + " --quiet " + extra);
}

// The book loads in far less than a frame here; the first logo still fades
// in over its first second and is then held in full.
TEST(SampleFirstRun, TheFirstLogoFadesInAndIsHeld)
{
    hostrun::TitleCopy copy;
    copy.keepLogos = true;
    const std::string title = linkedSampleTitle(copy);
    HostResult result = run(title, 140, "--shots 30,90,121");
    ASSERT_EQ(result.status, 0) << result.output;

    // Half way through the fade-in: the logo's colours at about half their
    // strength over black.
    const Image fading = frame(title + "/out", 30);
    const unsigned char* centre = fading.at(240, 136);
    EXPECT_GT(centre[0], 80);
    EXPECT_LT(centre[0], 170);
    EXPECT_NEAR(double(centre[1]) / centre[0], 208.0 / 255.0, 0.05);
    EXPECT_LT(centre[2], 30);
    for (int shot : {90, 121}) {
        const Image held = frame(title + "/out", shot);
        EXPECT_TRUE(near(held, 240, 136, kLogoYellow, 8)) << shot;
        EXPECT_TRUE(near(held, 240, 136 - 85, kWhite, 8)) << shot;
        EXPECT_TRUE(near(held, 2, 2, kLogoBlue, 8)) << shot;
        EXPECT_TRUE(near(held, 477, 269, kLogoBlue, 8)) << shot;
    }
}

TEST(SampleFirstRun, TheGlossaryBoxOfPage1ClosesOnItsCloseButton)
{
    const std::string title = linkedSampleTitle();
    HostResult result =
        run(title, 1720, std::string("--shots 1560,1700 --input ") + SB_SAMPLE_DIR + "/input/sliding.txt");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("Current hit: //VisualDictionary/Body/Button0"), std::string::npos)
        << result.output;

    // The box stands over Page1 with its panel...
    const Image open = frame(title + "/out", 1560);
    EXPECT_TRUE(near(open, 150, 120, kBoxPanel, 8));
    EXPECT_TRUE(near(open, 10, 10, kMorningSky, 8));
    // ...and after "Close" Page1 is seen again where it stood.
    const Image closed = frame(title + "/out", 1700);
    EXPECT_TRUE(near(closed, 150, 120, kMorningSky, 8));
    EXPECT_TRUE(near(closed, 10, 10, kMorningSky, 8));
}

// The glossary box is modal: while it is up, a touch on what it leaves
// uncovered ("^", the foot of "Next" below the box) reaches its shade, not
// the HUD under it, so the book HUD does not open behind the box and the
// page does not turn; once "Close" has put the box away, "^" opens the book
// HUD (tests/host/fixtures/page1-apple-box-hud.txt).
TEST(SampleFirstRun, WhileTheGlossaryBoxIsUpTheHUDUnderItTakesNoTouch)
{
    const Rgb kButtonFace{240, 160, 48};
    const std::string title = linkedSampleTitle();
    HostResult result = run(title, 520,
                            std::string("--shots 290,500 --input ") + SB_SOURCE_DIR +
                                "/tests/host/fixtures/page1-apple-box-hud.txt");
    ASSERT_EQ(result.status, 0) << result.output;
    const std::string& out = result.output;
    const size_t close = out.find("Current hit: //VisualDictionary/Body/Button0");
    ASSERT_NE(close, std::string::npos) << out;
    EXPECT_NE(out.find("Current hit: //VisualDictionary/Shade"), std::string::npos) << out;
    const size_t hud = out.find("Current hit: /HUD/Up_Arrowhead");
    EXPECT_GT(hud, close) << "the HUD took a touch while the box was up";
    EXPECT_EQ(out.find("Current hit: /BookHUD/"), std::string::npos) << out;
    EXPECT_EQ(out.find("QzEngine: page Spread1/Page2"), std::string::npos) << out;

    // The box is up after the touches on "^" and "Next", and below it no
    // bar of the book HUD ("Pages", "Level": x 20..300, its foot y 248..266).
    const Image boxUp = frame(title + "/out", 290);
    EXPECT_TRUE(near(boxUp, 150, 120, kBoxPanel, 8));
    EXPECT_EQ(hostrun::countNear(boxUp, 20, 248, 300, 266, kButtonFace, 8), 0);
    // The box closed, "^" opens the book HUD with its bar.
    const Image hudOpen = frame(title + "/out", 500);
    EXPECT_TRUE(near(hudOpen, 150, 120, kMorningSky, 8));
    EXPECT_GT(hostrun::countNear(hudOpen, 20, 248, 300, 266, kButtonFace, 8), 2000);
}

} // namespace
} // namespace sample_first_run_test

#endif // STORYBOOK_MODULE
