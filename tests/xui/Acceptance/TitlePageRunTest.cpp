// Runs the acceptance module through the host on the sample's title page with
// the sample's skin: the backdrop fades in and fills the screen, the Start
// button shows its face picture with its text, and both page markers show. A
// second run with the scene and skin sources gone reads only their caches.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AcceptanceRunSupport.h"

namespace fs = std::filesystem;

namespace {

using acceptance::Near;
using acceptance::Rgb;

// The colours of the title's pictures and of the button's text.
const Rgb kTitleSky = {96, 160, 224};
const Rgb kTitleGrass = {64, 144, 64};
const Rgb kButtonFace = {240, 160, 48};
const Rgb kMarker = {224, 48, 48};
const Rgb kMarkerDot = {255, 255, 255};
const Rgb kTitleButtonText = {0x20, 0x28, 0x78};

class TitlePageRun : public acceptance::AcceptanceRunTest {
protected:
    // 60 frames, frames 10 and 50 kept.
    hostrun::HostResult Run(const std::string& out)
    {
        return hostrun::runHost("SB_ACCEPTANCE_SCENE=TitlePage.xui SB_ACCEPTANCE_SKIN=Data/UI/Skin.xui " +
                                    hostrun::quoted(HOST_EXE),
                                hostrun::quoted(XUI_ACCEPTANCE_MODULE) + " --frames 60 --title " + mDir + " --out " +
                                    mDir + "/" + out + " --shots 10,50 --quiet");
    }
};

TEST_F(TitlePageRun, PicturesAndTheButtonTextThenOnlyCachesOnTheSecondRun)
{
    hostrun::HostResult first = Run("first");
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
        {0, 0, kTitleSky}, {479, 0, kTitleSky}, {240, 100, kTitleSky}, {0, 177, kTitleSky}, {0, 182, kTitleGrass}, {479, 271, kTitleGrass},
        // Around the Start button, whose face covers (160, 200) to (320, 248).
        {240, 196, kTitleGrass}, {155, 224, kTitleGrass}, {325, 224, kTitleGrass}, {240, 252, kTitleGrass},
        {170, 210, kButtonFace}, {310, 240, kButtonFace}, {170, 240, kButtonFace}, {310, 210, kButtonFace},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(f50, p.x, p.y, p.colour)) << p.x << ", " << p.y;

    // "Start" in the text colour, centred inside the face.
    int inked = 0, stray = 0;
    for (int y = 200; y < 248; ++y) {
        for (int x = 160; x < 320; ++x) {
            if (!Near(f50, x, y, kTitleButtonText))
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
        EXPECT_TRUE(Near(f50, x + 1, 21, kTitleSky)) << x;
    }

    // Frame 10: the backdrop is on its way in, the markers not shown yet.
    const unsigned char* sky10 = f10.at(240, 100);
    EXPECT_GT(sky10[2], 20);
    EXPECT_LT(sky10[2], kTitleSky.b - 20);
    EXPECT_FALSE(Near(f10, 192, 32, kMarkerDot));

    // The second run reads the scene and the skin from their caches only.
    const fs::path ui = fs::path(mDir) / "Data" / "UI";
    for (const char* name : {"TitlePage", "Skin"}) {
        ASSERT_TRUE(fs::exists(ui / (std::string(name) + ".xub"))) << name;
        fs::remove(ui / (std::string(name) + ".xui"));
    }
    hostrun::HostResult second = Run("second");
    ASSERT_EQ(0, second.status) << second.output;
    EXPECT_NE(std::string::npos, second.output.find("acceptance: scene 0x00000000")) << second.output;
    for (int frame : {10, 50})
        EXPECT_EQ(Frame("first", frame).rgba, Frame("second", frame).rgba) << "frame " << frame;
}

}  // namespace
