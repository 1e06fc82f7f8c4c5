// A page script that closes its own spread while the page's graphs run: the
// nodes that kept objects of the page find them destroyed, say so and end;
// the run goes on to its last frame (under the sanitizers, without reading
// freed memory).
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <filesystem>
#include <fstream>
#include <string>

namespace script_closes_spread_test {
namespace {

TEST(ScriptClosesSpread, TheRunningGraphEndsCleanly)
{
    namespace fs = std::filesystem;
    // The sample's start-up script runs this file in place of its own.
    const std::string title =
        hostrun::linkedSampleTitle([](const fs::path& file) { return file == "System/Sample.lua"; });
    std::ofstream(title + "/Data/System/Sample.lua") << "WaitFrame(30)\n"
                                                        "TracePrint('closing')\n"
                                                        "TracePrint('closed: %d', ISCore_CloseSpread())\n";
    const hostrun::HostResult result =
        hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + title +
                                       "/out --frames 90 --quiet");
    ASSERT_EQ(result.status, 0) << result.output;
    hostrun::expectInOrder(result.output,
                           {"[Script Trace]: closing", "[Script Trace]: closed: 0",
                            "SeqAct_PlayStoryTextHighlight: the story text was destroyed; the highlight ends"});
}

} // namespace
} // namespace script_closes_spread_test

#endif // STORYBOOK_MODULE
