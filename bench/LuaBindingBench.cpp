// Lua binding: a bound method call (o:add(1)) and a bound free function call,
// each beside a raw C API function doing the same (the raw method checks its
// object with luaL_checkudata and is found through an "__index" table). The
// free function is registered by pointer, the form whose calls also look the
// pointer up; the title's glue fixes its functions when compiled, one
// look-up fewer a call.
//
// Each pair is measured twice. The timed runs give a ratio of median CPU
// times, printed for information: for calls of a few dozen nanoseconds it
// swings with the machine's load. When valgrind is on the PATH, each side
// then runs in a child of its own under callgrind ("--count FUNCTION CALLS",
// in the count folder of InstructionCount.h), which counts the instructions
// of one run of calls only, the script's loop included as in the timed
// runs; the RESULT line compares those counts, which the load does not
// change, and shows the timed ratio beside them. Without valgrind the
// RESULT line says so, not met.
#include "BenchMain.h"
#include "InstructionCount.h"
#include "ScriptManager/lua_tinker.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <string>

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

// Runs the script function over calls calls; false (reported) on an error.
bool RunCalls(lua_State* L, const char* function, int calls)
{
    lua_getglobal(L, function);
    lua_pushinteger(L, calls);
    if (lua_pcall(L, 1, 0, 0) == 0)
        return true;
    fprintf(stderr, "%s: %s\n", function, lua_tostring(L, -1));
    lua_pop(L, 1);
    return false;
}

void RunLoop(benchmark::State& state, const char* function)
{
    State s;
    for (auto _ : state) {
        if (!RunCalls(s.L, function, kCallsPerRun)) {
            state.SkipWithError("the script failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}

// The calls a counting child makes in its counted run: enough that the run's
// own entry and exit are lost in them.
const int kCountedCalls = 5000;

int CountChild(const char* function, int calls)
{
    State s;
    // A first run outside the count, so that the counted one finds the
    // interpreter's strings and tables as a running title has them.
    if (!RunCalls(s.L, function, 100))
        return 1;
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    const bool ran = RunCalls(s.L, function, calls);
    CALLGRIND_DUMP_STATS_AT("calls");
    return ran ? 0 : 1;
}

// Instructions a call of the script function under callgrind, or a negative
// value when the child failed.
double InstructionsPerCall(const instr::CountFolder& folder, const char* function)
{
    const std::vector<instr::Dump> dumps = folder.count({"--count", function, std::to_string(kCountedCalls)});
    return dumps.size() == 1 ? dumps[0].instructions / kCountedCalls : -1;
}

struct Pair {
    const char* group;
    const char* label;
    const char* bound;
    const char* raw;
    const char* boundFunction;
    const char* rawFunction;
    double target;
};

const Pair kPairs[] = {
    {"bound Lua method call vs raw C function", "o:add(1) bound vs raw, median CPU time", "Lua/BoundMethod", "Lua/RawMethod",
     "bound_method", "raw_method", 1.25},
    {"bound Lua free function vs raw C function", "f(1) bound vs raw, median CPU time", "Lua/BoundFunction", "Lua/RawFunction",
     "bound_function", "raw_function", 1.5},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && strcmp(argv[1], "--count") == 0)
        return CountChild(argv[2], atoi(argv[3]));

    std::vector<bench::Ratio> ratios;
    for (const Pair& pair : kPairs) {
        benchmark::RegisterBenchmark(pair.bound, RunLoop, pair.boundFunction);
        benchmark::RegisterBenchmark(pair.raw, RunLoop, pair.rawFunction);
        ratios.push_back({pair.group, pair.label, pair.bound, pair.raw, pair.target, false, true});
    }
    std::map<std::string, double> timed;
    const int result = bench::Main(argc, argv, ratios, &timed);
    const bool counted = instr::HaveValgrind();
    std::unique_ptr<instr::CountFolder> folder;
    for (const Pair& pair : kPairs) {
        if (!bench::Selected(argc, argv, pair.bound) || !bench::Selected(argc, argv, pair.raw))
            continue;
        if (!counted) {
            printf("RESULT %-52s   ---    (target <= %.2f, instructions a call) NOT MET: valgrind is not installed\n",
                   pair.group, pair.target);
            continue;
        }
        if (!folder)
            folder = std::make_unique<instr::CountFolder>();
        const double bound = InstructionsPerCall(*folder, pair.boundFunction);
        const double raw = InstructionsPerCall(*folder, pair.rawFunction);
        if (bound <= 0 || raw <= 0) {
            printf("RESULT %-52s   ---    (target <= %.2f, instructions a call) %s\n", pair.group, pair.target,
                   instr::CountFailure("a counting run failed").c_str());
            continue;
        }
        printf("%s: instructions a call under callgrind, %.1f vs %.1f (%d calls a side)\n", pair.group, bound, raw,
               kCountedCalls);
        char wall[64] = "";
        if (timed.count(pair.bound) && timed.count(pair.raw) && timed[pair.raw] > 0)
            snprintf(wall, sizeof(wall), "; CPU time %.2fx", timed[pair.bound] / timed[pair.raw]);
        const double value = bound / raw;
        printf("RESULT %-52s %7.2fx  (target <= %.2f, instructions a call under callgrind, %.0f vs %.0f%s) %s\n",
               pair.group, value, pair.target, bound, raw, wall, value <= pair.target ? "met" : "NOT MET");
    }
    fflush(stdout);
    return result;
}
