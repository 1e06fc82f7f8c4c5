// Large fonts in the skins of a title folder a publisher ships.
// - Text looks of the largest point size the font renderer takes, in the two
//   skins: the default skin's button label and a text presenter in the book
//   HUD's skin, whose fonts are made while the book loads. Their glyphs
//   cannot fit a font atlas: each look is refused once, with one line, and
//   the title starts, shows its first page and saves, its labels without
//   that font.
// - Font files far larger than the fonts they hold, named by the book HUD's
//   texts: each font is made, reading its file as the face needs it.
// - Text looks enough to fill the texture memory with their atlases: what
//   finds no room is refused once and tried again only when memory is freed,
//   not at every frame.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <sys/resource.h>
#include <unistd.h>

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

// The largest peak resident memory of the runs this process has waited
// for, in KiB.
long childrenPeakKiB()
{
    struct rusage usage;
    return getrusage(RUSAGE_CHILDREN, &usage) == 0 ? usage.ru_maxrss : -1;
}

// Ten font files of 250 MiB each, the sample's font followed by zeros (a few
// megabytes on disk), each named by a text presenter of the book HUD's skin.
// Read whole and kept, they took the title to 2.6 GB at book load; read as
// their faces need them, the title's peak stays near the plain title's.
TEST(LargeFontRun, FontFilesFarLargerThanTheirFontsAreReadAsNeeded)
{
    const std::string plain = hostrun::linkedSampleTitle();
    const std::string plainOut = plain + "/out";
    const hostrun::HostResult plainRun = hostrun::runHost(
        HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + plain + " --out " + plainOut + " --frames 120");
    ASSERT_EQ(0, plainRun.status) << plainRun.output;
    const long plainPeak = childrenPeakKiB();

    const std::string title = hostrun::linkedSampleTitle(
        [](const std::filesystem::path& file) { return file == "UI/BookHUDSkin.xui"; });
    const std::string font = hostrun::readText(std::string(SB_SAMPLE_DIR) + "/Data/Fonts/DefaultMono.ttf");
    ASSERT_FALSE(font.empty());
    std::string texts;
    for (int i = 1; i <= 10; ++i) {
        const std::string file = title + "/Data/Fonts/Big" + std::to_string(i) + ".ttf";
        std::ofstream(file, std::ios::binary) << font;
        ASSERT_EQ(0, truncate(file.c_str(), off_t(250) << 20)) << file;
        texts += "    <XuiTextPresenter>\n      <Properties>\n        <Id>B" + std::to_string(i) +
                 "</Id>\n        <PointSize>12</PointSize>\n        <Font>Big" + std::to_string(i) +
                 "</Font>\n      </Properties>\n    </XuiTextPresenter>\n";
    }
    std::string skin = hostrun::readText(std::string(SB_SAMPLE_DIR) + "/Data/UI/BookHUDSkin.xui");
    const size_t end = skin.rfind("</XuiCanvas>");
    ASSERT_NE(std::string::npos, end);
    skin.insert(end, "  <XuiVisual>\n    <Properties>\n      <Id>BigFonts</Id>\n    </Properties>\n" + texts +
                         "  </XuiVisual>\n");
    std::ofstream(title + "/Data/UI/BookHUDSkin.xui") << skin;
    const std::string out = title + "/out";
    const hostrun::HostResult run = hostrun::runHost(
        HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out + " --frames 120");
    EXPECT_EQ(0, run.status) << run.output;
    for (int i = 1; i <= 10; ++i) {
        const std::string atlas = "Load Texture <FontTexture <Font Data/Fonts/Big" + std::to_string(i) + ".ttf";
        EXPECT_NE(std::string::npos, run.output.find(atlas)) << atlas;
    }
    EXPECT_NE(std::string::npos, run.output.find("pages shown: Spread1/Page1")) << run.output;
    EXPECT_TRUE(std::filesystem::exists(out + "/players/1/storybook/Book.dat"));
    EXPECT_LT(childrenPeakKiB() - plainPeak, 256 * 1024) << "peak of the plain title: " << plainPeak << " KiB";
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// 300 text looks of the largest size whose glyphs fit an atlas (PointSize 35,
// line spacings 1 to 300) in the book HUD's skin: their atlases fill the
// texture memory as the book loads, and the fonts, the pictures and the
// overlay's font that find no room are refused. Each was tried again at
// every draw, weighing every texture for eviction (about 11 ms a frame);
// now the title's trace after its first 150 frames is the same at 300.
TEST(LargeFontRun, WhatFindsNoRoomInTextureMemoryIsNotTriedAgainEveryFrame)
{
    const std::string title = hostrun::linkedSampleTitle(
        [](const std::filesystem::path& file) { return file == "UI/BookHUDSkin.xui"; });
    std::string texts;
    for (int spacing = 1; spacing <= 300; ++spacing)
        texts += "    <XuiTextPresenter>\n      <Properties>\n        <Id>T" + std::to_string(spacing) +
                 "</Id>\n        <PointSize>35</PointSize><LineSpacingAdjust>" + std::to_string(spacing) +
                 "</LineSpacingAdjust>\n      </Properties>\n    </XuiTextPresenter>\n";
    std::string skin = hostrun::readText(std::string(SB_SAMPLE_DIR) + "/Data/UI/BookHUDSkin.xui");
    const size_t end = skin.rfind("</XuiCanvas>");
    ASSERT_NE(std::string::npos, end);
    skin.insert(end, "  <XuiVisual>\n    <Properties>\n      <Id>FontFlood</Id>\n    </Properties>\n" + texts +
                         "  </XuiVisual>\n");
    std::ofstream(title + "/Data/UI/BookHUDSkin.xui") << skin;
    std::string traces[2];
    for (int run = 0; run < 2; ++run) {
        const std::string out = title + "/out" + std::to_string(run);
        const hostrun::HostResult result =
            hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                           " --frames " + std::to_string(150 * (run + 1)));
        ASSERT_EQ(0, result.status) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("pages shown: Spread1/Page1")) << result.output;
        EXPECT_TRUE(std::filesystem::exists(out + "/players/1/storybook/Book.dat"));
        traces[run] = hostrun::readText(out + "/trace.log");
    }
    for (const char* line : {"Out of VRAM", "has no room in texture memory", "no atlas texture"}) {
        EXPECT_GT(occurrences(traces[0], line), 0u) << line;
        EXPECT_EQ(occurrences(traces[0], line), occurrences(traces[1], line)) << line;
    }
}

} // namespace
} // namespace large_font_run_test

#endif // STORYBOOK_MODULE
