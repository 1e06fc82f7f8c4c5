// Runs the acceptance module through the host on the controls scene: a tap
// checks the check box, a drag moves the slider's knob to the middle of its
// track, and the apple is dragged into the basket. The frames show the three
// results and the output the slider's and the basket's reports.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "AcceptanceRunSupport.h"

namespace {

using acceptance::Near;
using acceptance::Rgb;

const Rgb kControlsBackdrop = {0x20, 0x30, 0x50};
const Rgb kCheckFrame = {0xc0, 0xc0, 0xc0};
const Rgb kCheckMark = {0x20, 0xc0, 0x40};
const Rgb kTrack = {0x80, 0x80, 0x80};
const Rgb kKnob = {0xe0, 0xc0, 0x20};
const Rgb kBasket = {0x8b, 0x5a, 0x2b};
const Rgb kApple = {0xd0, 0x20, 0x20};
const Rgb kLitApple = {0xff, 0x90, 0x90};

// "frame touch drag x y" from (x0, y) at frame first to (x1, y) at frame last.
void Drag(std::ostream& out, int first, int last, int x0, int x1, int y)
{
    out << first << " touch down " << x0 << " " << y << "\n";
    for (int frame = first + 1; frame < last; ++frame)
        out << frame << " touch drag " << x0 + (x1 - x0) * (frame - first) / (last - 1 - first) << " " << y << "\n";
    out << last << " touch up " << x1 << " " << y << "\n";
}

class ControlsRun : public acceptance::AcceptanceRunTest {};

TEST_F(ControlsRun, CheckBoxSliderAndDragAndDropThroughTheHost)
{
    std::ofstream input(mDir + "/controls.txt");
    input << "10 touch down 40 120\n12 touch up 40 120\n";
    // The knob starts at the left end of the track (160..440); its middle is x 300.
    Drag(input, 40, 60, 170, 300, 120);
    // The apple (40..90) into the basket (300..420).
    Drag(input, 90, 120, 65, 360, 215);
    input.close();

    hostrun::HostResult run = hostrun::runHost(
        "SB_ACCEPTANCE_SCENE=Controls.xui SB_ACCEPTANCE_SKIN=Data/UI/ControlsSkin.xui " + hostrun::quoted(HOST_EXE),
        hostrun::quoted(XUI_ACCEPTANCE_MODULE) + " --title " + mDir + " --input " + mDir +
            "/controls.txt --frames 150 --shots 30,80,105,140 --out " + mDir + "/out");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("acceptance: scene 0x00000000")) << run.output;
    EXPECT_TRUE(std::regex_search(run.output, std::regex("acceptance: Slider value changing [0-9]+ -> 50\n")))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("acceptance: Slider value changed 50\n")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("acceptance: Apple dropped on Basket\n")) << run.output;

    // Frame 30: the box is checked; the knob rests at the left end.
    hostrun::Image f30 = Frame("out", 30);
    ASSERT_EQ(480, f30.width);
    EXPECT_TRUE(Near(f30, 40, 120, kCheckMark));
    EXPECT_TRUE(Near(f30, 22, 102, kCheckFrame));
    EXPECT_TRUE(Near(f30, 170, 120, kKnob));

    // Frame 80: the knob in the middle of the track, the box still checked.
    hostrun::Image f80 = Frame("out", 80);
    EXPECT_TRUE(Near(f80, 300, 120, kKnob));
    EXPECT_TRUE(Near(f80, 170, 120, kTrack));
    EXPECT_TRUE(Near(f80, 40, 120, kCheckMark));

    // Frame 105: the lit copy of the apple is under way; the apple stays.
    hostrun::Image f105 = Frame("out", 105);
    EXPECT_TRUE(Near(f105, 65, 215, kApple));
    EXPECT_TRUE(Near(f105, 65 + (360 - 65) * 15 / 29, 215, kLitApple));

    // Frame 140: the apple at its place, nothing left over the basket.
    hostrun::Image f140 = Frame("out", 140);
    EXPECT_TRUE(Near(f140, 65, 215, kApple));
    EXPECT_TRUE(Near(f140, 360, 215, kBasket));
    EXPECT_TRUE(Near(f140, 200, 215, kControlsBackdrop));
}

}  // namespace
