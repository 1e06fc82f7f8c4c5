// Lua binding: a bound method call (o:add(1)) and a bound free function call,
// each beside a raw C API function doing the same (the raw method checks its
// object with luaL_checkudata and is found through an "__index" table).
#include "BenchMain.h"
#include "ScriptManager/lua_tinker.h"

namespace {

struct Counter {
    int add(int n) { return total += n; }
    int total = 0;
};

int g_total = 0;
int AddTotal(int n) { return g_total += n; }

const char kRawCounter[] = "RawCounter";

int RawAdd(lua_State* L)
{
    Counter* c = static_cast<Counter*>(luaL_checkudata(L, 1, kRawCounter));
    lua_pushinteger(L, c->add(static_cast<int>(luaL_checkinteger(L, 2))));
    return 1;
}

int RawNew(lua_State* L)
{
    new (lua_newuserdata(L, sizeof(Counter))) Counter();
    luaL_getmetatable(L, kRawCounter);
    lua_setmetatable(L, -2);
    return 1;
}

int RawAddTotal(lua_State* L)
{
    lua_pushinteger(L, AddTotal(static_cast<int>(luaL_checkinteger(L, 1))));
    return 1;
}

const int kCallsPerRun = 1000;

const char kScript[] = R"(
function bound_method(n) local o = bound_object; for i = 1, n do o:add(1) end end
function raw_method(n) local o = raw_object; for i = 1, n do o:add(1) end end
function bound_function(n) local f = AddTotal; for i = 1, n do f(1) end end
function raw_function(n) local f = RawAddTotal; for i = 1, n do f(1) end end
bound_object = Counter()
raw_object = RawCounter()
)";

struct State {
    State()
    {
        L = luaL_newstate();
        luaopen_base(L);
        lua_settop(L, 0);
        lua_tinker::init(L);
        lua_tinker::class_add<Counter>(L, "Counter");
        lua_tinker::class_con<Counter>(L, lua_tinker::constructor<Counter>);
        lua_tinker::class_def<Counter>(L, "add", &Counter::add);
        lua_tinker::def(L, "AddTotal", &AddTotal);

        luaL_newmetatable(L, kRawCounter);
        lua_newtable(L);
        lua_pushcfunction(L, RawAdd);
        lua_setfield(L, -2, "add");
        lua_setfield(L, -2, "__index");
        lua_pop(L, 1);
        lua_register(L, "RawCounter", RawNew);
        lua_register(L, "RawAddTotal", RawAddTotal);
        if (luaL_dostring(L, kScript) != 0) {
            fprintf(stderr, "%s\n", lua_tostring(L, -1));
            lua_pop(L, 1);
        }
    }
    ~State() { lua_close(L); }
    lua_State* L;
};

void RunLoop(benchmark::State& state, const char* function)
{
    State s;
    for (auto _ : state) {
        lua_getglobal(s.L, function);
        lua_pushinteger(s.L, kCallsPerRun);
        if (lua_pcall(s.L, 1, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(s.L, -1));
            lua_pop(s.L, 1);
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("Lua/BoundMethod", RunLoop, "bound_method");
    benchmark::RegisterBenchmark("Lua/RawMethod", RunLoop, "raw_method");
    benchmark::RegisterBenchmark("Lua/BoundFunction", RunLoop, "bound_function");
    benchmark::RegisterBenchmark("Lua/RawFunction", RunLoop, "raw_function");
    return bench::Main(argc, argv,
                       {{"bound Lua method call vs raw C function", "o:add(1) bound vs raw", "Lua/BoundMethod",
                         "Lua/RawMethod", 1.25, false},
                        {"bound Lua free function vs raw C function", "f(1) bound vs raw", "Lua/BoundFunction",
                         "Lua/RawFunction", 1.5, false}});
}
