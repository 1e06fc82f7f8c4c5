// The sample's glossary page in the host, played with sample/input/glossary.txt
// on a title copy that starts on its spread: the first page of twelve words,
// the second page with the last word alone after the compact HUD's right
// arrow, the word's visual-dictionary box, then, after the right arrow on
// the last page of words, the letters page whose script container printed
// "intro running" once, and whose "c" and "a" tiles of "cat", each with
// its letter, change pictures in a scripted drag while the "<any>" tile
// stays. Every word of the first page opens a box with its picture and
// sentence. A word of the page not shown takes no touch.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <fstream>
#include <string>

namespace glossary_run_test {
namespace {

using hostrun::countNear;
using hostrun::Image;
using hostrun::near;
using hostrun::Rgb;

const Rgb kInk{32, 32, 32};
const Rgb kBoxPanel{40, 48, 120};
const Rgb kRed{220, 48, 40};
const Rgb kGreen{48, 176, 64};
const Rgb kBlue{48, 80, 220};
const Rgb kLetterInk{250, 250, 250};

// The letter tiles stand 100 apart from 116,112, 48 pixels square. A tile's
// colour is sampled near its upper left corner, clear of its letter.
bool tileIs(const Image& image, int tile, Rgb colour)
{
    return near(image, 122 + tile * 100, 118, colour, 12);
}

int letterInk(const Image& image, int tile)
{
    const int x = 116 + tile * 100;
    return countNear(image, x, 112, x + 48, 160, kLetterInk, 24);
}

// The dark ink of the words in the grid cell (column, line) of a 480 x 272
// page with four lines: cells of 125 x 30 from (50, 73).
int inkInCell(const Image& image, int column, int line)
{
    const int x = 50 + column * 125, y = 73 + line * 30;
    return countNear(image, x, y, x + 120, y + 25, kInk, 60);
}

TEST(GlossaryRun, TheWordsTurnPagesOpenTheirBoxAndLeadToTheLettersPage)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "Glossary";
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    const hostrun::HostResult run =
        hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                       " --frames 2400 --shot-every 30 --input " + SB_SAMPLE_DIR +
                                       "/input/glossary.txt");
    ASSERT_EQ(run.status, 0) << run.output;

    // Page 0: a word in every cell of the four lines.
    const Image first = hostrun::frame(out, 510);
    for (int cell = 0; cell < 12; ++cell)
        EXPECT_GT(inkInCell(first, cell % 3, cell / 3), 20) << "cell " << cell;

    // Page 1 after the right arrow: the thirteenth word alone in the first
    // cell.
    const Image second = hostrun::frame(out, 720);
    EXPECT_GT(inkInCell(second, 0, 0), 20);
    for (int cell = 1; cell < 12; ++cell)
        EXPECT_EQ(inkInCell(second, cell % 3, cell / 3), 0) << "cell " << cell;

    // The pressed word's visual-dictionary box, closed again by "Close".
    EXPECT_GT(countNear(hostrun::frame(out, 1020), 60, 40, 420, 140, kBoxPanel, 12), 20000);
    EXPECT_EQ(countNear(hostrun::frame(out, 1260), 60, 40, 420, 140, kBoxPanel, 12), 0);

    // The letters page: red c, green a of "cat", the blue "<any>" t, each
    // tile with its white letter; the drag of c onto a changes their
    // pictures, t stays.
    const Image letters = hostrun::frame(out, 1650);
    EXPECT_TRUE(tileIs(letters, 0, kRed));
    EXPECT_TRUE(tileIs(letters, 1, kGreen));
    EXPECT_TRUE(tileIs(letters, 2, kBlue));
    for (int tile = 0; tile < 3; ++tile)
        EXPECT_GT(letterInk(letters, tile), 200) << "tile " << tile;
    const Image swapped = hostrun::frame(out, 1800);
    EXPECT_TRUE(tileIs(swapped, 0, kGreen));
    EXPECT_TRUE(tileIs(swapped, 1, kRed));
    EXPECT_TRUE(tileIs(swapped, 2, kBlue));
    for (int tile = 0; tile < 3; ++tile)
        EXPECT_GT(letterInk(swapped, tile), 200) << "tile " << tile;

    // The script container ran its script once, when the letters page
    // opened.
    EXPECT_EQ(hostrun::occurrences(run.output, "intro running"), 1u) << run.output;
    const size_t opened = run.output.find("Sample: glossary goes on to the letters page");
    ASSERT_NE(opened, std::string::npos) << run.output;
    EXPECT_GT(run.output.find("intro running"), opened);
    EXPECT_NE(run.output.find("Sample: Letters sounds set"), std::string::npos);
}

// Every word of the first page opened in turn: each box shows the word's
// picture over the panel and its sentence, and no look is missing.
TEST(GlossaryRun, EveryWordsBoxHasItsPictureAndSentence)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "Glossary";
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    // A tap on the middle of cell k at 600 + 300 k, the box's "Close" 220
    // frames later; the shot between them shows the box in place.
    const int kWords = 12;
    std::string input, shots;
    for (int k = 0; k < kWords; ++k) {
        const int at = 600 + 300 * k, x = 50 + (k % 3) * 125 + 60, y = 73 + (k / 3) * 30 + 12;
        input += std::to_string(at) + " touch down " + std::to_string(x) + " " + std::to_string(y) + "\n" +
                 std::to_string(at + 3) + " touch up " + std::to_string(x) + " " + std::to_string(y) + "\n" +
                 std::to_string(at + 220) + " touch down 335 207\n" + std::to_string(at + 223) +
                 " touch up 335 207\n";
        shots += (k ? "," : "") + std::to_string(at + 200);
    }
    std::ofstream(title + "/every-word.txt") << input;
    const hostrun::HostResult run =
        hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                       " --frames " + std::to_string(600 + 300 * kWords) + " --shots " + shots +
                                       " --input " + title + "/every-word.txt");
    ASSERT_EQ(run.status, 0) << run.output;

    for (int k = 0; k < kWords; ++k) {
        const Image box = hostrun::frame(out, 600 + 300 * k + 200);
        // The panel is up; its picture (96 x 96 from 192,38) is not bare
        // panel, and the sentence's white ink lies below it.
        EXPECT_GT(countNear(box, 60, 40, 420, 140, kBoxPanel, 12), 10000) << "word " << k;
        const int picture = 96 * 96 - countNear(box, 192, 38, 288, 134, kBoxPanel, 12);
        EXPECT_GT(picture, 1000) << "word " << k;
        EXPECT_GT(countNear(box, 50, 142, 430, 174, Rgb{255, 255, 255}, 40), 60) << "word " << k;
    }
    EXPECT_EQ(run.output.find("load visual"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("failed"), std::string::npos) << run.output;
}

// An outside check's input (tests/host/fixtures/glossary-moon-page-bee-place.txt)
// and the box's "Close" after it: on the second page ("moon" alone) a tap
// where "bee" stands on the first page, and one on the box's "Close" place,
// touch nothing and keep the page; the tap on "moon" opens its box, and its
// "Close" leaves the second page as it was.
TEST(GlossaryRun, AWordOfThePageNotShownTakesNoTouch)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "Glossary";
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    const std::string input = title + "/moon-page.txt";
    std::ofstream(input) << hostrun::readText(std::string(SB_SOURCE_DIR) +
                                              "/tests/host/fixtures/glossary-moon-page-bee-place.txt")
                         << "1700 touch down 335 207\n1703 touch up 335 207\n";
    const hostrun::HostResult run =
        hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                       " --frames 1900 --shots 750,1100,1450,1650,1900 --input " + input);
    ASSERT_EQ(run.status, 0) << run.output;

    // The second page, after each tap beside "moon" and after its box.
    for (int number : {750, 1100, 1450, 1900}) {
        const Image page = hostrun::frame(out, number);
        EXPECT_GT(inkInCell(page, 0, 0), 20) << number;
        for (int cell = 1; cell < 12; ++cell)
            EXPECT_EQ(inkInCell(page, cell % 3, cell / 3), 0) << number << ", cell " << cell;
        EXPECT_EQ(countNear(page, 60, 40, 420, 140, kBoxPanel, 12), 0) << number;
    }
    EXPECT_GT(countNear(hostrun::frame(out, 1650), 60, 40, 420, 140, kBoxPanel, 12), 20000);
    EXPECT_EQ(run.output.find("Current hit: /Glossary/GlossaryButton_1\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Current hit: /Glossary/GlossaryButton_12"), std::string::npos) << run.output;
}

}  // namespace
} // namespace glossary_run_test

#endif  // STORYBOOK_MODULE
