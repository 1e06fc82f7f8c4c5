// A default skin whose button visual holds a button drawn with that same
// visual, and buttons drawn with a wide tree of visuals: the inner button
// goes without a visual, the tree is cut at the number of visuals one control
// may have, each with one line, and the title starts, draws its buttons,
// turns its pages and saves.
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

// A 10 x 10 button with that id drawn with that visual.
std::string button(const std::string& id, const std::string& visual)
{
    return "    <XuiButton>\n      <Properties>\n        <Id>" + id + "</Id>\n        <Width>10</Width>\n"
           "        <Height>10</Height>\n        <Visual>" + visual + "</Visual>\n      </Properties>\n"
           "    </XuiButton>\n";
}

// The sample's Skin.xui with, before the face of the visual "XuiButton", a
// button drawn with "XuiButton" and five drawn with "Fan1"; the visuals
// Fan1..Fan8 each hold five buttons drawn with the next, Fan8 none. Within
// the nesting cap that is a tree of 97,656 visuals for every skinned button.
std::string skinWithSelfVisualAndFanOut()
{
    const int fan = 5, depth = 8;
    std::string skin = hostrun::readText(std::string(SB_SAMPLE_DIR) + "/Data/UI/Skin.xui");
    const std::string face = "    <XuiNineGrid>\n      <Properties>\n        <Id>Face</Id>";
    const size_t at = skin.find(face);
    EXPECT_NE(std::string::npos, at);
    std::string inserted = button("Self", "XuiButton");
    for (int i = 0; i < fan; ++i)
        inserted += button("F" + std::to_string(i), "Fan1");
    if (at != std::string::npos)
        skin.insert(at, inserted);
    std::string visuals;
    for (int k = 1; k <= depth; ++k) {
        visuals += "  <XuiVisual>\n    <Properties>\n      <Id>Fan" + std::to_string(k) +
                   "</Id>\n      <Width>10</Width>\n      <Height>10</Height>\n    </Properties>\n";
        for (int i = 0; k < depth && i < fan; ++i)
            visuals += button("F" + std::to_string(i), "Fan" + std::to_string(k + 1));
        visuals += "  </XuiVisual>\n";
    }
    const size_t end = skin.rfind("</XuiCanvas>");
    EXPECT_NE(std::string::npos, end);
    if (end != std::string::npos)
        skin.insert(end, visuals);
    return skin;
}

class SkinVisualRun : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sTitle = hostrun::linkedSampleTitle([](const std::filesystem::path& file) { return file == "UI/Skin.xui"; });
        std::ofstream(sTitle + "/Data/UI/Skin.xui") << skinWithSelfVisualAndFanOut();
        // Page1's "Next" shows once its text has been read, by frame 500.
        const std::string input = sTitle + "/next.txt";
        std::ofstream(input) << "600 touch down 392 240\n603 touch up 392 240\n";
        sRun = hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + sTitle + " --out " + sTitle +
                                              "/out --frames 660 --shots 590 --input " + input);
    }

    static std::string sTitle;
    static hostrun::HostResult sRun;
};
std::string SkinVisualRun::sTitle;
hostrun::HostResult SkinVisualRun::sRun;

TEST_F(SkinVisualRun, AButtonDrawnWithTheVisualItIsInGoesWithoutItAndTheBookPlays)
{
    EXPECT_EQ(0, sRun.status) << sRun.output;
    EXPECT_NE(std::string::npos,
              sRun.output.find("[Xui] Error: visual \"XuiButton\" of Data/UI/Skin.xui refused for XuiButton/Self, "
                               "which goes without it: it is being loaded above it already (visuals being loaded: "
                               "XuiButton)\n"))
        << sRun.output;
    // "Next", drawn with the default skin's button, turns the page.
    const hostrun::Image page1 = hostrun::frame(sTitle + "/out", 590);
    const int area = (kNextX1 - kNextX0) * (kNextY1 - kNextY0);
    EXPECT_GT(hostrun::countNear(page1, kNextX0, kNextY0, kNextX1, kNextY1, kButtonFace, 8), area / 2);
    EXPECT_NE(std::string::npos, sRun.output.find("pages shown: Spread1/Page1, Spread1/Page2")) << sRun.output;
    EXPECT_TRUE(std::filesystem::exists(sTitle + "/out/players/1/storybook/Book.dat"));
}

// Every skinned button of the run makes its visuals up to the number one
// control may have; what was refused is told once, not once a control.
TEST_F(SkinVisualRun, AWideTreeOfVisualsIsCutWithOneLineForEachWayAndTheBookPlays)
{
    EXPECT_EQ(0, sRun.status) << sRun.output.substr(0, 8000);
    const std::string trace = hostrun::readText(sTitle + "/out/trace.log");
    EXPECT_EQ(1u, hostrun::occurrences(trace, "[Xui] Error: visual \"Fan8\" of Data/UI/Skin.xui refused for Fan7/F0, "
                                              "which goes without it: it would nest visuals more than 8 deep "
                                              "(visuals being loaded: XuiButton > Fan1 > Fan2 > Fan3 > Fan4 > Fan5 > "
                                              "Fan6 > Fan7)\n"))
        << trace.substr(0, 8000);
    EXPECT_EQ(1u, hostrun::occurrences(trace, "the visuals made for one control would number more than 64, and the "
                                              "controls after it inside \"XuiButton\" go without theirs too"))
        << trace.substr(0, 8000);
    // Those two and the button drawn with the visual it is in.
    EXPECT_EQ(3u, hostrun::occurrences(trace, "[Xui] Error: visual \"")) << trace.substr(0, 8000);
    EXPECT_EQ(0u, hostrun::occurrences(trace, "load visual failed")) << trace.substr(0, 8000);
    EXPECT_NE(std::string::npos, sRun.output.find("pages shown: Spread1/Page1, Spread1/Page2"))
        << sRun.output.substr(0, 8000);
}

} // namespace
} // namespace skin_visual_run_test

#endif // STORYBOOK_MODULE
