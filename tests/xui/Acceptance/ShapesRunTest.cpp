// Runs the acceptance module through the host on the sample's shapes page
// with the sound system started: at frame 30 the nine-grid frames the screen
// with corners at their own size and the red triangle shows; the mix is
// silent for the first 10 frames and then holds the page's hello.wav.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AcceptanceRunSupport.h"

namespace {

using acceptance::Near;
using acceptance::Rgb;

const Rgb kWood = {160, 96, 32};
const Rgb kDot = {255, 255, 255};
const Rgb kShapesBackdrop = {0x20, 0x30, 0x50};
const Rgb kStroke = {255, 0, 0};

class ShapesRun : public acceptance::AcceptanceRunTest {};

TEST_F(ShapesRun, FrameTriangleAndHelloAfterTenFrames)
{
    const std::string wav = mDir + "/out/shapes.wav";
    hostrun::HostResult run =
        hostrun::runHost("SB_ACCEPTANCE_SCENE=Shapes.xui " + hostrun::quoted(HOST_EXE),
                         hostrun::quoted(XUI_ACCEPTANCE_MODULE) + " --frames 60 --title " + mDir + " --out " + mDir +
                             "/out --shots 30 --audio " + wav + " --quiet");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("acceptance: sound 0")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("acceptance: scene 0x00000000")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("SetImage failed")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Unknown Propertie :")) << run.output;

    hostrun::Image f30 = Frame("out", 30);
    ASSERT_EQ(480, f30.width);
    ASSERT_EQ(272, f30.height);
    struct Probe {
        int x, y;
        Rgb colour;
    };
    const Probe probes[] = {
        // Each corner at its picture's size: the white 2 x 2 dot 3 texels in
        // (on the right and at the bottom drawn about a texel's fraction
        // over, as textured quads are).
        {1, 1, kWood}, {3, 3, kDot}, {4, 4, kDot}, {6, 6, kWood},
        {478, 1, kWood}, {475, 3, kDot}, {475, 4, kDot}, {472, 6, kWood},
        {1, 270, kWood}, {3, 268, kDot}, {6, 265, kWood},
        {478, 270, kWood}, {475, 268, kDot}, {472, 265, kWood},
        // The edges keep their 8 units; the clear centre is not drawn.
        {240, 3, kWood}, {240, 268, kWood}, {3, 136, kWood}, {476, 136, kWood},
        {240, 9, kShapesBackdrop}, {9, 136, kShapesBackdrop}, {470, 136, kShapesBackdrop}, {240, 262, kShapesBackdrop},
        // The triangle's outline, and its inside.
        {240, 200, kStroke}, {240, 150, kShapesBackdrop}, {100, 150, kShapesBackdrop},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(f30, p.x, p.y, p.colour)) << p.x << ", " << p.y;
    // The slanted sides: a red pixel in each row band near where they pass.
    for (int y : {80, 135, 190}) {
        const int half = (y - 70) * 100 / 130;
        for (int side : {-1, 1}) {
            bool found = false;
            for (int dx = -2; dx <= 2 && !found; ++dx)
                found = Near(f30, 240 + side * half + dx, y, kStroke);
            EXPECT_TRUE(found) << "side " << side << " at row " << y;
        }
    }

    // The mix: 60 frames of 16-bit stereo at 44100 Hz.
    std::vector<int16_t> mix = acceptance::Channel(wav, 2);
    ASSERT_EQ(44100u, mix.size());
    const size_t frame = 44100 / 60;
    for (size_t i = 0; i < 10 * frame; ++i)
        ASSERT_EQ(0, mix[i]) << "sample " << i;
    // hello.wav (22050 Hz, mono) starts within frame 11 or 12 and fills the
    // rest of the second, every sample twice, scaled by the sound's volume.
    std::vector<int16_t> hello = acceptance::Channel(std::string(SB_SAMPLE_DIR) + "/Data/Sound/Speech/hello.wav", 1);
    ASSERT_GT(hello.size(), 20000u);
    size_t bestOnset = 0;
    const double bestCorrelation = acceptance::BestCorrelation(mix, hello, 10 * frame, 12 * frame, &bestOnset);
    EXPECT_GT(bestCorrelation, 0.99) << "onset " << bestOnset;
    EXPECT_GE(bestOnset, 10 * frame);
}

}  // namespace
