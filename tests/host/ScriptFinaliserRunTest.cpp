// Page scripts that reach for finalisers, feed the string matcher a pattern
// too deep for it, unpack a range wider than an int or load precompiled
// code, each run as the start-up script of a title copy: every run ends
// normally with the script's trace and the players' progress saved, and
// with no report under the sanitizers.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <filesystem>
#include <string>
#include <vector>

namespace script_finaliser_run_test {
namespace {

struct Case {
    const char* script; // among the page-script fuzz target's seeds
    std::vector<std::string> lines; // in the output, in this order
};

// No script has newproxy, a class's "__gc" is neither readable nor
// writable, a pattern of 200,000 optional items is refused before the
// matcher runs (through gfind too), unpack refuses a count the stack cannot
// take, and precompiled code is refused, as a string a script loads and as
// the title's own script file; what each script does after its refusal
// still runs.
TEST(ScriptFinaliserRun, EachRunEndsWithItsTraceAndTheProgressSaved)
{
    const Case cases[] = {
        {"gc-destroyer-proxy.lua",
         {"[Script Trace]: GCX: class mt=", "destroyer=nil", "attempt to call global 'newproxy' (a nil value)"}},
        {"gc-class-replaced.lua",
         {"[Script Trace]: GCX: debug=nil", "'__gc' of a class is the binding's own: a script cannot set it"}},
        {"gc-error.lua", {"[Script Trace]: GCE: start", "attempt to call global 'newproxy' (a nil value)"}},
        {"gc-pending-20000.lua", {"attempt to call global 'newproxy' (a nil value)"}},
        {"lua-pattern-depth.lua",
         {"[Script Trace]: PAT: start", "[Script Trace]: PAT: ok=false bad argument #2 to '?' (pattern too complex)"}},
        {"gfind-depth.lua",
         {"[Script Trace]: GF: ok=false Data/System/Sample.lua:3: bad argument #2 to 'gfind' (pattern too complex)",
          "[Script Trace]: GF: done"}},
        {"unpack-overflow.lua",
         {"[Script Trace]: UNPACK: start", "[Script Trace]: UNPACK: ok=false too many results to unpack",
          "[Script Trace]: UNPACK: done"}},
        {"bytecode-upvalue-name.lua",
         {"[Script Trace]: BCU: dump",
          "[Script Trace]: BCU: crafted chunk loaded: nil [string]: precompiled code is refused"}},
        // The file itself is precompiled code; it would trace "PRE: precompiled code ran".
        {"precompiled-chunk.lua", {"Data/System/Sample.lua: precompiled code is refused\n", "Sample: Page1 intro"}},
    };
    for (const Case& c : cases) {
        const std::string title = hostrun::sampleTitleWithScript(
            hostrun::readText(std::string(SB_SOURCE_DIR) + "/tests/fuzz/seeds/LuaBindings/" + c.script));
        const std::string out = title + "/out";
        const hostrun::HostResult result = hostrun::runHost(
            HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out + " --frames 300 --quiet");
        EXPECT_EQ(result.status, 0) << c.script << "\n" << result.output;
        hostrun::expectInOrder(result.output, c.lines);
        EXPECT_EQ(result.output.find("PANIC"), std::string::npos) << c.script;
        EXPECT_EQ(result.output.find("GCX pending: finaliser runs"), std::string::npos) << c.script;
        EXPECT_EQ(result.output.find("PRE: precompiled code ran"), std::string::npos) << c.script;
        EXPECT_TRUE(std::filesystem::exists(out + "/players/1/storybook/Book.dat")) << c.script;
    }
}

} // namespace
} // namespace script_finaliser_run_test

#endif // STORYBOOK_MODULE
