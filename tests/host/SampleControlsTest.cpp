// The sample's controls page in the host, played with
// sample/input/controls.txt on a title copy that starts on the "Controls"
// spread: the list's scroll after a tap on its "Next" arrow (the leaving
// item faded and smaller, cut at the viewport, the scroll done 0.3 s
// later), a tapped item framed as the chosen one (and only the last tapped;
// not an item cut away below the list), the dial's knob at three o'clock
// after a touch there, and the straight slider's press reaching the page's
// script.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <cstdio>
#include <string>

namespace sample_controls_test {
namespace {

using hostrun::countNear;
using hostrun::Image;
using hostrun::near;
using hostrun::Rgb;

const Rgb kBackdrop{232, 228, 208};
const Rgb kItem1{216, 64, 64};
const Rgb kItem2{232, 152, 48};
const Rgb kKnob{200, 40, 40};
const Rgb kChosen{255, 224, 32};

// The list's viewport on screen: rows 33 to 182, the items in x 26 to 125.
const int kViewportTop = 33;
const int kViewportBottom = 183;
const int kItemsLeft = 26;
const int kItemsRight = 126;
// A column of the items that no dot of the first two items reaches.
const int kPlainColumn = 110;

Image shot(const std::string& out, int number)
{
    char name[32];
    snprintf(name, sizeof name, "/frame-%05d.png", number);
    Image image;
    EXPECT_TRUE(hostrun::readPng(out + name, image)) << name;
    if (image.rgba.empty()) {
        image.width = 480;
        image.height = 272;
        image.rgba.assign(size_t(480) * 272 * 4, 0);
    }
    return image;
}

// The top of the second item where the plain column shows it in full
// colour, inside its dark border of 2 pixels; -1 when no row does.
int item2Top(const Image& image)
{
    for (int y = kViewportTop; y < kViewportBottom; ++y)
        if (near(image, kPlainColumn, y, kItem2, 6))
            return y - 2;
    return -1;
}

// The pixels of the row in the items' columns that differ from the backdrop.
int rowWidth(const Image& image, int y)
{
    return (kItemsRight - kItemsLeft) - countNear(image, kItemsLeft, y, kItemsRight, y + 1, kBackdrop, 3);
}

TEST(SampleControls, TheListScrollsTheDialTurnsAndTheSliderReportsItsPress)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "Controls";
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    std::string shots = "--shots 990";
    for (int f = 1000; f <= 1030; ++f)
        shots += "," + std::to_string(f);
    shots += ",1055,1075,1095,1098,1110";
    const hostrun::HostResult run = hostrun::runHost(
        HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                      " --frames 1200 --quiet --input " + SB_SAMPLE_DIR + "/input/controls.txt " + shots);
    ASSERT_EQ(run.status, 0) << run.output;

    // At rest: the first item fills the first slot, the second the next one.
    const Image rest = shot(out, 990);
    EXPECT_TRUE(near(rest, kPlainColumn, 40, kItem1, 6));
    EXPECT_EQ(kViewportTop + 50, item2Top(rest));

    // The scroll starts with the tap; the frame half way shows the second
    // item half a slot up.
    int start = -1, middle = -1;
    for (int f = 1000; f <= 1030 && middle < 0; ++f) {
        const int top = item2Top(shot(out, f));
        if (start < 0 && top >= 0 && top < kViewportTop + 50)
            start = f;
        if (top >= 0 && top <= kViewportTop + 25)
            middle = f;
    }
    ASSERT_GE(start, 1000);
    ASSERT_GE(middle, start);
    EXPECT_LE(middle - start, 10);
    const Image half = shot(out, middle);
    // The first item, half a slot above the window: faded to an eighth and
    // shrunk to three quarters about its middle, and only its part inside
    // the viewport is drawn.
    EXPECT_EQ(0, countNear(half, kItemsLeft, kViewportTop, kItemsRight, kViewportTop + 20, kItem1, 40));
    const int faded = rowWidth(half, kViewportTop + 2);
    EXPECT_GT(faded, 60);
    EXPECT_LT(faded, 90);
    EXPECT_EQ(0, rowWidth(half, kViewportTop - 1));
    EXPECT_EQ(0, rowWidth(half, kViewportBottom));
    EXPECT_EQ(kItemsRight - kItemsLeft, rowWidth(half, item2Top(half) + 10));

    // 0.3 s (18 frames) after it started the second item stands in the
    // first slot, and stays there.
    int done = -1;
    for (int f = start; f <= 1030 && done < 0; ++f)
        if (item2Top(shot(out, f)) == kViewportTop)
            done = f;
    EXPECT_NEAR(start + 18, done, 1);
    EXPECT_EQ(kViewportTop, item2Top(shot(out, 1030)));

    // The items in the first two slots (the second and the third) tapped
    // in turn: each shows the chosen one's frame, the one before lets it
    // go. The frame runs 4 pixels wide round the item's 100 x 46.
    auto framed = [](const Image& image, int slot) {
        const int top = kViewportTop + 50 * slot;
        return countNear(image, kItemsLeft, top, kItemsRight, top + 46, kChosen, 20);
    };
    const Image second = shot(out, 1055);
    EXPECT_GT(framed(second, 0), 1000);
    EXPECT_EQ(0, framed(second, 1));
    const Image third = shot(out, 1075);
    EXPECT_EQ(0, framed(third, 0));
    EXPECT_GT(framed(third, 1), 1000);
    EXPECT_EQ(0, framed(third, 2));
    // A tap on the sentence below the list lands on the fifth item, cut
    // away there: the choice stays.
    const Image kept = shot(out, 1095);
    EXPECT_EQ(0, framed(kept, 0));
    EXPECT_GT(framed(kept, 1), 1000);

    // The dial's knob: at twelve o'clock before the touch at three o'clock,
    // there after it (the dial's middle is at 398, 92; its knob goes round
    // 34 pixels out).
    EXPECT_GT(countNear(shot(out, 1098), 395, 55, 401, 61, kKnob, 20), 20);
    const Image turned = shot(out, 1110);
    EXPECT_GT(countNear(turned, 429, 89, 435, 95, kKnob, 20), 20);
    EXPECT_EQ(0, countNear(turned, 395, 55, 401, 61, kKnob, 20));

    // The slider's press reached the page's script once.
    const size_t pressed = run.output.find("Slider pressed");
    ASSERT_NE(pressed, std::string::npos) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Slider pressed", pressed + 1));
}

}  // namespace
} // namespace sample_controls_test

#endif  // STORYBOOK_MODULE
