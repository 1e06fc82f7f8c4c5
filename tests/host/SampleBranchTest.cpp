// The sample's branch box after Page2 in the host, opened with
// sample/input/page2-branch.txt on a title copy that starts on Page2: each
// of its two ways on, the climb and Page3, shows a picture that fills its
// place in the box, as the box after the secret page shows its two.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <set>
#include <string>

namespace sample_branch_test {
namespace {

using hostrun::Image;
using hostrun::Rgb;

const Rgb kPanel{40, 48, 120};

// The colours of the region [x0, x1) x [y0, y1), each channel cut to 16 steps.
size_t coloursIn(const Image& image, int x0, int y0, int x1, int y1)
{
    std::set<int> colours;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* c = image.at(x, y);
            colours.insert((c[0] >> 4) << 8 | (c[1] >> 4) << 4 | c[2] >> 4);
        }
    return colours.size();
}

TEST(SampleBranch, Page2sBoxShowsAPictureOfEachWayOn)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "Spread1";
    copy.startPage = 2;
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    const hostrun::HostResult run = hostrun::runHost(
        HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                      " --frames 700 --quiet --shots 660 --input " + SB_SAMPLE_DIR + "/input/page2-branch.txt");
    ASSERT_EQ(run.status, 0) << run.output;

    // The two pictures' places, 120 x 68 each, side by side on the box's
    // panel, which shows beside them. A picture fills its place: each
    // quarter of the place shows several colours, where a plain square
    // shows one, and its bare panel one too.
    const Image box = hostrun::frame(out, 660);
    EXPECT_TRUE(hostrun::near(box, 60, 60, kPanel, 8));
    for (const int left : {90, 270})
        for (const int top : {46, 79})
            for (const int quarter : {left + 2, left + 60})
                EXPECT_GE(coloursIn(box, quarter, top, quarter + 58, top + 33), 3u)
                    << "the quarter at " << quarter << "," << top;
}

}  // namespace
} // namespace sample_branch_test

#endif  // STORYBOOK_MODULE
