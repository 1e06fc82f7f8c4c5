// Runs the acceptance module through the host on the sample's question page
// with the sample's skin: a tap on "Ask" opens the skin's message box, which
// slides in with its title, message and the captions "Yes" and "No"; a tap on
// "No" sends it away and its answer, 1, is printed.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "AcceptanceRunSupport.h"

namespace {

using acceptance::Near;
using acceptance::Rgb;

const Rgb kSky = {96, 160, 224};
const Rgb kGrass = {64, 144, 64};
const Rgb kPanel = {40, 48, 120};
const Rgb kTitle = {255, 255, 255};
const Rgb kMessage = {0xc8, 0xd0, 0xff};
const Rgb kButtonText = {0x20, 0x28, 0x78};

// The box covers (60, 40) to (420, 232) once in place.
struct Area {
    int left, top, right, bottom;
};
const Area kBox = {60, 40, 420, 232};

int Count(const hostrun::Image& image, const Area& area, const Rgb& colour)
{
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x)
            n += Near(image, x, y, colour);
    }
    return n;
}

class MessageBoxRun : public acceptance::AcceptanceRunTest {};

TEST_F(MessageBoxRun, AskOpensTheBoxAndNoClosesItWithItsAnswer)
{
    // "Ask" lies at (160, 216) to (320, 264); "No" at (244, 164) to (404, 212).
    std::ofstream(mDir + "/ask.txt") << "10 touch down 240 240\n12 touch up 240 240\n"
                                        "60 touch down 320 188\n62 touch up 320 188\n";
    hostrun::HostResult run = hostrun::runHost(
        "SB_ACCEPTANCE_SCENE=Question.xui SB_ACCEPTANCE_SKIN=Data/UI/Skin.xui " + hostrun::quoted(HOST_EXE),
        hostrun::quoted(XUI_ACCEPTANCE_MODULE) + " --title " + mDir + " --input " + mDir +
            "/ask.txt --frames 120 --shots 40,100 --out " + mDir + "/out");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("acceptance: scene 0x00000000")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("acceptance: show message box 0x00000000")) << run.output;
    const std::string answer = "acceptance: message box 1\n";
    const size_t at = run.output.find(answer);
    EXPECT_NE(std::string::npos, at) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("acceptance: message box", at + answer.size())) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("SetImage failed")) << run.output;

    // Frame 40: the box in place over the page, its texts and captions drawn.
    hostrun::Image f40 = Frame("out", 40);
    ASSERT_EQ(480, f40.width);
    for (int x : {80, 240, 400})
        EXPECT_TRUE(Near(f40, x, 150, kPanel)) << x;
    EXPECT_TRUE(Near(f40, 30, 100, kSky));
    EXPECT_TRUE(Near(f40, 450, 200, kGrass));
    // "Hello" in the title's band only, the message below it.
    EXPECT_GT(Count(f40, {60, 52, 420, 100}, kTitle), 40);
    EXPECT_EQ(0, Count(f40, {60, 100, 420, 232}, kTitle));
    EXPECT_GT(Count(f40, {60, 104, 420, 144}, kMessage), 40);
    // "Yes" and "No" on their buttons.
    EXPECT_GT(Count(f40, {76, 164, 236, 212}, kButtonText), 20);
    EXPECT_GT(Count(f40, {244, 164, 404, 212}, kButtonText), 10);

    // Frame 100: the box has gone; the page shows through everywhere.
    hostrun::Image f100 = Frame("out", 100);
    EXPECT_EQ(0, Count(f100, kBox, kPanel));
    EXPECT_EQ(0, Count(f100, kBox, kTitle));
    for (int x : {80, 240, 400})
        EXPECT_TRUE(Near(f100, x, 150, kSky)) << x;
    EXPECT_TRUE(Near(f100, 80, 200, kGrass));
}

}  // namespace
