// A page script that closes its own spread while the page's graphs run: the
// nodes that kept objects of the page find them destroyed, say so and end;
// the run goes on to its last frame (under the sanitizers, without reading
// freed memory).
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <string>

namespace script_closes_spread_test {
namespace {

TEST(ScriptClosesSpread, TheRunningGraphEndsCleanly)
{
    const std::string title = hostrun::sampleTitleWithScript("WaitFrame(30)\n"
                                                             "TracePrint('closing')\n"
                                                             "TracePrint('closed: %d', ISCore_CloseSpread())\n");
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
