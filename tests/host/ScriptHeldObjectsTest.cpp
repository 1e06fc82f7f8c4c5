// Page scripts that hold on to what the title destroys: scene handles kept
// over a page change, and finalisers left for the close of the scripts,
// which comes after the title's objects have gone. Each run ends well, with
// no read of freed memory under the sanitizers.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <string>

namespace script_held_objects_test {
namespace {

// The title copy running the script of tests/host/Data of that name, for
// that many frames.
hostrun::HostResult runScript(const std::string& script, int frames)
{
    const std::string title = hostrun::sampleTitleWithScript(
        hostrun::readText(std::string(SB_SOURCE_DIR) + "/tests/host/Data/" + script));
    return hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + title +
                                          "/out --frames " + std::to_string(frames) + " --quiet");
}

// The handles of the current scenes kept on Page1, asked for their previous
// siblings once another spread has replaced the page: layer 7's scene lives
// on without its former neighbours, layer 6's is gone and its handle is
// refused with a trace.
TEST(ScriptKeptScene, ASceneThatLivesOnLeadsToNoDestroyedSibling)
{
    const hostrun::HostResult result = runScript("stale-prev.lua", 300);
    ASSERT_EQ(result.status, 0) << result.output;
    hostrun::expectInOrder(result.output, {"[Script Trace]: PREV: kept 9 scene handles",
                                           "[Script Trace]: PREV: open -> true",
                                           "[Script Trace]: PREV: CurrentScene(6) valid=false",
                                           "its object was destroyed",
                                           "[Script Trace]: PREV: CurrentScene(7) valid=true",
                                           "[Script Trace]: PREV: CurrentScene(7) prev=",
                                           "[Script Trace]: PREV: done"});
}

// Scripts have no newproxy, so a finaliser of their own is never left for
// the close, after the title's engine has gone: the script fails where it
// asks for one, with its trace, and the title ends normally.
TEST(ScriptFinaliserAtExit, AScriptCannotLeaveAFinaliserForTheClose)
{
    const hostrun::HostResult result = runScript("gc-at-exit.lua", 600);
    ASSERT_EQ(result.status, 0) << result.output;
    hostrun::expectInOrder(result.output, {"attempt to call global 'newproxy' (a nil value)"});
    EXPECT_EQ(result.output.find("GC exit"), std::string::npos) << result.output;
}

} // namespace
} // namespace script_held_objects_test

#endif // STORYBOOK_MODULE
