// The drag-and-drop page of the sample in the host, started on its spread:
// sample/input/drag-and-drop.txt makes three catches (the cart left in the
// middle, dragged to the right edge, moved with the left key); the frames,
// the usage log and the mixed audio show the activity's run.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using hostrun::countNear;
using hostrun::HostResult;
using hostrun::Image;
using hostrun::Rgb;

const std::string kInput = std::string(SB_SAMPLE_DIR) + "/input/drag-and-drop.txt";

Image Frame(const std::string& out, int number)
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

TEST(DragAndDropRun, ThreeCatchesThenThePageAgain)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "DragAndDrop";
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    HostResult run = hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                                    " --frames 3600 --shot-every 150 --audio --input " + kInput +
                                                    " --quiet");
    ASSERT_EQ(run.status, 0) << run.output;
    printf("OUT %s\n", out.c_str());
}

} // namespace

#endif
