// Runs the acceptance module through the host on a copy of the sample title:
// the UI module boots, loads the skin and the acceptance scene, plays the
// scene's transition, and a touch held on the pad shows its "Press" look. A
// second run with the scene sources gone reads only the binary caches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AcceptanceRunSupport.h"

namespace fs = std::filesystem;

namespace {

using acceptance::Near;
using acceptance::Rgb;

const Rgb kBackdrop = {0x20, 0x30, 0x50};
const Rgb kSun = {0xe0, 0xc0, 0x20};
const Rgb kPadFace = {0x30, 0x60, 0xc0};
const Rgb kPadLit = {0xff, 0x40, 0x20};

// The first column of the row that shows the colour, or -1.
int FirstColumnOf(const hostrun::Image& image, int y, const Rgb& colour)
{
    for (int x = 0; x < image.width; ++x) {
        if (Near(image, x, y, colour))
            return x;
    }
    return -1;
}

class AcceptanceRun : public acceptance::AcceptanceRunTest {
protected:
    void SetUp() override
    {
        acceptance::AcceptanceRunTest::SetUp();
        std::ofstream(mDir + "/press.txt") << "30 touch down 240 140\n50 touch up 240 140\n";
    }

    hostrun::HostResult Run(const std::string& out)
    {
        return hostrun::runHost(hostrun::quoted(HOST_EXE), hostrun::quoted(XUI_ACCEPTANCE_MODULE) + " --frames 90 --title " + mDir +
                                              " --out " + mDir + "/" + out + " --input " + mDir +
                                              "/press.txt --shots 1,10,40,70 --quiet");
    }
};

TEST_F(AcceptanceRun, SceneTransitionAndPressLookThenOnlyCachesOnTheSecondRun)
{
    hostrun::HostResult first = Run("first");
    ASSERT_EQ(0, first.status) << first.output;
    EXPECT_NE(std::string::npos, first.output.find("acceptance: scene 0x00000000")) << first.output;
    EXPECT_NE(std::string::npos, first.output.find("acceptance: skin 0x00000000")) << first.output;

    hostrun::Image f10 = Frame("first", 10), f40 = Frame("first", 40), f70 = Frame("first", 70);
    for (const hostrun::Image* image : {&f10, &f40, &f70}) {
        ASSERT_EQ(480, image->width);
        ASSERT_EQ(272, image->height);
        // The backdrop fills the screen to its corners.
        EXPECT_TRUE(Near(*image, 0, 0, kBackdrop));
        EXPECT_TRUE(Near(*image, 479, 271, kBackdrop));
    }

    // The first frame shows the scene laid out: the pad in its place, the sun
    // at the transition's first key.
    hostrun::Image f1 = Frame("first", 1);
    EXPECT_TRUE(Near(f1, 240, 140, kPadFace));
    EXPECT_TRUE(Near(f1, 10, 10, kBackdrop));
    EXPECT_EQ(20, FirstColumnOf(f1, 220, kSun));

    // The sun slides in with the transition: under way at frame 10, home at
    // frame 40.
    int sun10 = FirstColumnOf(f10, 220, kSun);
    EXPECT_GT(sun10, 40);
    EXPECT_LT(sun10, 400);
    EXPECT_EQ(420, FirstColumnOf(f40, 220, kSun));

    // The pad: plain before the touch, lit while held, plain after release.
    EXPECT_TRUE(Near(f10, 240, 140, kPadFace));
    EXPECT_TRUE(Near(f40, 240, 140, kPadLit));
    EXPECT_TRUE(Near(f40, 181, 101, kPadLit));
    EXPECT_TRUE(Near(f40, 178, 140, kBackdrop));
    EXPECT_TRUE(Near(f70, 240, 140, kPadFace));

    // The second run finds only the caches.
    const fs::path ui = fs::path(mDir) / "Data" / "UI";
    for (const char* name : {"Acceptance", "AcceptanceSkin"}) {
        ASSERT_TRUE(fs::exists(ui / (std::string(name) + ".xub"))) << name;
        fs::remove(ui / (std::string(name) + ".xui"));
    }
    hostrun::HostResult second = Run("second");
    ASSERT_EQ(0, second.status) << second.output;
    EXPECT_NE(std::string::npos, second.output.find("acceptance: scene 0x00000000")) << second.output;
    for (int frame : {10, 40, 70})
        EXPECT_EQ(Frame("first", frame).rgba, Frame("second", frame).rgba) << "frame " << frame;
}

}  // namespace
