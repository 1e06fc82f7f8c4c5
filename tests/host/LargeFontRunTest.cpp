// Text looks of the largest point size the font renderer takes, in the two
// skins: the default skin's button label and a text presenter in the book
// HUD's skin, whose fonts are made while the book loads. Their glyphs cannot
// fit a font atlas: each look is refused once, with one line, and the title
// starts, shows its first page and saves, its labels without that font.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace large_font_run_test {
namespace {

const char kLargest[] = "<PointSize>4095</PointSize>";

// The sample's skin file with its first text look's size replaced.
std::string skinWithLargeLabel()
{
    std::string skin = hostrun::readText(std::string(SB_SAMPLE_DIR) + "/Data/UI/Skin.xui");
    const std::string label = "<PointSize>18</PointSize>";
    const size_t at = skin.find(label);
    EXPECT_NE(std::string::npos, at);
    if (at != std::string::npos)
        skin.replace(at, label.size(), kLargest);
    return skin;
}

// The sample's book HUD skin with one more visual holding one text presenter
// of the largest size.
std::string hudSkinWithLargeText()
{
    std::string skin = hostrun::readText(std::string(SB_SAMPLE_DIR) + "/Data/UI/BookHUDSkin.xui");
    const size_t end = skin.rfind("</XuiCanvas>");
    EXPECT_NE(std::string::npos, end);
    if (end != std::string::npos)
        skin.insert(end, std::string("  <XuiVisual>\n    <Properties>\n      <Id>LargeText</Id>\n    </Properties>\n"
                                     "    <XuiTextPresenter>\n      <Properties>\n        <Id>T0</Id>\n        ") +
                             kLargest + "\n      </Properties>\n    </XuiTextPresenter>\n  </XuiVisual>\n");
    return skin;
}

TEST(LargeFontRun, TextLooksTooLargeForTheAtlasAreRefusedOnceAndTheBookPlays)
{
    const std::string title = hostrun::linkedSampleTitle(
        [](const std::filesystem::path& file) { return file == "UI/Skin.xui" || file == "UI/BookHUDSkin.xui"; });
    std::ofstream(title + "/Data/UI/Skin.xui") << skinWithLargeLabel();
    std::ofstream(title + "/Data/UI/BookHUDSkin.xui") << hudSkinWithLargeText();
    const std::string out = title + "/out";
    const hostrun::HostResult run = hostrun::runHost(
        HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out + " --frames 120");
    EXPECT_EQ(0, run.status) << run.output;
    // One line for each look refused, however many texts ask for it.
    std::istringstream lines(run.output);
    std::set<std::string> refusals;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("size 4095 at 96 dpi is refused") == std::string::npos)
            continue;
        EXPECT_TRUE(refusals.insert(line).second) << "reported again: " << line;
    }
    EXPECT_FALSE(refusals.empty()) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("pages shown: Spread1/Page1")) << run.output;
    EXPECT_TRUE(std::filesystem::exists(out + "/players/1/storybook/Book.dat"));
}

} // namespace
} // namespace large_font_run_test

#endif // STORYBOOK_MODULE
