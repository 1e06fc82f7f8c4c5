#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/ScriptPatterns.h"
#include "ScriptManager/lua_tinker.h"

#include "GEBase/Singleton.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "PrecompiledLua.h"
#include "ScratchDir.h"
#include "SpecialFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

namespace {

const std::string kScripts = std::string(SB_TEST_DIR) + "/scripts/";

class ScriptApi : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(crim::cmInit(), 0);
        L = crim::_internal::_current_lua_context();
        ::testing::internal::CaptureStdout();
    }

    void TearDown() override
    {
        fputs(::testing::internal::GetCapturedStdout().c_str(), stderr);
        EXPECT_EQ(crim::cmUninit(), 0);
        EXPECT_EQ(crim::memUsed, 0u);
    }

    // Everything traced since the last call. It is echoed to standard error:
    // GoogleTest's own failure lines go to the captured standard output.
    std::string output()
    {
        std::string text = ::testing::internal::GetCapturedStdout();
        fputs(text.c_str(), stderr);
        ::testing::internal::CaptureStdout();
        return text;
    }

    std::string global(const char* name)
    {
        lua_getglobal(L, name);
        const char* text = lua_tostring(L, -1);
        std::string result = text                     ? text
                             : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                             : lua_isnil(L, -1)     ? "nil"
                                                    : luaL_typename(L, -1);
        lua_pop(L, 1);
        return result;
    }

    int runString(const char* code)
    {
        return crim::cmRunString(code, nullptr, nullptr, nullptr, crim::cmOnError, crim::cmOnError, nullptr);
    }

    // The only script of the default context.
    crim::_CMScript* onlyScript()
    {
        auto& scripts = crim::_Default_LuaContext.mScripts;
        return scripts.size() == 1 ? scripts.begin()->second : nullptr;
    }

    lua_State* L = nullptr;
};

TEST_F(ScriptApi, WaitFrameSkipsThatManyRuns)
{
    EXPECT_EQ(runString("step = 1 WaitFrame(1) step = 2 WaitFrame(0) step = 3"), 0);
    EXPECT_EQ(global("step"), "1");
    const char* expected[] = {"1", "2", "3"};
    for (const char* step : expected) {
        crim::cmRun(33);
        EXPECT_EQ(global("step"), step);
    }
    // The run in which the script ended also frees its record.
    EXPECT_TRUE(crim::_Default_LuaContext.mScripts.empty());
}

// The runs step the collector only while it has work; what a script drops is
// still collected over the frames after it, however still they are.
TEST_F(ScriptApi, RunsCollectWhatAScriptDropped)
{
    for (int i = 0; i < 2000; ++i)
        crim::cmRun(16);
    const size_t still = crim::memUsed;
    ASSERT_EQ(runString("local t = {} for i = 1, 20000 do t[i] = {i} end"), 0);
    ASSERT_GT(crim::memUsed, still + (512u << 10));
    int frames = 0;
    while (crim::memUsed > still + (64u << 10) && frames < 20000) {
        crim::cmRun(16);
        ++frames;
    }
    EXPECT_LE(crim::memUsed, still + (64u << 10)) << "after " << frames << " runs";
}

TEST_F(ScriptApi, WaitTimeCountsDownAndCarriesTheOvershoot)
{
    runString("WaitTime(100) resumed = GetRunTime() WaitTime(100)");
    crim::_CMScript* script = onlyScript();
    ASSERT_NE(script, nullptr);
    const int seen[] = {100, 67, 34, 1};
    for (int wait : seen) {
        EXPECT_EQ(script->mWaitMs, wait);
        crim::cmRun(33);
        EXPECT_EQ(global("resumed"), "nil");
    }
    EXPECT_EQ(script->mWaitMs, -32);
    crim::cmRun(33);
    EXPECT_EQ(global("resumed"), "132");
    EXPECT_EQ(script->mWaitMs, 68);
    crim::cmRun(33);
    EXPECT_EQ(script->mWaitMs, 35);
}

TEST_F(ScriptApi, TopLevelYieldTracesTheEntryMessageAndNeverCallsMain)
{
    EXPECT_EQ(runString("function main() mainRan = true end WaitFrame(0)"), 0);
    EXPECT_NE(output().find("ScriptManager/ScriptApi(622): [ScriptApi::cmRunFile]: Entry function[main] will not be "
                            "called!"),
              std::string::npos);
    crim::cmRun(33);
    crim::cmRun(33);
    EXPECT_EQ(global("mainRan"), "nil");
    EXPECT_TRUE(crim::_Default_LuaContext.mScripts.empty());
}

TEST_F(ScriptApi, MainRunsInsideRunFile)
{
    std::string path = kScripts + "with_main.lua";
    EXPECT_EQ(crim::cmRunFile(path.c_str(), nullptr, nullptr, nullptr, crim::cmOnError, crim::cmOnError, nullptr), 0);
    EXPECT_EQ(global("mainRan"), "1");
    EXPECT_EQ(global("source"), path);
    EXPECT_EQ(output().find("will not be called"), std::string::npos);
    crim::cmRun(33);
    EXPECT_TRUE(crim::_Default_LuaContext.mScripts.empty());
    EXPECT_EQ(global("mainRan"), "1");
}

TEST_F(ScriptApi, ErrorInMainFailsRunFileWithACallStack)
{
    std::string path = kScripts + "failing_main.lua";
    EXPECT_EQ(crim::cmRunFile(path.c_str(), nullptr, nullptr, nullptr, crim::cmOnError, crim::cmOnError, nullptr), 1);
    std::string text = output();
    EXPECT_NE(text.find("failing_main.lua:3: attempt to index local 't' (a nil value)"), std::string::npos) << text;
    EXPECT_NE(text.find("\t<call stack>"), std::string::npos) << text;
    EXPECT_NE(text.find("failing_main.lua : line 1]"), std::string::npos) << text;

    // Queued by RunFile, the failure is traced by the run that starts it.
    lua_pushstring(L, path.c_str());
    lua_setglobal(L, "failing");
    runString("RunFile(failing)");
    crim::cmRun(33);
    EXPECT_NE(output().find("cmRunFile failed: " + path + "\n"), std::string::npos);
}

TEST_F(ScriptApi, SyntaxErrorReachesTheLoadErrorHandler)
{
    std::string path = kScripts + "syntax_error.lua";
    EXPECT_EQ(crim::cmRunFile(path.c_str(), nullptr, nullptr, nullptr, crim::cmOnError, crim::cmOnError, nullptr), 0);
    EXPECT_NE(output().find("syntax_error.lua:2: ')' expected near '='"), std::string::npos);
    EXPECT_EQ(crim::cmRunFile("/nonexistent.lua", nullptr, nullptr, nullptr, crim::cmOnError, nullptr, nullptr), 0);
    EXPECT_NE(output().find("cannot open /nonexistent.lua"), std::string::npos);
    crim::cmRun(33);
    EXPECT_TRUE(crim::_Default_LuaContext.mScripts.empty());
}

// Every way a script file is loaded (a run, a compile, the base library's
// dofile and loadfile) reads through the module's checked reader: a named
// pipe, a link to the zero device or a folder as the script is refused at
// once, the pipe and the device with a line that names the file.
TEST_F(ScriptApi, ScriptsThatAreNotRegularFilesAreRefusedAtOnce)
{
    scratch::ScratchDir dir("sbscript");
    struct Load {
        const char* name;
        std::function<bool(const std::string& path)> load;
    };
    const Load loads[] = {
        // Its result is 0 whether the load fails or not: the trace tells.
        {"cmRunFile",
         [](const std::string& path) {
             crim::cmRunFile(path.c_str(), nullptr, nullptr, nullptr, crim::cmOnError, nullptr, nullptr);
             return false;
         }},
        {"cmCompileSource", [](const std::string& path) { return crim::cmCompileSource(path.c_str()) != nullptr; }},
        {"loadfile", [this](const std::string&) {
             return runString("loaded = loadfile(target) ~= nil") == 0 && global("loaded") == "true";
         }},
        {"dofile", [this](const std::string&) {
             return runString("ok = pcall(dofile, target)") == 0 && global("ok") == "true";
         }},
    };
    for (const special::Kind& kind : special::kKinds) {
        for (const Load& load : loads) {
            // A name of its own: the same refusal twice in a row is traced once.
            const std::string path = dir.path() + "/" + load.name + ".lua";
            ASSERT_TRUE(kind.make(path)) << kind.name;
            lua_pushstring(L, path.c_str());
            lua_setglobal(L, "target");
            bool blocked = false;
            EXPECT_FALSE(special::runBounded(path, [&] { return load.load(path); }, &blocked))
                << load.name << " on a " << kind.name;
            EXPECT_FALSE(blocked) << load.name << " on a " << kind.name;
            const std::string text = output();
            // A folder is left to the loader's caller, as a missing file is.
            if (strcmp(kind.name, "folder") != 0) {
                EXPECT_NE(text.find(path + " cannot be read: not a regular file"), std::string::npos)
                    << load.name << " on a " << kind.name << ": " << text;
            }
            crim::cmRun(33);
            std::filesystem::remove(path);
        }
    }
}

// The loader skips a first line that starts with '#' as the library's own
// does, and keeps the line numbers of what follows.
TEST_F(ScriptApi, AFirstLineStartingWithAHashIsSkipped)
{
    scratch::ScratchDir dir("sbscript");
    const std::string path = dir.path() + "/hashed.lua";
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("#!/usr/bin/lua\nhashed = 1\nerror('line three')\n", f);
    fclose(f);
    lua_pushstring(L, path.c_str());
    lua_setglobal(L, "target");
    runString("ok, message = pcall(dofile, target)");
    EXPECT_EQ(global("hashed"), "1");
    EXPECT_EQ(global("message"), path + ":3: line three");
}

TEST_F(ScriptApi, CloseCallsOnTerminateOnceAndTheRunFreesTheRecord)
{
    runString("closed = 0 function onTerminate() closed = closed + 1 end WaitFrame(5)");
    crim::_CMScript* script = onlyScript();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(crim::cmClose(script), 0);
    EXPECT_EQ(crim::cmClose(script), 0);
    EXPECT_EQ(global("closed"), "1");
    EXPECT_EQ(crim::_Default_LuaContext.mScripts.size(), 1u);
    crim::cmRun(33);
    EXPECT_TRUE(crim::_Default_LuaContext.mScripts.empty());
    EXPECT_EQ(global("closed"), "1");
}

TEST_F(ScriptApi, RunFilesStartInOrderAtTheEndOfTheRun)
{
    std::string code = "queuedLater = '" + kScripts + "c.lua' RunFile('" + kScripts + "a.lua') RunFile('" + kScripts +
                       "b.lua')";
    runString(code.c_str());
    EXPECT_EQ(global("order"), "nil");
    crim::cmRun(33);
    EXPECT_EQ(global("order"), "ab");
    // What a started file queued in that step is dropped with the list.
    crim::cmRun(33);
    EXPECT_EQ(global("order"), "ab");
}

TEST_F(ScriptApi, TerminateEndsTheScriptAtItsNextRun)
{
    runString("Terminate() after = true");
    EXPECT_NE(onlyScript(), nullptr);
    crim::cmRun(33);
    EXPECT_EQ(global("after"), "nil");
    EXPECT_EQ(onlyScript(), nullptr);
}

TEST_F(ScriptApi, FunctionsWithoutAScriptOrANumberReturnAtOnce)
{
    runString("a = GetRunTime() b = GetSourceFile() WaitFrame('x') WaitTime() c = type(GetElapsedTime())");
    EXPECT_EQ(global("a"), "0");
    EXPECT_EQ(global("b"), "");
    EXPECT_EQ(global("c"), "number");
    luaL_dostring(L, "d = GetRunTime() WaitFrame(1) Terminate() e = 2");
    EXPECT_EQ(global("d"), "nil");
    EXPECT_EQ(global("e"), "2");
}

TEST_F(ScriptApi, TracePrintMatchesEachConversionToItsArgument)
{
    struct Case {
        const char* call;
        const char* traced;
    };
    const Case cases[] = {
        {"TracePrint('%d %s', 3.7, 'x')", "[Script Trace]: 3 x\n"},
        {"TracePrint('%d and %s')", "[Script Trace]: %d and %s\n"},
        {"TracePrint('%5.1f|%x|%d|%s', 2.5, 255, true, 1.5)", "[Script Trace]: "
                                                              "  2.5|ff|1|1.5\n"},
        {"TracePrint('100%% %ld', -2)", "[Script Trace]: 100% -2\n"},
    };
    for (const auto& c : cases) {
        output();
        runString(c.call);
        EXPECT_EQ(output(), c.traced) << c.call;
    }

    const Case refused[] = {
        {"TracePrint('%s', {})", "%s does not take a table (argument 1)"},
        {"TracePrint('%d', 'x')", "%d does not take a string (argument 1)"},
        {"TracePrint('%n', 1)", "%n is not allowed"},
        {"TracePrint('%*d', 1, 2)", "%* is not allowed"},
        {"TracePrint('%p', 1)", "%p does not take a number"},
        {"TracePrint('%d %d', 1)", "no argument for %d"},
        {"TraceBreak('%s', print)", "TraceBreak: %s does not take a function"},
    };
    for (const auto& c : refused) {
        std::string code = std::string("ok, err = pcall(function() ") + c.call + " end)";
        runString(code.c_str());
        EXPECT_EQ(global("ok"), "false") << c.call;
        EXPECT_NE(global("err").find(c.traced), std::string::npos) << c.call << ": " << global("err");
        EXPECT_EQ(output(), "");
    }
}

// A trace line holds 899 characters: a wider field is refused before the C
// library builds it (a precision of 222222222 once cost 888 MB a call).
TEST_F(ScriptApi, TracePrintRefusesFieldsWiderThanATraceLine)
{
    struct Case {
        const char* format;
        const char* refusal;   // null: formatted
    };
    const Case cases[] = {
        {"%.222222222f", "%.222222222f is wider than a trace line"},
        {"%222222222d", "%222222222d is wider than a trace line"},
        {"%-222222222s", "%-222222222s is wider than a trace line"},
        {"%900d", "%900d is wider than a trace line"},
        {"%.900e", "%.900e is wider than a trace line"},
        {"%1.99999999999999999999g", "%1.99999999999999999999g is wider than a trace line"},
        {"%899d", nullptr},
        {"%.899f", nullptr},
        {"%10.3f", nullptr},
    };
    for (const Case& c : cases) {
        output();
        std::string code = std::string("ok, err = pcall(function() TracePrint('") + c.format + "', 1) end)";
        runString(code.c_str());
        const std::string traced = output();
        if (c.refusal) {
            EXPECT_EQ(global("ok"), "false") << c.format;
            EXPECT_NE(global("err").find(std::string("TracePrint: ") + c.refusal), std::string::npos)
                << c.format << ": " << global("err");
            EXPECT_EQ(traced, "") << c.format;
        } else {
            EXPECT_EQ(global("ok"), "true") << c.format << ": " << global("err");
            EXPECT_EQ(traced.rfind("[Script Trace]: ", 0), 0u) << c.format;
        }
    }
    output();
    runString("TracePrint('%899d', 1)");
    EXPECT_EQ(output(), "[Script Trace]: " + std::string(898, ' ') + "1\n");
}

TEST_F(ScriptApi, TracePrintCutsLongMessages)
{
    runString("TracePrint('%s', string.rep('y', 2000))");
    std::string text = output();
    EXPECT_EQ(text, "[Script Trace]: " + std::string(899, 'y') + "\n");
}

TEST_F(ScriptApi, TraceBreakWaitsForTheBreakButton)
{
    GamePad& pad = Singleton<InputManager, Tag_Singleton_Auto>::instance().getGamePad();
    pad.setKeyValue(0);
    std::thread press([&pad] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pad.setKeyValue(0x10);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pad.setKeyValue(0x1010);
    });
    runString("TraceBreak('at %d', 7) after = true");
    press.join();
    EXPECT_EQ(global("after"), "true");
    EXPECT_EQ(output(), "[Script Trace]: at 7\n[Script] break...\n[Script] continue...\n");

    // Without a message it only breaks; the button still down ends it at once.
    runString("TraceBreak()");
    EXPECT_EQ(output(), "[Script] break...\n[Script] continue...\n");
    pad.setKeyValue(0);
}

TEST_F(ScriptApi, HostScriptsInABank)
{
    crim::_CMBank* bank = crim::cmCreateBank();
    crim::_CMScript* script = crim::cmCreateThread();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(crim::cmRunString("n = 0 while true do n = n + 1 WaitFrame(0) end", nullptr, script, bank,
                                crim::cmOnError, crim::cmOnError, nullptr),
              0);
    ASSERT_EQ(bank->size(), 1u);
    EXPECT_TRUE(crim::cmIsYield(script));
    EXPECT_FALSE(crim::cmIsDead(script));
    // A suspended script cannot be started again.
    EXPECT_EQ(crim::cmRunString("x = 1", nullptr, script, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(crim::cmRunScript(bank, 16), 1);
    EXPECT_EQ(crim::cmRunScript(script, 16), 0);
    EXPECT_EQ(crim::cmResume(script), 1);
    EXPECT_EQ(global("n"), "4");
    EXPECT_EQ(script->mRunTime, 32);
    // Host scripts are not run by the context.
    crim::cmRun(16);
    EXPECT_EQ(global("n"), "4");
    crim::cmDestroyBank(bank);
    EXPECT_EQ(crim::cmRunScript(static_cast<crim::_CMScript*>(nullptr), 16), 1);
}

TEST_F(ScriptApi, AFailedHostScriptIsDeadAndReleased)
{
    crim::_CMScript* script = crim::cmCreateThread();
    crim::cmRunString("WaitFrame(0) error('late')", nullptr, script, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(crim::cmIsDead(script));
    crim::cmRunScript(script, 16);
    EXPECT_TRUE(crim::cmIsDead(script));
    EXPECT_EQ(crim::cmRunScript(script, 16), 1);

    // A failing entry function releases the thread at once.
    crim::_CMScript* other = crim::cmCreateThread();
    EXPECT_EQ(crim::cmRunString("function main() error('in main') end", nullptr, other, nullptr, nullptr,
                                crim::cmOnError, nullptr),
              1);
    EXPECT_TRUE(crim::cmIsDead(other));
    EXPECT_NE(output().find("in main"), std::string::npos);
    crim::cmClose(script);
    crim::cmClose(other);
}

// An error raised where a script runs as a coroutine is reported with its
// call stack: at the start, at a resume by its host and at a resume by the
// context's run.
TEST_F(ScriptApi, ErrorsOfCoroutinesAreReported)
{
    EXPECT_EQ(runString("error('at the start')"), 0);
    std::string out = output();
    EXPECT_NE(out.find("at the start"), std::string::npos) << out;
    EXPECT_NE(out.find("will not be called"), std::string::npos) << out;

    crim::_CMScript* script = crim::cmCreateThread();
    crim::cmRunString("WaitFrame(0) local function deeper() error('by the host') end deeper()", nullptr, script,
                      nullptr, nullptr, nullptr, nullptr);
    output();
    crim::cmRunScript(script, 16);
    EXPECT_TRUE(crim::cmIsDead(script));
    out = output();
    EXPECT_NE(out.find("by the host"), std::string::npos) << out;
    EXPECT_NE(out.find("\t<call stack>"), std::string::npos) << out;
    EXPECT_NE(out.find("\tdeeper() : line 1"), std::string::npos) << out;
    crim::cmClose(script);

    EXPECT_EQ(runString("WaitFrame(0) error('by the run')"), 0);
    output();
    crim::cmRun(16);
    out = output();
    EXPECT_NE(out.find("by the run"), std::string::npos) << out;
    EXPECT_EQ(crim::_Default_LuaContext.mScripts.size(), 0u);

    // An ending without an error says nothing.
    EXPECT_EQ(runString("WaitFrame(0)"), 0);
    output();
    crim::cmRun(16);
    EXPECT_EQ(output(), "");
}

TEST_F(ScriptApi, CompileSourceRunsTheChunkOnce)
{
    std::string path = kScripts + "with_main.lua";
    crim::_CMScript* script = crim::cmCompileSource(path.c_str());
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->mSource, path);
    EXPECT_EQ(global("source"), path);
    EXPECT_EQ(global("mainRan"), "nil");
    EXPECT_TRUE(crim::cmIsDead(script));
    crim::cmClose(script);

    std::string broken = kScripts + "syntax_error.lua";
    EXPECT_EQ(crim::cmCompileSource(broken.c_str()), nullptr);
    EXPECT_EQ(crim::cmCompileSource(nullptr), nullptr);
    EXPECT_EQ(crim::cmRunFile(nullptr, nullptr, nullptr, nullptr, crim::cmOnError, crim::cmOnError, nullptr), 1);

    crim::_CMScript* fresh = crim::cmCreateThread();
    EXPECT_TRUE(crim::cmIsValid(fresh));
    EXPECT_FALSE(crim::cmIsYield(fresh));
    EXPECT_EQ(crim::cmResume(fresh), 1);
    crim::cmClose(fresh);
}

crim::_CMScript* gSelf = nullptr;

int closeSelf(lua_State*)
{
    crim::cmClose(gSelf);
    return 0;
}

TEST_F(ScriptApi, AScriptClosedFromItsOwnRunEndsSafely)
{
    crim::cmRegisterRawFunction("closeSelf", closeSelf);
    // A host script: its record is freed once the run returns.
    gSelf = crim::cmCreateThread();
    crim::cmRunString("WaitFrame(0) closeSelf() WaitFrame(0)", nullptr, gSelf, nullptr, nullptr, nullptr, nullptr);
    crim::cmRunScript(gSelf, 16);

    // A context script: detached at once, freed by the next run.
    runString("closed = 0 function onTerminate() closed = closed + 1 end WaitFrame(0) closeSelf() WaitFrame(0)");
    gSelf = onlyScript();
    ASSERT_NE(gSelf, nullptr);
    crim::cmRun(16);
    EXPECT_EQ(global("closed"), "1");
    crim::cmRun(16);
    EXPECT_TRUE(crim::_Default_LuaContext.mScripts.empty());
}

TEST_F(ScriptApi, UserDataAndGlobalMethods)
{
    int value = 0;
    crim::cmRegisterGlobalMethod("yes", [] { return true; });
    crim::cmRunString("r = yes() u = name_userData", nullptr, nullptr, nullptr, nullptr, nullptr, &value);
    EXPECT_EQ(global("r"), "true");
    lua_getglobal(L, SCRIPT_USER_DATA_NAME);
    EXPECT_EQ(lua_touserdata(L, -1), &value);
    lua_pop(L, 1);
}

TEST_F(ScriptApi, ContextsHaveTheirOwnStateAndScripts)
{
    crim::_CMContext* context = crim::cmCreateContext(nullptr);
    ASSERT_NE(context, nullptr);
    EXPECT_STREQ(crim::cmGetName(context), "<noname>");
    crim::cmMakeCurrent(context);
    EXPECT_EQ(crim::cmGetCurrentContext(), context);
    runString("n = 1 WaitFrame(0) n = 2 WaitFrame(0)");
    crim::cmRun(16);
    lua_State* other = crim::_internal::_current_lua_context();
    lua_getglobal(other, "n");
    EXPECT_EQ(lua_tointeger(other, -1), 2);
    lua_getglobal(other, "math");
    EXPECT_TRUE(lua_isnil(other, -1));
    lua_pop(other, 2);
    crim::cmDestroyContext(context);
    EXPECT_EQ(crim::cmGetCurrentContext(), &crim::_Default_LuaContext);
    EXPECT_STREQ(crim::cmGetName(nullptr), "<default>");
    EXPECT_EQ(global("n"), "nil");
}

TEST_F(ScriptApi, ValueClassesOfEveryScript)
{
    struct Case {
        const char* code;
        const char* result;
    };
    const Case cases[] = {
        {"local v = Vector3(1, 2, 3) r = v.x .. ',' .. v.y .. ',' .. v.z", "1,2,3"},
        // The three-float constructor also serves a call without arguments.
        {"local v = Vector3() r = v.x .. ',' .. v.y .. ',' .. v.z", "0,0,0"},
        {"local v = Vector4() v.w = 2.5 r = v.x .. ',' .. v.w", "0,2.5"},
        {"local v = Vector2(4, 5) v.y = v.x * 2 r = v.y", "8"},
        {"local b = Aabb2(Vector2(1, 2), Vector2(3, 4)) r = b.min.y .. ',' .. b.max.x", "2,3"},
        {"local b = Aabb2(Vector2(1, 2), Vector2(3, 4)) b.max = Vector2(7, 8) r = b.max.y", "8"},
    };
    for (const auto& c : cases) {
        runString(c.code);
        EXPECT_EQ(global("r"), c.result) << c.code;
    }
    runString("ok, err = pcall(function() return Aabb2(1, 2) end)");
    EXPECT_EQ(global("ok"), "false");
    EXPECT_NE(global("err").find("no class at first argument"), std::string::npos);
    runString("ok, err = pcall(function() local b = Aabb2(Vector2(0, 0), Vector2(1, 1)) b.min = 3 end)");
    EXPECT_EQ(global("ok"), "false");
}

TEST_F(ScriptApi, ReportMemory)
{
    EXPECT_GT(crim::memUsed, 0u);
    crim::cmReportMemory();
    EXPECT_NE(output().find("ScriptManager/ScriptApi(326): Script memory used 0.0"), std::string::npos);
}

// Runs cmExecute with the working directory at dir.
class ScriptApiStartup : public ScriptApi {
protected:
    void SetUp() override
    {
        ASSERT_NE(getcwd(mSaved, sizeof(mSaved)), nullptr);
        ScriptApi::SetUp();
    }
    void TearDown() override
    {
        ScriptApi::TearDown();
        EXPECT_EQ(chdir(mSaved), 0);
    }
    char mSaved[4096];
};

// The sample's scripts call the stage's functions, which the stage registers
// before the start-up script runs; here stand-ins answer for them.
const char kStageStandIns[] = R"(
ISSND_PACKAGE_TYPE_UI = 1
Event_SeqEnd = 4
function ISCore_GetBookName() return "Sample" end
function ISSnd_PlaySequence() return { getType = function() return 0 end } end
function ISCore_PlayInteractable() end
)";

TEST_F(ScriptApiStartup, SampleStartsItsCoroutineFromInitialize)
{
    ASSERT_EQ(chdir((std::string(SB_SOURCE_DIR) + "/sample").c_str()), 0);
    lua_tinker::dostring(crim::_internal::_current_lua_context(), kStageStandIns);
    EXPECT_EQ(crim::cmExecute(), 0);
    EXPECT_EQ(output(), "[Script Trace]: ScriptApi: Initialize\n[Script Trace]: ScriptApi: book Sample\n");
    int runs = 0;
    std::string text;
    while (runs < 20 && text.find("finished") == std::string::npos) {
        crim::cmRun(33);
        ++runs;
        text += output();
    }
    EXPECT_EQ(runs, 10);
    EXPECT_NE(text.find("[Script Trace]: Sample: waiting 3 frames\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Script Trace]: Sample: finished after 264 ms\n"), std::string::npos) << text;
    crim::cmRun(33);
    EXPECT_TRUE(crim::_Default_LuaContext.mScripts.empty());
}

TEST_F(ScriptApiStartup, MissingStartupScriptIsReportedAndStartupGoesOn)
{
    ASSERT_EQ(chdir(SB_TEST_DIR), 0);
    EXPECT_EQ(crim::cmExecute(), 0);
    std::string text = output();
    EXPECT_NE(text.find("cannot open Data/System/ScriptApi.lua"), std::string::npos) << text;
    EXPECT_NE(text.find("lua_tinker::call() attempt to call global `Initialize' (not a function)"), std::string::npos);
}

// The default state closes after the title's objects have gone. No script
// can give a value a finaliser of its own, so whatever the collector holds
// when the state closes (a cycle left open by a large heap, objects dropped
// in a coroutine or held by a weak table) only the classes' destructors run
// in the close, and none of the title's functions.
struct TitleObject {
    int uses = 0;
};
TitleObject* gTitleObject = nullptr;
bool gNativeCalled = false;

int UseTitleObject(lua_State*)
{
    gNativeCalled = true;
    ++gTitleObject->uses;
    return 0;
}

struct Counted {
    ~Counted() { ++destroyed; }
    static int destroyed;
};
int Counted::destroyed = 0;

TEST(ScriptApiClose, OnlyTheClassesDestructorsRunAtTheClose)
{
    for (int tables : {20000, 2000000}) {
        ASSERT_EQ(crim::cmInit(), 0);
        lua_State* L = crim::_internal::_current_lua_context();
        crim::cmRegisterRawFunction("UseTitleObject", UseTitleObject);
        lua_tinker::class_add<Counted>(L, "Counted");
        lua_tinker::class_con<Counted>(L, lua_tinker::constructor<Counted>);
        gTitleObject = new TitleObject();
        Counted::destroyed = 0;
        ::testing::internal::CaptureStdout();
        const std::string setup =
            "local n = " + std::to_string(tables) +
            "\n"
            "wide = {} for i = 1, n do wide[i] = {} end\n"
            "proxy = tostring(newproxy)\n"
            "refused = tostring(pcall(function() getmetatable(Counted()).__gc = UseTitleObject end))\n"
            "__u64 = { __gc = UseTitleObject }\n"
            "weak = setmetatable({}, { __mode = 'v' }) weak[1] = Counted()\n"
            "local co = coroutine.create(function() local c = Counted() coroutine.yield() end)\n"
            "coroutine.resume(co)\n"
            "held = Counted()\n"
            "string.kept = Counted()\n"
            "WaitFrame(1000)\n";
        ASSERT_EQ(crim::cmRunString(setup.c_str(), nullptr, nullptr, nullptr, crim::cmOnError, crim::cmOnError,
                                    nullptr),
                  0);
        // The collector mid-cycle: the per-frame steps have begun on the heap.
        for (int frame = 0; frame < 5; ++frame)
            crim::cmRun(16);
        lua_getglobal(L, "proxy");
        EXPECT_STREQ(lua_tostring(L, -1), "nil");
        lua_getglobal(L, "refused");
        EXPECT_STREQ(lua_tostring(L, -1), "false");
        lua_pop(L, 2);
        lua_tinker::detail::push_u64(L, 5);
        lua_setglobal(L, "big");
        EXPECT_EQ(gTitleObject->uses, 0);
        delete gTitleObject;
        gTitleObject = nullptr;

        EXPECT_EQ(crim::cmUninit(), 0);
        const std::string text = ::testing::internal::GetCapturedStdout();
        fputs(text.c_str(), stderr);
        EXPECT_FALSE(gNativeCalled) << tables;
        EXPECT_EQ(Counted::destroyed, 5) << tables;
        EXPECT_EQ(crim::memUsed, 0u);
    }
}

// newproxy is no function of the scripts', in the default state or another.
TEST(ScriptApiClose, ScriptsHaveNoProxies)
{
    ASSERT_EQ(crim::cmInit(), 0);
    crim::_CMContext* context = crim::cmCreateContext("other");
    for (lua_State* L : {crim::_Default_LuaContext.mState, context->mState}) {
        lua_getglobal(L, "newproxy");
        EXPECT_TRUE(lua_isnil(L, -1));
        lua_pop(L, 1);
    }
    crim::cmDestroyContext(context);
    EXPECT_EQ(crim::cmUninit(), 0);
}

// The runs' collector step is protected: a finaliser that fails there is a
// script error with a trace line, and the runs go on. No script can make
// one any more; a native one stands in for whatever the collector runs.
TEST_F(ScriptApi, AFinaliserThatFailsInTheCollectorStepIsTracedAndTheRunsGoOn)
{
    ASSERT_EQ(luaL_dostring(L, "return function() error('boom from a finaliser') end"), 0);
    for (int i = 0; i < 3; ++i) {
        lua_newuserdata(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -3);
        lua_setfield(L, -2, "__gc");
        lua_setmetatable(L, -2);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    std::string text;
    for (int frame = 0; frame < 20000 && text.find("boom") == std::string::npos; ++frame) {
        crim::cmRun(16);
        text += output();
    }
    const size_t line = text.find("[Script] error in the collector's step: ");
    ASSERT_NE(line, std::string::npos) << text;
    EXPECT_NE(text.find(":1: boom from a finaliser\n", line), std::string::npos) << text;
    ASSERT_EQ(runString("after = 1 WaitFrame(1) after = 2"), 0);
    for (int frame = 0; frame < 100; ++frame)
        crim::cmRun(16);
    EXPECT_EQ(global("after"), "2");
}

// How deep the matcher may nest for a pattern: one level for each capture
// bracket and each repeated single-character item, whatever the item is.
TEST(ScriptPatterns, NestingCountsCapturesAndRepeatedItems)
{
    struct Case {
        std::string pattern;
        bool anchored;
        int nesting;
    };
    const Case cases[] = {
        {"abc", true, 0},
        {"a?b*c+d-e", true, 4},
        {"(a)(b)", true, 4},
        {"()a", true, 1},
        {"%a+%d?%%-", true, 3},
        {"[a-z]+", true, 1},
        {"[a-z]", true, 0},
        {"[]]*", true, 1},
        {"[^]]-x", true, 1},
        {"[%]]?", true, 1},
        {"[a-", true, 0},       // malformed: the matcher stops there
        {"a?[", true, 1},
        {"%b()+", true, 0},     // '+' is a character of its own after a balance
        {"%f[%w]%w+", true, 1},
        {"(a)%1*", true, 2},    // '*' is a character after a back reference
        {"a.-$", true, 1},
        {"^a?", true, 1},
        {"^*", true, 0},
        {"^*", false, 1},       // gmatch takes '^' as a character
        {"%", true, 0},
        {std::string("a?\0b?", 5), true, 1}, // the matcher stops at a zero byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(crim::patternNesting(c.pattern.data(), c.pattern.size(), c.anchored), c.nesting) << c.pattern;
}

// Every function of the string library that takes a pattern refuses one
// that could nest past the matcher's bound with a script error, before the
// matcher runs; patterns within it, and plain searches, work as ever.
TEST_F(ScriptApi, PatternsTooDeepForTheMatcherAreAScriptError)
{
    struct Case {
        const char* code;
        const char* result;
    };
    const Case cases[] = {
        {"r = select(2, pcall(string.find, string.rep('a', 200000), string.rep('a?', 200000) .. 'b'))",
         "bad argument #2 to '?' (pattern too complex)"},
        {"r = select(2, pcall(function() return string.find('aab', string.rep('a?', 201) .. 'b') end))",
         "bad argument #2 to 'find' (pattern too complex)"},
        {"r = string.find('aab', string.rep('a?', 200) .. 'b')", "1"},
        {"r = tostring(string.find('aab', string.rep('a?', 1000), 1, true))", "nil"},
        {"r = tostring(string.find('a)', string.rep(')', 300)))", "nil"},
        {"r = tostring(pcall(string.match, 'a', string.rep('(a)', 101)))", "false"},
        {"r = tostring(pcall(string.match, 'abc', string.rep('[a-c]-', 201)))", "false"},
        {"r = tostring(string.match('abc', string.rep('[a-c]-', 200) .. '$'))", "abc"},
        {"r = tostring(string.match(string.rep('x', 300), string.rep('%a', 300)) ~= nil)", "true"},
        {"r = tostring(pcall(string.match, 'x', string.rep('%a*', 201)))", "false"},
        {"r = tostring(string.find(string.rep('%', 300), string.rep('%%', 300)))", "1"},
        {"r = select(2, pcall(function() return ('aaa'):gsub(string.rep('a?', 201), 'x') end))",
         "bad argument #1 to 'gsub' (pattern too complex)"},
        {"r = tostring(pcall(string.gmatch, 'aaa', string.rep('a?', 201)))", "false"},
        {"r = string.gsub('hello world', '(%w+)', '<%1>')", "<hello> <world>"},
        {"r = '' for w in string.gmatch('one two', '%a+') do r = r .. w .. ';' end", "one;two;"},
        {"r = string.match('key = value', '^(%w+)%s*=%s*(%w+)$')", "key"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(runString(c.code), 0) << c.code;
        EXPECT_NE(global("r").find(c.result), std::string::npos) << c.code << " -> " << global("r");
    }
    // Outside pcall it ends the script with its trace line.
    runString("string.find('a', string.rep('a*', 300)) reached = true");
    EXPECT_NE(output().find("pattern too complex"), std::string::npos);
    EXPECT_EQ(global("reached"), "nil");
}

// Every function a script reaches that matches a pattern refuses one too
// deep for the matcher, under whatever name the string library or a
// string's method call gives it (gfind is gmatch's old name, a function of
// its own): the walk meets each one the library holds, in every context.
TEST_F(ScriptApi, EveryStringFunctionThatMatchesRefusesATooDeepPattern)
{
    const char kWalk[] = R"(
        local subject = string.rep('a', 200000)
        local deep = string.rep('a?', 200000) .. 'b'
        verdicts = {}
        local function try(key, f, ...)
            local ok, r = pcall(f, ...)
            if ok and type(r) == 'function' then ok, r = pcall(r) end
            verdicts[key] = not ok and string.find(tostring(r), 'pattern too complex', 1, true) and 'refused' or 'ran'
        end
        for _, library in ipairs({string, getmetatable('').__index}) do
            for name, f in pairs(library) do
                try('call ' .. name, f, subject, deep)
                try('method ' .. name, function() return subject[name](subject, deep) end)
            end
        end)";
    // What takes no pattern, however it is called.
    const std::set<std::string> plain = {"byte", "char", "dump", "format", "len",
                                         "lower", "rep", "reverse", "sub", "upper"};
    crim::_CMContext* other = crim::cmCreateContext("other");
    for (crim::_CMContext* context : {&crim::_Default_LuaContext, other}) {
        crim::cmMakeCurrent(context);
        lua_State* state = context->mState;
        ASSERT_EQ(runString(kWalk), 0);
        std::map<std::string, std::string> verdicts;
        lua_getglobal(state, "verdicts");
        ASSERT_TRUE(lua_istable(state, -1)) << output();
        for (lua_pushnil(state); lua_next(state, -2); lua_pop(state, 1))
            verdicts[lua_tostring(state, -2)] = lua_tostring(state, -1);
        lua_pop(state, 1);
        for (const char* matcher : {"find", "match", "gmatch", "gfind", "gsub"}) {
            EXPECT_EQ(verdicts["call " + std::string(matcher)], "refused") << matcher;
            EXPECT_EQ(verdicts["method " + std::string(matcher)], "refused") << matcher;
        }
        for (const auto& verdict : verdicts) {
            const std::string name = verdict.first.substr(verdict.first.find(' ') + 1);
            if (!plain.count(name)) {
                EXPECT_EQ(verdict.second, "refused") << verdict.first;
            }
        }
    }
    crim::cmMakeCurrent(nullptr);
    crim::cmDestroyContext(other);
}

// unpack's count does not fit an int for bounds far apart (the library's
// own then writes past the stack): a count the stack cannot take is the
// script error "too many results to unpack", whatever the bounds and
// whichever way the script reaches unpack; other ranges unpack as ever.
TEST_F(ScriptApi, UnpackRefusesACountTheStackCannotTakeWhateverTheBounds)
{
    ASSERT_EQ(runString("function join(...) local s = '' for i = 1, select('#', ...) do "
                        "s = s .. tostring((select(i, ...))) .. ';' end return s end"),
              0);
    const char kTooMany[] = "too many results to unpack";
    struct Case {
        const char* code;
        const char* result;
    };
    const Case cases[] = {
        {"r = select(2, pcall(unpack, {}, -2^31, 2^31 - 1))", kTooMany},
        {"r = select(2, pcall(unpack, {}, 1, 2^31))", kTooMany},
        {"r = select(2, pcall(unpack, {}, 2^31, 2^32 + 2^31))", kTooMany},
        {"r = select(2, pcall(unpack, {}, -2^53, 2^53))", kTooMany},
        {"r = select(2, pcall(unpack, {}, 1, 1/0))", kTooMany},
        {"r = select(2, pcall(unpack, {}, -1/0, 1))", kTooMany},
        {"r = select(2, pcall(unpack, {}, 0/0, 1))", kTooMany},
        {"r = select(2, pcall(unpack, {}, 1, 0/0))", kTooMany},
        {"r = select(2, pcall(unpack, {}, 1, 8000))", kTooMany},
        // The same function by other roads.
        {"local u = (table and table.unpack) or unpack r = select(2, pcall(u, {}, -2^31, 2^31 - 1))", kTooMany},
        {"r = select(2, pcall(getfenv(0).unpack, {}, -2^31, 2^31 - 1))", kTooMany},
        {"r = select(2, pcall(coroutine.wrap(function(...) return unpack(...) end), {}, -2^31, 2^31 - 1))",
         kTooMany},
        {"r = select(2, coroutine.resume(coroutine.create(function() return unpack({}, -2^31, 2^31 - 1) end)))",
         kTooMany},
        {"r = join(unpack({'a', 'b', 'c'}))", "a;b;c;"},
        {"r = join(unpack({'a', 'b', 'c'}, 2))", "b;c;"},
        {"r = join(unpack({'a', 'b', 'c'}, 2.9, 3.5))", "b;c;"},
        {"r = join(unpack({'a'}, 3, 2))", ""},
        {"r = join(unpack({[-1] = 'm', [0] = 'z'}, -1, 0))", "m;z;"},
        {"r = join(unpack({}, 2^31 - 1, 2^31 + 1))", "nil;nil;nil;"},
        {"r = join(unpack({[2^40] = 'far'}, 2^40, 2^40))", "far;"},
        {"r = select('#', unpack({}, 1, 1000))", "1000"},
        {"r = select(2, pcall(unpack, {}, 'one'))", "bad argument #2 to '?' (number expected, got string)"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(runString(c.code), 0) << c.code << output();
        const std::string r = global("r");
        EXPECT_TRUE(*c.result ? r.find(c.result) != std::string::npos : r.empty()) << c.code << " -> " << r;
    }
    // Outside pcall it ends the script with its trace line.
    output();
    runString("unpack({}, -2^31, 2^31 - 1) reached = true");
    EXPECT_NE(output().find(kTooMany), std::string::npos);
    EXPECT_EQ(global("reached"), "nil");
}

// The system Lua loads precompiled code unverified. Every road that turns
// bytes into script code takes text only and refuses such a chunk with a
// script error, or a trace line, that names the file: the scripts'
// loadstring, load (whole or piece by piece), loadfile, dofile and RunFile,
// and the engine's own loads. string.dump still answers such a chunk; no
// road loads it.
TEST_F(ScriptApi, PrecompiledCodeIsRefusedOnEveryRoad)
{
    const std::string chunk = precompiled::dump(L, "ran = (ran or '') .. 'x'");
    ASSERT_EQ(chunk.compare(0, 4, LUA_SIGNATURE), 0);
    lua_pushlstring(L, chunk.data(), chunk.size());
    lua_setglobal(L, "chunk");
    scratch::ScratchDir dir("sbscript");
    const std::string path = dir.path() + "/compiled.lua";
    std::ofstream(path, std::ios::binary) << chunk;
    lua_pushstring(L, path.c_str());
    lua_setglobal(L, "target");
    const std::string inFile = path + ": precompiled code is refused";

    struct Case {
        const char* code;
        std::string result;
    };
    const Case cases[] = {
        {"f, r = loadstring(chunk)", "[string]: precompiled code is refused"},
        {"f, r = loadstring(chunk, '=page')", "page: precompiled code is refused"},
        {"f, r = loadstring(string.dump(function() ran = 'dumped' end))", "[string]: precompiled code is refused"},
        {"local sent f, r = load(function() if not sent then sent = true return chunk end end)",
         "(load): precompiled code is refused"},
        {"local i = 0 f, r = load(function() i = i + 1 if i <= #chunk then return chunk:sub(i, i) end end, '=bytes')",
         "bytes: precompiled code is refused"},
        {"f, r = getfenv(0).loadstring(chunk)", "[string]: precompiled code is refused"},
        {"r = select(2, coroutine.resume(coroutine.create(function() return select(2, loadstring(chunk)) end)))",
         "[string]: precompiled code is refused"},
        {"f, r = loadfile(target)", inFile},
        {"f, r = pcall(dofile, target)", inFile},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(runString(c.code), 0) << c.code << output();
        const std::string r = global("r");
        EXPECT_NE(r.find(c.result), std::string::npos) << c.code << " -> " << r;
        EXPECT_NE(global("f"), "function") << c.code;
    }
    output();
    runString("RunFile(target)");
    crim::cmRun(16);
    EXPECT_NE(output().find(inFile), std::string::npos);
    crim::cmRunFile(path.c_str(), nullptr, nullptr, nullptr, crim::cmOnError, crim::cmOnError, nullptr);
    EXPECT_NE(output().find(inFile), std::string::npos);
    EXPECT_EQ(crim::cmCompileSource(path.c_str()), nullptr);
    lua_tinker::dofile(L, path.c_str());
    EXPECT_NE(output().find(inFile), std::string::npos);
    // A string is handed over as C text: the chunk up to its first zero byte.
    crim::cmRunString(chunk.c_str(), nullptr, nullptr, nullptr, crim::cmOnError, crim::cmOnError, nullptr);
    EXPECT_NE(output().find("[string]: precompiled code is refused"), std::string::npos);
    crim::cmRun(16);
    EXPECT_EQ(global("ran"), "nil");

    // Text loads as ever, piece by piece too, and a bad piece is still the
    // reader's error.
    ASSERT_EQ(runString("local s = 'return 40 + 2' local i = 0 "
                        "r = load(function() i = i + 1 if i <= #s then return s:sub(i, i) end end)()"),
              0);
    EXPECT_EQ(global("r"), "42");
    ASSERT_EQ(runString("f, r = load(function() return {} end)"), 0);
    EXPECT_NE(global("r").find("reader function must return a string"), std::string::npos) << global("r");
}

TEST(ScriptApiState, WithoutAStateNothingRuns)
{
    EXPECT_EQ(crim::cmExecute(), 1);
    EXPECT_EQ(crim::cmUninit(), 1);
    EXPECT_EQ(crim::cmRun(16), 0);
    EXPECT_EQ(crim::cmCreateThread(), nullptr);
}

} // namespace
