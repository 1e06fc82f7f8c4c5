// A default skin whose button visual holds a button drawn with that same
// visual: the inner button goes without a visual, with one line naming it,
// and the title starts, draws its buttons, turns its pages and saves.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <filesystem>
#include <fstream>
#include <string>

namespace skin_visual_run_test {
namespace {

// The face of the default skin's button, and the box of Page1's "Next".
const hostrun::Rgb kButtonFace{240, 160, 48};
const int kNextX0 = 312, kNextY0 = 216, kNextX1 = 472, kNextY1 = 264;

// The sample's Skin.xui with a 10 x 10 button drawn with "XuiButton" put
// into the visual "XuiButton", before its face.
std::string skinWithSelfVisual()
{
    std::string skin = hostrun::readText(std::string(SB_SAMPLE_DIR) + "/Data/UI/Skin.xui");
    const std::string face = "    <XuiNineGrid>\n      <Properties>\n        <Id>Face</Id>";
    const size_t at = skin.find(face);
    EXPECT_NE(std::string::npos, at);
    if (at != std::string::npos)
        skin.insert(at, "    <XuiButton>\n      <Properties>\n        <Id>Self</Id>\n        <Width>10</Width>\n"
                        "        <Height>10</Height>\n        <Visual>XuiButton</Visual>\n      </Properties>\n"
                        "    </XuiButton>\n");
    return skin;
}

TEST(SkinVisualRun, AButtonDrawnWithTheVisualItIsInGoesWithoutItAndTheBookPlays)
{
    const std::string title =
        hostrun::linkedSampleTitle([](const std::filesystem::path& file) { return file == "UI/Skin.xui"; });
    std::ofstream(title + "/Data/UI/Skin.xui") << skinWithSelfVisual();
    const std::string out = title + "/out";
    // Page1's "Next" shows once its text has been read, by frame 500.
    const std::string input = title + "/next.txt";
    std::ofstream(input) << "600 touch down 392 240\n603 touch up 392 240\n";
    const hostrun::HostResult run =
        hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                       " --frames 660 --shots 590 --input " + input);
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("[Xui] Error: visual \"XuiButton\" of Data/UI/Skin.xui refused for XuiButton/Self, "
                              "which goes without it: it is being loaded above it already (visuals being loaded: "
                              "XuiButton)\n"))
        << run.output;
    // "Next", drawn with the default skin's button, turns the page.
    const hostrun::Image page1 = hostrun::frame(out, 590);
    const int area = (kNextX1 - kNextX0) * (kNextY1 - kNextY0);
    EXPECT_GT(hostrun::countNear(page1, kNextX0, kNextY0, kNextX1, kNextY1, kButtonFace, 8), area / 2);
    EXPECT_NE(std::string::npos, run.output.find("pages shown: Spread1/Page1, Spread1/Page2")) << run.output;
    EXPECT_TRUE(std::filesystem::exists(out + "/players/1/storybook/Book.dat"));
}

} // namespace
} // namespace skin_visual_run_test

#endif // STORYBOOK_MODULE
