// A first page whose scene cache (newer than its .xui, so read in its place)
// holds nodes nested far past what a scene file may: the title refuses the
// cache with a trace that names it, reads the .xui instead and shows the page
// as a title without the cache does.
#include "HostRunSupport.h"
#include "xui/Core/SceneCacheChain.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace deep_scene_cache_test {
namespace {

#if defined(STORYBOOK_MODULE) && defined(SB_SAMPLE_DIR)

const int kFrames = 120;

// Runs the title to kFrames and reads that frame into *last.
hostrun::HostResult runTitle(const std::string& title, hostrun::Image* last)
{
    const std::string out = hostrun::makeTempDir();
    const hostrun::HostResult run = hostrun::runHost(
        HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out + " --frames " +
                      std::to_string(kFrames) + " --shots " + std::to_string(kFrames));
    char name[32];
    snprintf(name, sizeof name, "/frame-%05d.png", kFrames);
    EXPECT_TRUE(hostrun::readPng(out + name, *last)) << title;
    return run;
}

TEST(DeepSceneCache, TheFirstPageIsReadFromItsXuiAndShows)
{
    hostrun::Image expected;
    const hostrun::HostResult plain = runTitle(hostrun::linkedSampleTitle(), &expected);
    ASSERT_EQ(0, plain.status) << plain.output;

    const std::string title = hostrun::linkedSampleTitle();
    const std::string scene = "Data/Sample/Spread1/S1.xui";
    const std::string cache = "Data/Sample/Spread1/S1.xub";
    // The .xui is a link to the sample's file, written before this one.
    std::ofstream(title + "/" + cache, std::ios::binary) << xuitest::SceneCacheChain(scene, 300000);
    hostrun::Image shown;
    const hostrun::HostResult run = runTitle(title, &shown);
    const size_t tail = run.output.size() > 4000 ? run.output.size() - 4000 : 0;
    EXPECT_EQ(0, run.status) << run.output.substr(tail);
    EXPECT_NE(std::string::npos,
              run.output.find(cache + ": scene nodes nested deeper than 256; the cache is refused"))
        << run.output.substr(tail);
    ASSERT_EQ(expected.width, shown.width);
    ASSERT_EQ(expected.height, shown.height);
    EXPECT_TRUE(expected.rgba == shown.rgba) << "frame " << kFrames << " differs from the title's without the cache";
}

#endif

} // namespace
} // namespace deep_scene_cache_test
