// The sample's drag page in the host, started on directly: sample/input/drag.txt
// drags the duck to the right and lets it go, and presses the go button once
// the duck is home again. The frames follow the duck under the finger, on
// its way home, bouncing at home and on its way to the pond; the cloud goes
// round the sky all the while.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <cstdio>
#include <string>

namespace sample_drag_test {
namespace {

using hostrun::Image;

const std::string kDrag = std::string(SB_SAMPLE_DIR) + "/input/drag.txt";

// The bounds of the pixels of a colour in a region; empty when none.
struct Box {
    int left = 480, top = 272, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
    int middle() const { return (left + right) / 2; }
};

Box boxOf(const Image& image, int x0, int y0, int x1, int y1, hostrun::Rgb colour, int tolerance)
{
    Box box;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (hostrun::near(image, x, y, colour, tolerance)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// The duck's body and beak, below the sky and left of the go button.
const hostrun::Rgb kDuck{250, 214, 40};
const hostrun::Rgb kBeak{240, 120, 32};
const hostrun::Rgb kCloud{255, 255, 255};

struct Duck {
    Box body, beak;
    bool facesRight() const { return beak.middle() > body.middle(); }
};

class SampleDrag : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        hostrun::TitleCopy copy;
        copy.startSpread = "Drag";
        sTitle = hostrun::linkedSampleTitle(copy);
        sRun = hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + sTitle + " --out " + sTitle +
                                              "/out --frames 1200 --shot-every 15 --quiet --input " + kDrag);
    }

    static Image Frame(int number)
    {
        char name[32];
        snprintf(name, sizeof name, "/out/frame-%05d.png", number);
        Image image;
        EXPECT_TRUE(hostrun::readPng(sTitle + name, image)) << name;
        if (image.rgba.empty())
            image.rgba.assign(size_t(480) * 272 * 4, 0), image.width = 480, image.height = 272;
        return image;
    }

    static Duck DuckIn(int number)
    {
        const Image image = Frame(number);
        return {boxOf(image, 0, 140, 312, 272, kDuck, 12), boxOf(image, 0, 140, 312, 240, kBeak, 16)};
    }

    static std::string sTitle;
    static hostrun::HostResult sRun;
};
std::string SampleDrag::sTitle;
hostrun::HostResult SampleDrag::sRun;

TEST_F(SampleDrag, TheDuckFollowsTheFingerWalksHomeBouncesAndGoesToThePond)
{
    ASSERT_EQ(sRun.status, 0) << sRun.output;
    // The glide home was the first move, the walk to the pond the second.
    EXPECT_NE(sRun.output.find("MoveEnd 2"), std::string::npos) << sRun.output;
    EXPECT_EQ(sRun.output.find("MoveEnd 1"), std::string::npos) << sRun.output;

    // Under the finger (2 pixels a frame to the right from 56,182 at frame
    // 400), walking to the right.
    for (int shot : {435, 465}) {
        const Duck duck = DuckIn(shot);
        const int finger = 56 + 2 * (shot - 400);
        EXPECT_LE(duck.body.left, finger) << shot;
        EXPECT_GE(duck.body.right, finger) << shot;
        EXPECT_LE(duck.body.top, 182) << shot;
        EXPECT_GE(duck.body.bottom, 182) << shot;
        EXPECT_TRUE(duck.facesRight()) << shot;
    }
    // Let go at frame 482: it walks home to the left, turned round.
    const Duck away = DuckIn(525), nearer = DuckIn(615);
    EXPECT_FALSE(away.facesRight());
    EXPECT_FALSE(nearer.facesRight());
    EXPECT_LT(nearer.body.left, away.body.left);
    EXPECT_GT(nearer.body.left, 40);

    // Home (24,150) at rest, facing right, hopping with the bounce.
    int highest = 272, lowest = 0;
    for (int shot = 780; shot <= 885; shot += 15) {
        const Duck duck = DuckIn(shot);
        EXPECT_NEAR(duck.body.left, 27, 2) << shot;
        EXPECT_TRUE(duck.facesRight()) << shot;
        highest = std::min(highest, duck.body.top);
        lowest = std::max(lowest, duck.body.top);
    }
    EXPECT_GE(lowest - highest, 5);

    // The go button at frame 900: on the way, then in the pond (208,170).
    const Duck going = DuckIn(975);
    EXPECT_GT(going.body.left, 60);
    EXPECT_LT(going.body.left, 200);
    EXPECT_TRUE(going.facesRight());
    EXPECT_NEAR(DuckIn(1185).body.left, 211, 2);

    // The cloud crosses the sky, leaves it and comes round again.
    const Image gone = Frame(615), back = Frame(705);
    EXPECT_FALSE(boxOf(Frame(375), 0, 0, 480, 60, kCloud, 14).empty());
    EXPECT_TRUE(boxOf(gone, 0, 0, 480, 60, kCloud, 14).empty());
    const Box cloud = boxOf(back, 0, 0, 480, 60, kCloud, 14);
    ASSERT_FALSE(cloud.empty());
    EXPECT_LT(cloud.left, 40);
}

}  // namespace
} // namespace sample_drag_test

#endif
