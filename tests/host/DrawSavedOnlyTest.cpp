// A run that colours only the frames it saves (--draw-saved-only, as the
// tests run the host) saves the pictures of a run that colours every frame.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <algorithm>
#include <cstdlib>
#include <string>

namespace draw_saved_only_test {
namespace {

struct Comparison {
    const char* what;
    const char* book;  // "Root.StartBook"; empty keeps the sample's
    const char* input; // in sample/input/; empty for none
    int frames;
    // Pixels a saved frame may have otherwise, and by how much at most.
    int otherPixels;
    int shades;
};

// Every fifth frame is saved, each after four that coloured nothing.
// The sample tour's first 1,200 frames: Page1, the Bird's flight, the turn
// to Page2 and its intro. The games book's opening: the screen is cleared,
// then the page slides in over it while the rest stays as the clear left
// it, and there the soft corners of the page's buttons, blended frame after
// frame over themselves, come out a few shades apart.
const Comparison kComparisons[] = {
    {"the sample tour", "", "book-tour.txt", 1200, 0, 0},
    {"the games book's opening", "Games", "", 60, 200, 64},
};

TEST(DrawSavedOnly, EverySavedFrameIsWhatColouringEveryFrameShows)
{
    const int every = 5;
    for (const Comparison& run : kComparisons) {
        SCOPED_TRACE(run.what);
        hostrun::TitleCopy copy;
        copy.book = run.book;
        const std::string title = hostrun::linkedSampleTitle(copy);
        std::string args = hostrun::quoted(STORYBOOK_MODULE) + " --title " + title + " --frames " +
                           std::to_string(run.frames) + " --shot-every " + std::to_string(every) + " --quiet";
        if (*run.input)
            args += " --input " + hostrun::quoted(std::string(SB_SAMPLE_DIR) + "/input/" + run.input);
        const hostrun::HostResult coloured =
            hostrun::runCommand(hostrun::quoted(HOST_EXE) + " " + args + " --out " + title + "/every");
        ASSERT_EQ(0, coloured.status) << coloured.output;
        const hostrun::HostResult saved =
            hostrun::runHost(hostrun::quoted(HOST_EXE), args + " --out " + title + "/saved", false);
        ASSERT_EQ(0, saved.status) << saved.output;

        for (int frame = every; frame <= run.frames; frame += every) {
            const hostrun::Image expected = hostrun::frame(title + "/every", frame);
            const hostrun::Image got = hostrun::frame(title + "/saved", frame);
            ASSERT_EQ(expected.rgba.size(), got.rgba.size()) << "frame " << frame;
            int other = 0, most = 0;
            for (size_t i = 0; i < got.rgba.size(); i += 4) {
                int shades = 0;
                for (size_t c = 0; c < 3; ++c)
                    shades = std::max(shades, std::abs(int(got.rgba[i + c]) - int(expected.rgba[i + c])));
                other += shades > 0;
                most = std::max(most, shades);
            }
            EXPECT_TRUE(other <= run.otherPixels && most <= run.shades)
                << "frame " << frame << ": " << other << " pixels otherwise, by up to " << most << " shades";
        }
    }
}

} // namespace
} // namespace draw_saved_only_test

#endif
