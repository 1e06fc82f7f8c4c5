// Runs the stage acceptance module through the host on a copy of the sample
// title: the start-up script runs inside the stage's first step, the three
// steps succeed, the HUD's two buttons show over the empty book layer, and
// the progress file is written on exit.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "xui/Acceptance/AcceptanceRunSupport.h"

namespace {

using acceptance::Near;
using acceptance::Rgb;

const Rgb kBlack = {0, 0, 0};
// The skin's button face and its text colour.
const Rgb kButtonFace = {240, 160, 48};
const Rgb kButtonText = {0x20, 0x28, 0x78};

// Pixels of the colour inside the rectangle.
int Count(const hostrun::Image& image, int left, int top, int right, int bottom, const Rgb& colour)
{
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x)
            count += Near(image, x, y, colour) ? 1 : 0;
    }
    return count;
}

using StageAcceptanceRun = acceptance::AcceptanceRunTest;

TEST_F(StageAcceptanceRun, StartsInThreeStepsShowsTheHudAndSavesTheProgressFile)
{
    hostrun::HostResult run = hostrun::runHost(HOST_EXE, std::string(STAGE_ACCEPTANCE_MODULE) +
                                                             " --frames 60 --shots 30 --title " + mDir + " --out " +
                                                             mDir + "/out --quiet");
    ASSERT_EQ(0, run.status) << run.output;
    const std::string& out = run.output;
    const size_t script = out.find("ScriptApi: Initialize");
    const size_t context = out.find("stage: ISCore_Init_Context 0x00000000");
    ASSERT_NE(std::string::npos, script) << out;
    ASSERT_NE(std::string::npos, context) << out;
    // The start-up script runs inside the first step.
    EXPECT_LT(script, context);
    EXPECT_NE(std::string::npos, out.find("stage: ISCore_Init_ZuziDorWithGL 0x00000000")) << out;
    EXPECT_NE(std::string::npos, out.find("stage: ISCore_Init_ZuziDorWithoutGL 0x00000000")) << out;
    EXPECT_NE(std::string::npos, out.find("stage: ISCore_SaveAll 0x00000000")) << out;

    const hostrun::Image frame = Frame("out", 30);
    ASSERT_EQ(480, frame.width);
    ASSERT_EQ(272, frame.height);
    // "Prev" covers (8, 216) to (168, 264), "Next" (312, 216) to (472, 264).
    struct Probe {
        int x, y;
        Rgb colour;
    };
    const Probe probes[] = {
        {14, 222, kButtonFace}, {162, 258, kButtonFace}, {318, 222, kButtonFace}, {466, 258, kButtonFace},
        // The empty book layer around and between them.
        {0, 0, kBlack}, {240, 136, kBlack}, {240, 240, kBlack}, {4, 240, kBlack}, {476, 240, kBlack},
        {88, 210, kBlack}, {392, 268, kBlack},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(frame, p.x, p.y, p.colour)) << p.x << ", " << p.y;
    // Each button carries its text.
    EXPECT_GT(Count(frame, 8, 216, 168, 264, kButtonText), 20);
    EXPECT_GT(Count(frame, 312, 216, 472, 264, kButtonText), 20);

    std::ifstream book(mDir + "/out/players/1/storybook/Book.dat", std::ios::binary);
    char magic[4] = {};
    ASSERT_TRUE(book.read(magic, 4));
    EXPECT_EQ("BOOK", std::string(magic, 4));
}

}  // namespace
