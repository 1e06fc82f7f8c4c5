// Fuzz target: any bytes as a page script, run against a loaded book page in
// a running stage with a budget of steps and of memory. The page is then
// turned and the script's function "after", when it made one, runs with what
// it kept of the old page. The page is shown afresh for every input.
#include "StageFuzzSupport.h"
#include "GEBase/trace.h"
#include "IStage/ISEvent.h"
#include "ScriptManager/lua_tinker.h"

#include <cstdlib>

namespace {

// A page of each kind of object a script may hold.
const char kPage[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene>
    <Properties><Id>Page</Id><ClassOverride>ISScene</ClassOverride><Width>480</Width><Height>272</Height></Properties>
    <ISDragableControl><Properties><Id>Ball</Id><Position>10,20,0</Position></Properties></ISDragableControl>
    <ISTouchAnimation><Properties><Id>Bell</Id><Position>200,20,0</Position></Properties></ISTouchAnimation>
    <ISMediaText><Properties><Id>Story</Id><Level>0</Level></Properties></ISMediaText>
    <ISWordBuildItemOri><Properties><Id>Tile</Id></Properties></ISWordBuildItemOri>
    <XuiButton><Properties><Id>Go</Id><Width>40</Width><Height>20</Height></Properties></XuiButton>
    <Timelines>
      <NamedFrames><NamedFrame><Name>Wave</Name><Time>10</Time></NamedFrame></NamedFrames>
      <Timeline>
        <Id>Ball</Id>
        <TimelineProp>Position</TimelineProp>
        <KeyFrame><Time>0</Time><Prop>10,20,0</Prop></KeyFrame>
        <KeyFrame><Time>70</Time><Prop>400,20,0</Prop></KeyFrame>
      </Timeline>
    </Timelines>
  </XuiScene>
</XuiCanvas>
)";

// Lua instructions per input, and bytes the script may hold at once.
const int kStepBudget = 200000;
const size_t kMemoryBudget = 64u << 20;
const int kHookEvery = 1000;
const char kSavedGlobals[] = "fuzz.globals";

struct Budget {
    lua_Alloc allocate = nullptr;
    void* allocateData = nullptr;
    size_t used = 0;
    int steps = 0;
};
Budget budget;

void* BudgetedAllocate(void* data, void* block, size_t oldSize, size_t newSize)
{
    if (newSize > oldSize && budget.used + (newSize - oldSize) > kMemoryBudget)
        return nullptr;  // Lua raises its memory error
    void* result = budget.allocate(data, block, oldSize, newSize);
    if (result || newSize == 0)
        budget.used = budget.used + newSize - oldSize;
    return result;
}

void CountSteps(lua_State* L, lua_Debug*)
{
    budget.steps += kHookEvery;
    if (budget.steps > kStepBudget)
        luaL_error(L, "step budget spent");
}

lua_State* Stage()
{
    static lua_State* state = [] {
        stagefuzz::Start("fuzzluabindings", {{"Page.xui", kPage}});
        lua_State* L = crim::_internal::_current_lua_context();
        if (!L)
            abort();
        budget.allocate = lua_getallocf(L, &budget.allocateData);
        lua_setallocf(L, BudgetedAllocate, budget.allocateData);
        // A break waits for a button that never comes, a wait yields out of
        // a plain call and a file load without a name reads standard input.
        for (const char* name : {"TraceBreak", "WaitFrame", "WaitTime", "Terminate", "RunFile", "dofile", "loadfile"}) {
            lua_pushnil(L);
            lua_setglobal(L, name);
        }
        // The globals as they are, kept where scripts cannot reach them.
        if (luaL_dostring(L, "local saved = {} for k, v in pairs(_G) do saved[k] = v end return saved") != 0)
            abort();
        lua_setfield(L, LUA_REGISTRYINDEX, kSavedGlobals);
        return L;
    }();
    return state;
}

// Runs the function on the top of the stack under the budget.
void RunBudgeted(lua_State* L)
{
    budget.steps = 0;
    lua_sethook(L, CountSteps, LUA_MASKCOUNT, kHookEvery);
    if (lua_pcall(L, 0, 0, 0) != 0)
        lua_pop(L, 1);
    lua_sethook(L, nullptr, 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lua_State* L = Stage();
    stagefuzz::Show("Page.xui");
    const int top = lua_gettop(L);
    // Loaded as the title loads a page script: as text only.
    if (lua_tinker::loadbuffer(L, reinterpret_cast<const char*>(data), size, "fuzz") == 0)
        RunBudgeted(L);
    else
        lua_pop(L, 1);
    stagefuzz::Show("Empty.xui");
    lua_getglobal(L, "after");
    if (lua_isfunction(L, -1))
        RunBudgeted(L);
    else
        lua_pop(L, 1);
    lua_settop(L, top);
    // What this input made goes: its globals, its queued events, its garbage.
    lua_getfield(L, LUA_REGISTRYINDEX, kSavedGlobals);
    if (luaL_loadstring(L, "local saved = ... for k in pairs(_G) do if saved[k] == nil then _G[k] = nil end end "
                           "for k, v in pairs(saved) do _G[k] = v end") != 0)
        abort();
    lua_insert(L, -2);
    if (lua_pcall(L, 1, 0, 0) != 0)
        lua_pop(L, 1);
    lua_settop(L, top);
    ISEQueue_Clear();
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}
