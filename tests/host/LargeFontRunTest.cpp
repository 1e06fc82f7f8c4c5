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

// A text presenter of a skin with the properties given besides its id.
std::string textPresenter(const std::string& id, const std::string& properties)
{
    return "    <XuiTextPresenter>\n      <Properties>\n        <Id>" + id + "</Id>\n        " + properties +
           "\n      </Properties>\n    </XuiTextPresenter>\n";
}

// The sample's book HUD skin with one more visual, of that id, holding the
// text presenters given. Its fonts are made while the book loads.
std::string hudSkinWith(const std::string& id, const std::string& texts)
{
    std::string skin = hostrun::readText(std::string(SB_SAMPLE_DIR) + "/Data/UI/BookHUDSkin.xui");
    const size_t end = skin.rfind("</XuiCanvas>");
    EXPECT_NE(std::string::npos, end);
    if (end != std::string::npos)
        skin.insert(end, "  <XuiVisual>\n    <Properties>\n      <Id>" + id + "</Id>\n    </Properties>\n" + texts +
                             "  </XuiVisual>\n");
    return skin;
}

// A title copy whose book HUD skin is hudSkinWith(id, texts).
std::string titleWithHudTexts(const std::string& id, const std::string& texts)
{
    const std::string title = hostrun::linkedSampleTitle(
        [](const std::filesystem::path& file) { return file == "UI/BookHUDSkin.xui"; });
    std::ofstream(title + "/Data/UI/BookHUDSkin.xui") << hudSkinWith(id, texts);
    return title;
}

TEST(LargeFontRun, TextLooksTooLargeForTheAtlasAreRefusedOnceAndTheBookPlays)
{
    const std::string title = hostrun::linkedSampleTitle(
        [](const std::filesystem::path& file) { return file == "UI/Skin.xui" || file == "UI/BookHUDSkin.xui"; });
    std::ofstream(title + "/Data/UI/Skin.xui") << skinWithLargeLabel();
    std::ofstream(title + "/Data/UI/BookHUDSkin.xui") << hudSkinWith("LargeText", textPresenter("T0", kLargest));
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

    std::string texts;
    for (int i = 1; i <= 10; ++i)
        texts += textPresenter("B" + std::to_string(i),
                               "<PointSize>12</PointSize><Font>Big" + std::to_string(i) + "</Font>");
    const std::string title = titleWithHudTexts("BigFonts", texts);
    const std::string font = hostrun::readText(std::string(SB_SAMPLE_DIR) + "/Data/Fonts/DefaultMono.ttf");
    ASSERT_FALSE(font.empty());
    for (int i = 1; i <= 10; ++i) {
        const std::string file = title + "/Data/Fonts/Big" + std::to_string(i) + ".ttf";
        std::ofstream(file, std::ios::binary) << font;
        ASSERT_EQ(0, truncate(file.c_str(), off_t(250) << 20)) << file;
    }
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

// 300 text looks of the largest size whose glyphs fit an atlas (PointSize 35,
// line spacings 1 to 300) in the book HUD's skin: their atlases fill the
// texture memory as the book loads, and the fonts, the pictures and the
// overlay's font that find no room are refused. Each was tried again at
// every draw, weighing every texture for eviction (about 11 ms a frame);
// now the title's trace after its first 150 frames is the same at 300.
TEST(LargeFontRun, WhatFindsNoRoomInTextureMemoryIsNotTriedAgainEveryFrame)
{
    std::string texts;
    for (int spacing = 1; spacing <= 300; ++spacing)
        texts += textPresenter("T" + std::to_string(spacing), "<PointSize>35</PointSize><LineSpacingAdjust>" +
                                                                   std::to_string(spacing) + "</LineSpacingAdjust>");
    const std::string title = titleWithHudTexts("FontFlood", texts);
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
        EXPECT_GT(hostrun::occurrences(traces[0], line), 0u) << line;
        EXPECT_EQ(hostrun::occurrences(traces[0], line), hostrun::occurrences(traces[1], line)) << line;
    }
}

} // namespace
} // namespace large_font_run_test

#endif // STORYBOOK_MODULE
