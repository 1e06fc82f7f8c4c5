// Runs the acceptance module through the host on a copy of the sample title:
// the UI module boots, loads the skin and the acceptance scene, plays the
// scene's transition, and a touch held on the pad shows its "Press" look; the
// title page shows its pictures and its button's text. A second run with the
// scene sources gone reads only the binary caches.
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
// The colours of the title's pictures and of the button's text.
const Rgb kSky = {96, 160, 224};
const Rgb kGrass = {64, 144, 64};
const Rgb kButtonFace = {240, 160, 48};
const Rgb kMarker = {224, 48, 48};
const Rgb kMarkerDot = {255, 255, 255};
const Rgb kButtonText = {0x20, 0x28, 0x78};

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
        return hostrun::runHost(HOST_EXE, std::string(XUI_ACCEPTANCE_MODULE) + " --frames 90 --title " + mDir +
                                              " --out " + mDir + "/" + out + " --input " + mDir +
                                              "/press.txt --shots 10,40,70 --quiet");
    }

    // The title page with the title's skin, 60 frames, frames 10 and 50 kept.
    hostrun::HostResult RunTitlePage(const std::string& out)
    {
        return hostrun::runHost("SB_ACCEPTANCE_SCENE=TitlePage.xui SB_ACCEPTANCE_SKIN=Data/UI/Skin.xui " +
                                    std::string(HOST_EXE),
                                std::string(XUI_ACCEPTANCE_MODULE) + " --frames 60 --title " + mDir + " --out " +
                                    mDir + "/" + out + " --shots 10,50 --quiet");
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

TEST_F(AcceptanceRun, TitlePageShowsItsPicturesAndTheButtonTextThenOnlyCachesOnTheSecondRun)
{
    hostrun::HostResult first = RunTitlePage("first");
    ASSERT_EQ(0, first.status) << first.output;
    EXPECT_NE(std::string::npos, first.output.find("acceptance: skin 0x00000000")) << first.output;
    EXPECT_NE(std::string::npos, first.output.find("acceptance: scene 0x00000000")) << first.output;
    EXPECT_EQ(std::string::npos, first.output.find("SetImage failed")) << first.output;

    hostrun::Image f10 = Frame("first", 10), f50 = Frame("first", 50);
    ASSERT_EQ(480, f50.width);
    ASSERT_EQ(272, f50.height);

    // Frame 50: the backdrop fills the screen, sky above grass.
    struct Probe {
        int x, y;
        Rgb colour;
    };
    const Probe probes[] = {
        {0, 0, kSky}, {479, 0, kSky}, {240, 100, kSky}, {0, 177, kSky}, {0, 182, kGrass}, {479, 271, kGrass},
        // Around the Start button, whose face covers (160, 200) to (320, 248).
        {240, 196, kGrass}, {155, 224, kGrass}, {325, 224, kGrass}, {240, 252, kGrass},
        {170, 210, kButtonFace}, {310, 240, kButtonFace}, {170, 240, kButtonFace}, {310, 210, kButtonFace},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(f50, p.x, p.y, p.colour)) << p.x << ", " << p.y;

    // "Start" in the text colour, centred inside the face.
    int inked = 0, stray = 0;
    for (int y = 200; y < 248; ++y) {
        for (int x = 160; x < 320; ++x) {
            if (!Near(f50, x, y, kButtonText))
                continue;
            ++inked;
            if (x < 200 || x > 280 || y < 208 || y > 240)
                ++stray;
        }
    }
    EXPECT_GT(inked, 20);
    EXPECT_EQ(0, stray);

    // Both markers: a red ring around a white dot, the corners left clear.
    for (int x : {180, 228}) {
        EXPECT_TRUE(Near(f50, x + 12, 32, kMarkerDot)) << x;
        EXPECT_TRUE(Near(f50, x + 19, 32, kMarker)) << x;
        EXPECT_TRUE(Near(f50, x + 1, 21, kSky)) << x;
    }

    // Frame 10: the backdrop is on its way in, the markers not shown yet.
    const unsigned char* sky10 = f10.at(240, 100);
    EXPECT_GT(sky10[2], 20);
    EXPECT_LT(sky10[2], kSky.b - 20);
    EXPECT_FALSE(Near(f10, 192, 32, kMarkerDot));

    // The second run reads the scene and the skin from their caches only.
    const fs::path ui = fs::path(mDir) / "Data" / "UI";
    for (const char* name : {"TitlePage", "Skin"}) {
        ASSERT_TRUE(fs::exists(ui / (std::string(name) + ".xub"))) << name;
        fs::remove(ui / (std::string(name) + ".xui"));
    }
    hostrun::HostResult second = RunTitlePage("second");
    ASSERT_EQ(0, second.status) << second.output;
    EXPECT_NE(std::string::npos, second.output.find("acceptance: scene 0x00000000")) << second.output;
    for (int frame : {10, 50})
        EXPECT_EQ(Frame("first", frame).rgba, Frame("second", frame).rgba) << "frame " << frame;
}

}  // namespace
