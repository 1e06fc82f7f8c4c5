/*
 * Runs short Lua chunks against C++ classes and functions bound with lua_tinker, and checks both
 * what comes back and what is reported. The fixture gives each test a fresh Lua state with the
 * same few classes registered, and tests that need further classes or functions add them
 * themselves. A chunk leaves its answer in the global r, which run() returns as text, while error
 * lines arrive through the script function _ALERT in a static list that report() joins. Both r and
 * that list outlive a chunk, so a test that runs several clears them where an old value could pass
 * for a new one. Checks of the stack top show that a call, failed or not, leaves nothing behind.
 */
#include "ScriptManager/lua_tinker.h"
#include "GEBase/LiveObjects.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// The default constructor fills in 9s so that its objects cannot be mistaken for ones built from
// missing script arguments, which read as 0.
struct Vec3 {
    Vec3() : x(9), y(9), z(9) {}
    Vec3(float a, float b, float c) : x(a), y(b), z(c) {}
    float sum() const { return x + y + z; }
    void scale(float f)
    {
        x *= f;
        y *= f;
        z *= f;
    }
    float x, y, z;
};

// The 7 here and the 3 in Derived differ so that a result tells which class's member was read.
struct Base {
    int x = 7;
    int getX() const { return x; }
};

struct Derived : Base {
    int y = 3;
};

// Unrelated to Vec3, Base and Derived, so its objects serve as the wrong class wherever a check
// has to refuse one.
struct Other {
    int value = 1;
    int get() const { return value; }
};

Vec3* nullVec() { return nullptr; }
int baseX(Base* b) { return b->x; }
float addVec(const Vec3& v, float f) { return v.sum() + f; }
// Lives for the whole run, so the pointer that theDerived() hands to a script stays valid after
// the call returns.
Derived gDerived;
Derived* theDerived() { return &gDerived; }

// Owns the Lua state from SetUp to TearDown. The collected lines are static because alert() is a
// plain Lua C function and has no fixture object to reach.
class LuaTinker : public ::testing::Test {
protected:
    void SetUp() override
    {
        sLines.clear();
        // A new state has no libraries. Only the base and string ones are opened, each called as a
        // C function with its results dropped, so the stack starts empty as the later checks for a
        // top of 0 expect.
        L = luaL_newstate();
        lua_pushcfunction(L, luaopen_base);
        lua_call(L, 0, 0);
        lua_pushcfunction(L, luaopen_string);
        lua_call(L, 0, 0);
        lua_tinker::init(L);
        lua_register(L, "_ALERT", alert);

        lua_tinker::class_add<Vec3>(L, "Vec3");
        lua_tinker::class_con<Vec3>(L, lua_tinker::constructor<Vec3>);
        // Registered after the default constructor on purpose: the later one takes over, and the
        // first test depends on this order.
        lua_tinker::class_con<Vec3>(L, lua_tinker::constructor<Vec3, float, float, float>);
        lua_tinker::class_mem<Vec3>(L, "x", &Vec3::x);
        lua_tinker::class_mem<Vec3>(L, "y", &Vec3::y);
        lua_tinker::class_mem<Vec3>(L, "z", &Vec3::z);
        lua_tinker::class_def<Vec3>(L, "sum", &Vec3::sum);
        lua_tinker::class_def<Vec3>(L, "scale", &Vec3::scale);

        lua_tinker::class_add<Base>(L, "Base");
        lua_tinker::class_mem<Base>(L, "x", &Base::x);
        lua_tinker::class_def<Base>(L, "getX", &Base::getX);
        lua_tinker::class_add<Derived>(L, "Derived");
        lua_tinker::class_inh<Derived, Base>(L);
        lua_tinker::class_con<Derived>(L, lua_tinker::constructor<Derived>);
        lua_tinker::class_mem<Derived>(L, "y", &Derived::y);

        lua_tinker::class_add<Other>(L, "Other");
        lua_tinker::class_con<Other>(L, lua_tinker::constructor<Other>);
        lua_tinker::class_def<Other>(L, "get", &Other::get);

        lua_tinker::def(L, "nullVec", nullVec);
        lua_tinker::def(L, "baseX", baseX);
        lua_tinker::def(L, "addVec", addVec);
        lua_tinker::def(L, "theDerived", theDerived);
    }

    void TearDown() override { lua_close(L); }

    // Runs a chunk and returns the global "r" as text (nil when unset).
    std::string run(const char* code)
    {
        // A chunk that fails is reported, not raised, and r keeps what it had before. A stale r
        // therefore looks like a fresh result unless the test resets it or knows that it was nil.
        lua_tinker::dostring(L, code);
        lua_getglobal(L, "r");
        const char* text = lua_tostring(L, -1);
        // lua_tostring gives null for a boolean, so `r = true` would come back as "boolean"; that
        // is why scripts wrap truth values in tostring(). The text is copied before the pop, after
        // which Lua may free it.
        std::string result = text ? text : lua_isnil(L, -1) ? "nil" : luaL_typename(L, -1);
        lua_pop(L, 1);
        return result;
    }

    std::string report() const
    {
        std::string all;
        for (const auto& line : sLines)
            all += line + "\n";
        return all;
    }

    static int alert(lua_State* L)
    {
        // The argument has to be a string or a number: lua_tostring gives null for other kinds,
        // and a std::string cannot be built from null.
        sLines.push_back(lua_tostring(L, 1));
        return 0;
    }

    lua_State* L = nullptr;
    static std::vector<std::string> sLines;
};

std::vector<std::string> LuaTinker::sLines;

TEST_F(LuaTinker, LaterConstructorReplacesEarlierAndMissingArgumentsReadAsZero)
{
    EXPECT_EQ(run("local v = Vec3(1, 2, 3) r = v.x .. ',' .. v.y .. ',' .. v.z"), "1,2,3");
    // The three-float constructor runs here too, with three missing arguments read as 0. The
    // default constructor would have given 9,9,9.
    EXPECT_EQ(run("local v = Vec3() r = v.x .. ',' .. v.y .. ',' .. v.z"), "0,0,0");
    EXPECT_EQ(run("local v = Vec3(1, 2) r = v:sum()"), "3");
    EXPECT_TRUE(sLines.empty()) << report();
}

TEST_F(LuaTinker, MembersAndMethodsReachTheObject)
{
    // Scaling makes 2, 4, 6; z then becomes 10, and 2 + 4 + 10 is 16. The sum is taken natively,
    // so it shows that both changes reached the C++ object.
    EXPECT_EQ(run("local v = Vec3(1, 2, 3) v:scale(2) v.z = 10 r = v:sum()"), "16");
    EXPECT_EQ(run("local v = Vec3(1, 2, 3) r = addVec(v, 0.5)"), "6.5");
    // A method name is not overwritten through an object.
    EXPECT_EQ(run("local v = Vec3(1, 1, 1) v.sum = 5 r = type(v.sum)"), "function");
    EXPECT_TRUE(sLines.empty()) << report();
}

TEST_F(LuaTinker, InheritedMemberReturnsTheParentsDescriptor)
{
    // A variable of the parent class read through a derived object comes back as the raw
    // descriptor, a userdata, and not as 7. The object's own variable y is resolved to its value,
    // and the inherited method getX still reads the 7.
    EXPECT_EQ(run("local d = Derived() r = type(d.x)"), "userdata");
    EXPECT_EQ(run("local d = Derived() r = d.y"), "3");
    EXPECT_EQ(run("local d = Derived() r = d:getX()"), "7");
    // A derived object passes where its parent class is expected.
    EXPECT_EQ(run("r = baseX(theDerived())"), "7");
    EXPECT_TRUE(sLines.empty()) << report();
}

TEST_F(LuaTinker, NewFieldIsSharedByTheClass)
{
    // Assigning an unknown key through one object stores it in the class, so b sees what was set
    // through a.
    EXPECT_EQ(run("local a, b = Vec3(), Vec3() a.newField = 5 r = b.newField"), "5");
    // A stored object is handed back as it is, not taken for a member descriptor.
    EXPECT_EQ(run("local a = Vec3() a.other = Other() r = a.other:get()"), "1");
    EXPECT_TRUE(sLines.empty()) << report();
}

// A class with methods only resolves its objects' keys through plain tables:
// what it inherits, what a script adds, and a descriptor put into it all
// behave as in a class with member variables.
struct Leaf : Other {
    int twice() const { return 2 * value; }
};

TEST_F(LuaTinker, ClassWithoutVariablesResolvesThroughItsTable)
{
    lua_tinker::class_add<Leaf>(L, "Leaf");
    lua_tinker::class_inh<Leaf, Other>(L);
    lua_tinker::class_con<Leaf>(L, lua_tinker::constructor<Leaf>);
    lua_tinker::class_def<Leaf>(L, "twice", &Leaf::twice);

    // With value at 1, twice() gives 2 and the inherited get() gives 1.
    EXPECT_EQ(run("local l = Leaf() r = l:twice() + l:get()"), "3");
    EXPECT_EQ(run("local a, b = Leaf(), Leaf() a.shared = 4 r = b.shared"), "4");
    // A missing key read from the class global is plain nil without an error, whereas calling one
    // through an object, as below, is reported.
    EXPECT_EQ(run("r = Leaf.missing"), "nil");
    EXPECT_TRUE(sLines.empty()) << report();

    sLines.clear();
    // r is nil already from the read above, so this nil alone does not prove a failure; the report
    // checked next does.
    EXPECT_EQ(run("r = Leaf():missing()"), "nil");
    EXPECT_NE(report().find("missing"), std::string::npos) << report();
    // A variable's descriptor stored through an object is run on the next
    // read, and its check refuses an object of another class.
    sLines.clear();
    EXPECT_EQ(run("local l = Leaf() l.copied = Derived.y r = l.copied"), "nil");
    EXPECT_NE(report().find("argument 1 is not a 'Derived' object"), std::string::npos) << report();
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaTinker, MisuseRaisesALuaErrorInTheScript)
{
    struct Case {
        const char* code;
        const char* error;
    };
    // Each script must stop at its error before it assigns r. As no case sets r, it stays nil in
    // this fresh state from the first case to the last.
    const Case cases[] = {
        {"local v = Vec3() r = v.sum()", "no class at first argument. (forgot ':' expression ?)"},
        {"r = baseX(5)", "no class at first argument. (forgot ':' expression ?)"},
        {"r = Vec3.sum(Other())", "argument 1 is not a 'Vec3' object"},
        {"r = Other.get(Vec3())", "argument 1 is not a 'Other' object"},
        {"r = baseX(Other())", "argument 1 is not a 'Base' object"},
        {"r = addVec(Derived(), 1)", "argument 1 is not a 'Vec3' object"},
        {"r = Vec3().unknown", "can't find 'unknown' class variable. (forgot registering class variable ?)"},
        {"Vec3.copied = Derived.y r = Vec3().copied", "argument 1 is not a 'Derived' object"},
    };
    for (const auto& c : cases) {
        sLines.clear();
        EXPECT_EQ(run(c.code), "nil") << c.code;
        EXPECT_NE(report().find(c.error), std::string::npos) << c.code << "\n" << report();
        EXPECT_NE(report().find("<call stack>"), std::string::npos) << c.code;
        EXPECT_EQ(lua_gettop(L), 0);
    }
}

// Scripts can rewrite class tables and class globals; what an object is, and
// so which native memory a member or method reaches, must not follow them.
struct Vector2 {
    float x = 1, y = 2;
};
// Has the two floats of Vector2 and then z. With 4-byte floats z lies at offset 8, just past the 8
// bytes of a Vector2, so reaching z through a Vector2 would touch memory outside the object.
struct Vector3 {
    float x = 1, y = 2, z = 3;
};
float sumOf3(Vector3* v) { return v->x + v->y + v->z; }

TEST_F(LuaTinker, RewrittenClassTablesNeverReachPastAnObject)
{
    lua_tinker::class_add<Vector2>(L, "Vector2");
    lua_tinker::class_con<Vector2>(L, lua_tinker::constructor<Vector2>);
    lua_tinker::class_mem<Vector2>(L, "x", &Vector2::x);
    lua_tinker::class_mem<Vector2>(L, "y", &Vector2::y);
    lua_tinker::class_add<Vector3>(L, "Vector3");
    lua_tinker::class_con<Vector3>(L, lua_tinker::constructor<Vector3>);
    lua_tinker::class_mem<Vector3>(L, "z", &Vector3::z);
    lua_tinker::def(L, "sumOf3", sumOf3);

    struct Case {
        const char* name;
        const char* script;
    };
    // The last case leaves the global Vector3 naming Vector2's table for the rest of the test. It
    // has to stay last: before the others, Vector3.z would be nil and they would fail for another
    // reason. The check after the loop also counts on the swapped global.
    const Case cases[] = {
        {"read through another class's member",
         "Vector2.z = Vector3.z\n"
         "local v = Vector2()\n"
         "r = v.z"},
        {"write through another class's member",
         "Vector2.z = Vector3.z\n"
         "local v = Vector2()\n"
         "v.z = 7\n"
         "r = 'written'"},
        {"class global replaced by another class's table",
         "Vector3 = Vector2\n"
         "local v = Vector3()\n"
         "r = sumOf3(v)"},
    };
    for (const Case& c : cases) {
        sLines.clear();
        EXPECT_EQ(run(c.script), "nil") << c.name;
        EXPECT_NE(report().find("argument 1 is not a 'Vector3' object"), std::string::npos) << c.name << "\n"
                                                                                            << report();
        EXPECT_EQ(lua_gettop(L), 0);
        // A script that got through would leave its value in r, and the next case would then be
        // judged by it.
        run("r = nil");
    }
    // Objects made natively keep their own class whatever the globals name.
    EXPECT_EQ(run("r = sumOf3(Vector3())"), "nil") << "Vector3 now names the other class";
    lua_tinker::push(L, Vector3());
    lua_setglobal(L, "native");
    // The refused call above left its error in the list, which has to be empty for the check that
    // follows.
    sLines.clear();
    EXPECT_EQ(run("r = sumOf3(native) .. ',' .. native.z"), "6,3");
    EXPECT_TRUE(sLines.empty()) << report();
}

// A class whose objects count their destructions.
struct Tracked {
    // Counts any destruction, including that of a native temporary, so an exact count also shows
    // that no extra copies were made and destroyed on the way.
    ~Tracked() { ++destroyed; }
    int get() const { return 1; }
    static int destroyed;
};
int Tracked::destroyed = 0;

// A script reaches a class through its global and its objects only: none of
// the class's "__" entries can be read or replaced, getmetatable answers the
// class's global, and every object keeps its destructor whatever the script
// tried.
TEST_F(LuaTinker, AClassesOwnEntriesAreOutOfTheScriptsReach)
{
    lua_tinker::class_add<Tracked>(L, "Tracked");
    lua_tinker::class_con<Tracked>(L, lua_tinker::constructor<Tracked>);
    lua_tinker::class_def<Tracked>(L, "get", &Tracked::get);
    struct Case {
        const char* code;
        const char* result; // r, or the error the script met
    };
    const Case cases[] = {
        {"r = tostring(getmetatable(Vec3()) == Vec3) .. tostring(getmetatable(Tracked()) == Tracked)", "truetrue"},
        {"r = tostring(getmetatable(Vec3))", "false"},
        {"r = tostring(rawget(getmetatable(Tracked()), '__gc'))", "nil"},
        {"r = tostring(Tracked.__gc) .. tostring(Tracked.__index) .. tostring(Tracked.__metatable)", "nilnilnil"},
        {"local t = Tracked() r = tostring(t.__gc) .. tostring(t.__index) .. tostring(t.__newindex)", "nilnilnil"},
        {"local v = Vec3() r = tostring(v.__index) .. tostring(Derived().__parent)", "can't find '__index'"},
        {"Tracked.__gc = function() end", "'__gc' of a class is the binding's own"},
        {"Vec3.__index = {}", "'__index' of a class is the binding's own"},
        {"Tracked().__gc = print", "'__gc' of a class is the binding's own"},
        {"Vec3().__eq = print", "'__eq' of a class is the binding's own"},
        {"setmetatable(Tracked, {})", "cannot change a protected metatable"},
        // Written raw into the global, it changes nothing of the class.
        {"rawset(Tracked, '__gc', print) rawset(getmetatable(Tracked()), '__index', {}) r = Tracked():get()", "1"},
        // A new member is the class's, for every object.
        {"Tracked.twice = function(self) return 2 * self:get() end r = Tracked():twice()", "2"},
    };
    for (const auto& c : cases) {
        sLines.clear();
        const std::string result = run(c.code);
        // One expected text serves both outcomes: it is compared with r when nothing was reported,
        // and looked for in the report otherwise. A forbidden write that went through silently
        // would leave r as nil and fail the comparison with its error text.
        if (sLines.empty())
            EXPECT_EQ(result, c.result) << c.code;
        else
            EXPECT_NE(report().find(c.result), std::string::npos) << c.code << "\n" << report();
        run("r = nil");
    }
    // Collects the Tracked objects left over from the cases before the counter is reset. Otherwise
    // their destructions could fall into the count below and push it past 100.
    run("collectgarbage('collect')");
    Tracked::destroyed = 0;
    // Each t is out of reach once its turn of the loop ends, so a full collection has to finalise
    // 100 objects, once each. This also shows that the cases above did not detach the destructor.
    run("for i = 1, 100 do local t = Tracked() end collectgarbage('collect')");
    EXPECT_EQ(Tracked::destroyed, 100);
    EXPECT_EQ(lua_gettop(L), 0);
}

// A class's destructor acts only on a wrapper the binding made for that
// class, and once: not on a bare proxy given it as a finaliser (a zero-byte
// userdata), a number, an object of another class or an object already
// destroyed. It is got here natively, as if a script had laid hands on it.
TEST_F(LuaTinker, AClassesDestructorActsOnlyOnItsOwnWrappers)
{
    lua_tinker::class_add<Tracked>(L, "Tracked");
    lua_tinker::class_con<Tracked>(L, lua_tinker::constructor<Tracked>);
    lua_tinker::class_def<Tracked>(L, "get", &Tracked::get);
    // Fetches the class's own table by its native key, since a script cannot read "__gc" from the
    // class. The field is moved into a global, and the pop then removes the table.
    lua_tinker::detail::push_class(L, lua_tinker::class_key<Tracked>());
    lua_getfield(L, -1, "__gc");
    lua_setglobal(L, "destroy");
    lua_pop(L, 1);
    Tracked::destroyed = 0;
    // The proxy's collection runs destroy on a userdata that holds no object. Then t is destroyed
    // by hand, and the repeat and the foreign values must do nothing. Calling a method on the
    // destroyed t raises an error, so pcall answers false, the one value tostring looks at.
    EXPECT_EQ(run("do local p = newproxy(true) getmetatable(p).__gc = destroy end\n"
                  "collectgarbage('collect')\n"
                  "local t = Tracked() destroy(t) destroy(t) destroy(5) destroy(Vec3(1, 2, 3)) destroy(newproxy())\n"
                  "r = tostring(pcall(function() return t:get() end))"),
              "false");
    EXPECT_EQ(Tracked::destroyed, 1);
    EXPECT_EQ(run("r = Tracked():get() + Vec3(1, 2, 3):sum()"), "7");
    run("collectgarbage('collect')");
    // One for t, destroyed by hand, and one for the object made in the chunk just above.
    // Collecting t's wrapper must not count it again.
    EXPECT_EQ(Tracked::destroyed, 2);
}

TEST_F(LuaTinker, NullPointerBecomesNil)
{
    EXPECT_EQ(run("r = tostring(nullVec() == nil)"), "true");
}

TEST_F(LuaTinker, PointerToConstReachesTheObject)
{
    const Vec3 fixed(1, 2, 3);
    // Passed by address, so the script works on this very object, which has to outlive the chunk
    // below.
    lua_tinker::push(L, &fixed);
    lua_setglobal(L, "fixed");
    EXPECT_EQ(run("r = fixed:sum()"), "6");
}

TEST_F(LuaTinker, CallWithVoidResultOnANumberGlobalReportsAndReturns)
{
    run("n = 5");
    // Marks the stack below the call: afterwards the 42 must still be there and be the only value,
    // so the failed call neither took it nor left anything above it.
    lua_pushinteger(L, 42);
    lua_tinker::call<void>(L, "n");
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(lua_tointeger(L, 1), 42);
    ASSERT_EQ(sLines.size(), 1u);
    EXPECT_EQ(sLines[0], "lua_tinker::call() attempt to call global `n' (not a function)");
}

TEST_F(LuaTinker, CallPassesArgumentsAndReadsTheResult)
{
    run("function both(a, b, v) return a and b > 1 and v.x == 4 end\n"
        "function broken() error('boom') end\n"
        "function vec() return 5 end");
    EXPECT_TRUE(lua_tinker::call<bool>(L, "both", true, 2, Vec3(4, 0, 0)));
    // With b at 1 the test `b > 1` fails, so the false is a real result. The false from broken()
    // below is what a failed call returns, and only the report tells the two apart.
    EXPECT_FALSE(lua_tinker::call<bool>(L, "both", true, 1, Vec3(4, 0, 0)));
    EXPECT_TRUE(sLines.empty()) << report();

    EXPECT_FALSE(lua_tinker::call<bool>(L, "broken"));
    EXPECT_NE(report().find("boom"), std::string::npos) << report();
    EXPECT_NE(report().find("\tunknown : line 2 [lua_tinker::dobuffer() : line 2]"), std::string::npos) << report();

    // A result of the wrong kind is reported, never raised outside a script.
    sLines.clear();
    EXPECT_EQ(lua_tinker::call<Vec3*>(L, "vec"), nullptr);
    EXPECT_NE(report().find("no class at first argument"), std::string::npos) << report();
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaTinker, ValueConversions)
{
    // Evaluates the expression and pops its result as the type of sample, whose value is not used.
    // The call is unprotected, so an expression must not raise an error itself.
    auto readAs = [this](const char* expr, auto sample) {
        std::string code = std::string("return ") + expr;
        luaL_loadstring(L, code.c_str());
        lua_call(L, 0, 1);
        auto value = lua_tinker::pop<decltype(sample)>(L);
        return value;
    };
    // Values popped natively wrap instead of raising: 300 - 256 is 44, and 70000 - 65536 is 4464.
    // Arguments of bound functions are stricter, as the test of numbers out of range shows.
    EXPECT_EQ(readAs("300", (unsigned char)0), 44);
    EXPECT_EQ(readAs("70000", (short)0), 4464);
    EXPECT_EQ(readAs("-1", 0u), 0xFFFFFFFFu);
    EXPECT_EQ(readAs("3.9", 0), 3);
    EXPECT_EQ(readAs("1e300", 0), -1); // clamped to 64 bits, then the low 32
    // Clamped to the lowest 64-bit value, whose low 32 bits are all zero; the highest one has them
    // all set, which gives the -1 above.
    EXPECT_EQ(readAs("-1e300", 0), 0);
    EXPECT_EQ(readAs("0/0", 0), 0);
    // 2^63 is one more than the largest long long and is clamped, while -2^63 fits exactly. The
    // next two take neighbouring doubles: -2^63 - 2^11 is the first one below the range, and 2^63
    // - 2^10 is the last one inside it, so it must come through unchanged.
    EXPECT_EQ(readAs("2^63", 0LL), LLONG_MAX);
    EXPECT_EQ(readAs("-2^63", 0LL), LLONG_MIN);
    EXPECT_EQ(readAs("-2^63 - 2^11", 0LL), LLONG_MIN);
    EXPECT_EQ(readAs("2^63 - 2^10", 0LL), 9223372036854774784LL);
    EXPECT_EQ(readAs("'x'", 0.0), 0.0);
    // Integer flags take truth values.
    EXPECT_EQ(readAs("true", 0), 1);
    EXPECT_EQ(readAs("false", 0), 0);
    // A flag goes by numeric value and not by Lua's own truth, under which 0 and any string are
    // true. The text '1' counts as 1, and 'abc', which is no number, as false.
    EXPECT_TRUE(readAs("2", false));
    EXPECT_FALSE(readAs("0", false));
    EXPECT_FALSE(readAs("'abc'", false));
    EXPECT_FALSE(readAs("nil", false));
    EXPECT_TRUE(readAs("'1'", false));
    EXPECT_EQ(readAs("{}", (const char*)nullptr), nullptr);

    lua_pushnumber(L, 5);
    // Compared before the pop, because text read from the stack is sure to live only while its
    // value is there.
    EXPECT_STREQ(lua_tinker::read<const char*>(L, -1), "5");
    lua_pop(L, 1);
    EXPECT_EQ(lua_gettop(L), 0);
}

// Native functions that take each kind of number, counting their calls.
enum Colour { kRed, kGreen, kBlue };
// Reset for each case; staying at 0 shows that a refused argument stopped the call before the
// native function was entered.
int sNumberCalls = 0;
void takeFloat(float) { ++sNumberCalls; }
void takeDouble(double) { ++sNumberCalls; }
void takeInt(int) { ++sNumberCalls; }
void takeByte(unsigned char) { ++sNumberCalls; }
void takeUnsigned(unsigned) { ++sNumberCalls; }
void takeColour(Colour) { ++sNumberCalls; }
void takeS64(long long) { ++sNumberCalls; }
// Takes a good first number, so that the error has to name argument 2.
void takeSecond(float, int) { ++sNumberCalls; }

TEST_F(LuaTinker, NumbersANativeArgumentCannotHoldRaiseAScriptErrorNamingIt)
{
    lua_tinker::def(L, "takeFloat", takeFloat);
    lua_tinker::def(L, "takeDouble", takeDouble);
    lua_tinker::def(L, "takeInt", takeInt);
    lua_tinker::def(L, "takeByte", takeByte);
    lua_tinker::def(L, "takeUnsigned", takeUnsigned);
    lua_tinker::def(L, "takeColour", takeColour);
    lua_tinker::def(L, "takeS64", takeS64);
    lua_tinker::def(L, "takeSecond", takeSecond);
    const char* const kNotFinite = "number is not finite";
    const char* const kRange = "number out of range for the argument";
    struct Case {
        const char* code;
        const char* error;  // null where the call goes through
    };
    // The cases sit on both sides of each limit. Fractions are cut off first, so 2^31 - 0.5 still
    // fits an int as 2147483647. The unsigned types accept the negative numbers of the signed type
    // of their width as well: a byte takes -128 to 255, and a 32-bit unsigned takes -2^31 to 2^32
    // - 1. A float refuses 1e308, which a double holds.
    const Case cases[] = {
        {"takeFloat(0/0)", "bad argument #1 to 'takeFloat' (number is not finite)"},
        {"takeFloat(1/0)", kNotFinite},
        {"takeFloat(-1/0)", kNotFinite},
        {"takeFloat('nan')", kNotFinite},
        {"takeFloat(1e308)", "bad argument #1 to 'takeFloat' (number is too large)"},
        {"takeFloat(-1e308)", "number is too large"},
        {"takeFloat(2^31)", nullptr},
        {"takeFloat(-2^31)", nullptr},
        {"takeFloat(nil)", nullptr},
        {"takeDouble(0/0)", kNotFinite},
        {"takeDouble(-1/0)", kNotFinite},
        {"takeDouble(1e308)", nullptr},
        {"takeInt(0/0)", "bad argument #1 to 'takeInt' (number is not finite)"},
        {"takeInt(1/0)", kNotFinite},
        {"takeInt(1e308)", "bad argument #1 to 'takeInt' (number out of range for the argument)"},
        {"takeInt(2^31)", kRange},
        {"takeInt(-2^31 - 1)", kRange},
        {"takeInt(-2^31)", nullptr},
        {"takeInt(2^31 - 0.5)", nullptr},
        {"takeInt(true)", nullptr},
        {"takeByte(255)", nullptr},
        {"takeByte(256)", kRange},
        {"takeByte(-128)", nullptr},
        {"takeByte(-129)", kRange},
        {"takeUnsigned(2^32 - 1)", nullptr},
        {"takeUnsigned(-1)", nullptr},
        {"takeUnsigned(2^32)", kRange},
        {"takeUnsigned(-2^31 - 1)", kRange},
        {"takeColour(0/0)", kNotFinite},
        {"takeColour(2^31)", kRange},
        {"takeColour(2)", nullptr},
        {"takeS64(0/0)", kNotFinite},
        {"takeS64(1e308)", kRange},
        {"takeS64(2^62)", nullptr},
        {"takeSecond(1, 2^31)", "bad argument #2 to 'takeSecond' (number out of range for the argument)"},
        // A method does not count its object.
        {"Vec3():scale(0/0)", "bad argument #1 to 'scale' (number is not finite)"},
        {"Vec3(1, 1/0, 1)", kNotFinite},
        {"local v = Vec3() v.x = 1e308", "number is too large"},
    };
    for (const Case& c : cases) {
        sLines.clear();
        sNumberCalls = 0;
        // Brackets the call with two assignments: r is 1 when the call raised an error and 2 when
        // it returned. A 1 also proves that the chunk compiled and got as far as the call.
        const std::string code = std::string("r = 1 ") + c.code + " r = 2";
        const std::string ran = run(code.c_str());
        if (c.error) {
            EXPECT_EQ(ran, "1") << c.code;
            EXPECT_NE(report().find(c.error), std::string::npos) << c.code << "\n" << report();
            EXPECT_EQ(sNumberCalls, 0) << c.code;
        } else {
            EXPECT_EQ(ran, "2") << c.code << "\n" << report();
        }
        EXPECT_EQ(lua_gettop(L), 0);
    }
}

// Native functions that keep what they were given as text.
std::string sReceived;
void receiveInt(int v) { sReceived = std::to_string(v); }
void receiveUnsigned(unsigned v) { sReceived = std::to_string(v); }
void receiveByte(unsigned char v) { sReceived = std::to_string(v); }
void receiveFloat(float v) { sReceived = std::to_string(v); }
void receiveColour(Colour v) { sReceived = std::to_string(static_cast<int>(v)); }
void receiveS64(long long v) { sReceived = std::to_string(v); }
void receiveFlag(bool v) { sReceived = v ? "true" : "false"; }
void receiveText(const char* v) { sReceived = v ? v : "(null)"; }
// Puts an object between two kinds of number, so that a failure at any of the three places can be
// tried. The short makes 2^15 the first number too large for argument 1, and a null object is
// written out, not followed.
void receiveMixed(short a, Vec3* v, double b)
{
    sReceived = std::to_string(a) + "," + (v ? std::to_string(v->sum()) : "(null)") + "," + std::to_string(b);
}
struct Receiver {
    int receive(int a, bool b)
    {
        sReceived = std::to_string(a) + (b ? ",true" : ",false");
        // Differs from what came in, so that the result's way back to the script is checked too:
        // 41 gives 42.
        return a + 1;
    }
};

// What a script passes reaches the native function as the binding has
// always read it, through a free function (registered with its pointer kept
// by the script function, or fixed when compiled), a method and mixed
// arguments.
TEST_F(LuaTinker, BoundCallsReceiveWhatTheScriptPassed)
{
    lua_tinker::def(L, "receiveInt", receiveInt);
    lua_tinker::def(L, "receiveUnsigned", receiveUnsigned);
    lua_tinker::def(L, "receiveByte", receiveByte);
    lua_tinker::def(L, "receiveFloat", receiveFloat);
    lua_tinker::def(L, "receiveColour", receiveColour);
    lua_tinker::def(L, "receiveS64", receiveS64);
    lua_tinker::def(L, "receiveFlag", receiveFlag);
    lua_tinker::def(L, "receiveText", receiveText);
    lua_tinker::def(L, "receiveMixed", receiveMixed);
    lua_tinker::def<receiveMixed>(L, "fixedMixed");
    lua_tinker::def<receiveInt>(L, "fixedInt");
    lua_tinker::class_add<Receiver>(L, "Receiver");
    lua_tinker::class_con<Receiver>(L, lua_tinker::constructor<Receiver>);
    lua_tinker::class_def<Receiver>(L, "receive", &Receiver::receive);
    // Pushed natively, this is a 64-bit value object and not a Lua number. receiveS64 therefore
    // gets it whole, while receiveInt, which finds no number, gets 0.
    lua_tinker::push(L, -5000000000LL);
    lua_setglobal(L, "big");

    struct Case {
        const char* call;
        const char* received;
    };
    // What is not a number reads as 0 and raises nothing: nil, a missing argument, a table or text
    // such as 'x'. true becomes 1 for the int, unsigned, short and enum arguments but 0 for float
    // and long long. Text that spells a number is converted, so '12' arrives as 12.
    const Case cases[] = {
        {"receiveInt(7)", "7"},
        {"receiveInt(-3.9)", "-3"},
        {"receiveInt(2^31 - 0.5)", "2147483647"},
        {"receiveInt(true)", "1"},
        {"receiveInt(false)", "0"},
        {"receiveInt(nil)", "0"},
        {"receiveInt()", "0"},
        {"receiveInt('12')", "12"},
        {"receiveInt('x')", "0"},
        {"receiveInt({})", "0"},
        {"receiveInt(big)", "0"},
        {"receiveUnsigned(-1)", "4294967295"},
        {"receiveUnsigned(true)", "1"},
        {"receiveByte(-1)", "255"},
        {"receiveFloat(2.5)", "2.500000"},
        {"receiveFloat('0.25')", "0.250000"},
        {"receiveFloat(true)", "0.000000"},
        {"receiveColour(2)", "2"},
        {"receiveColour(true)", "1"},
        {"receiveS64(big)", "-5000000000"},
        {"receiveS64(2^40)", "1099511627776"},
        {"receiveS64(true)", "0"},
        {"receiveFlag(0)", "false"},
        {"receiveFlag('')", "false"},
        {"receiveFlag('2')", "true"},
        {"receiveText(5)", "5"},
        {"receiveText(nil)", "(null)"},
        {"receiveMixed(-2, Vec3(1, 2, 3), 0.5)", "-2,6.000000,0.500000"},
        {"receiveMixed(true, Vec3(), '4')", "1,0.000000,4.000000"},
        {"fixedMixed(-2, Vec3(1, 2, 3), 0.5)", "-2,6.000000,0.500000"},
        {"fixedInt(false)", "0"},
        {"fixedInt('12')", "12"},
        {"Receiver():receive(3, nil)", "3,false"},
        {"Receiver():receive(false, 1)", "0,true"},
    };
    for (const Case& c : cases) {
        sLines.clear();
        // Without this mark, a call that never reached its function would be judged by the text of
        // the case before.
        sReceived = "(not called)";
        run(c.call);
        EXPECT_EQ(sReceived, c.received) << c.call;
        EXPECT_TRUE(sLines.empty()) << c.call << "\n" << report();
        EXPECT_EQ(lua_gettop(L), 0);
    }
    EXPECT_EQ(run("r = Receiver():receive(41, true)"), "42");
}

// An object the native side has freed, and arguments that cannot be read,
// beside numbers that can: the function gets null for the freed object and is
// not called at all on a failed argument, whichever of them comes first.
TEST_F(LuaTinker, ArgumentsBesideAFreedObjectOrAWrongOne)
{
    lua_tinker::def(L, "receiveMixed", receiveMixed);
    lua_tinker::def<receiveMixed>(L, "fixedMixed");
    Vec3* gone = new Vec3(1, 1, 1);
    // The order matters: the object is listed as live before the script gets it, and taken off the
    // list before it is deleted. The global gone then still refers to an object that no longer
    // exists.
    LiveObjects::Add(gone);
    lua_tinker::push(L, gone);
    lua_setglobal(L, "gone");
    LiveObjects::Remove(gone);
    delete gone;

    struct Case {
        const char* call;
        const char* received;
        const char* report;
    };
    // A freed object given for a pointer is reported but does not stop the call, so the function
    // runs with null. A number that does not fit or an object of the wrong class does stop it.
    // With gone and 0/0 together, the function must therefore not run, and the report has to name
    // argument 3.
    const Case cases[] = {
        {"receiveMixed(4, gone, 1)", "4,(null),1.000000", "freed after it was given to the script"},
        {"receiveMixed(4, gone, 0/0)", "(not called)", "bad argument #3 to 'receiveMixed' (number is not finite)"},
        {"receiveMixed(2^15, Vec3(), 1)", "(not called)",
         "bad argument #1 to 'receiveMixed' (number out of range for the argument)"},
        {"receiveMixed(1, Other(), 1)", "(not called)", "argument 2 is not a 'Vec3' object"},
        {"receiveMixed(1, nil, 1)", "(not called)", "no class at first argument"},
        {"receiveMixed(1, 5, 1)", "(not called)", "no class at first argument"},
        {"receiveMixed(1/0, Other(), 1)", "(not called)", "bad argument #1 to 'receiveMixed' (number is not finite)"},
        {"fixedMixed(4, gone, 1)", "4,(null),1.000000", "freed after it was given to the script"},
        {"fixedMixed(1, Other(), 1)", "(not called)", "argument 2 is not a 'Vec3' object"},
        {"fixedMixed(1, 2^31, 1)", "(not called)", "no class at first argument"},
        {"fixedMixed(1, Vec3(), 0/0)", "(not called)", "bad argument #3 to 'fixedMixed' (number is not finite)"},
        // A value argument cannot be read from a freed object at all.
        {"addVec(gone, 1)", "(not called)", "the object was freed after it was given to the script"},
        {"gone:scale(2)", "(not called)", "freed after it was given to the script"},
    };
    for (const Case& c : cases) {
        sLines.clear();
        sReceived = "(not called)";
        run(c.call);
        EXPECT_EQ(sReceived, c.received) << c.call;
        EXPECT_NE(report().find(c.report), std::string::npos) << c.call << "\n" << report();
        EXPECT_EQ(lua_gettop(L), 0);
    }
}

TEST_F(LuaTinker, SixtyFourBitIntegers)
{
    // The values need the full width: -5000000000 does not fit in 32 bits, and
    // 18000000000000000000 is above the largest signed 64-bit number, so b would be lost if it
    // were treated as signed.
    lua_tinker::push(L, -5000000000LL);
    lua_setglobal(L, "a");
    lua_tinker::push(L, 18000000000000000000ULL);
    lua_setglobal(L, "b");
    lua_tinker::push(L, 3LL);
    lua_setglobal(L, "c");
    EXPECT_EQ(run("r = tostring(a)"), "-5000000000");
    EXPECT_EQ(run("r = tostring(b)"), "18000000000000000000");
    EXPECT_EQ(run("r = tostring(a < c) .. tostring(c <= a) .. tostring(a == a)"), "truefalsetrue");
    // Their metatables are the binding's, out of the scripts' reach.
    EXPECT_EQ(run("r = tostring(getmetatable(a)) .. tostring(__s64) .. tostring(__u64)"), "falsenilnil");
    lua_getglobal(L, "a");
    EXPECT_EQ(lua_tinker::pop<long long>(L), -5000000000LL);
    lua_getglobal(L, "b");
    EXPECT_EQ(lua_tinker::pop<unsigned long long>(L), 18000000000000000000ULL);
    // An ordinary Lua number can be popped as a 64-bit integer too, not just the binding's own
    // 64-bit objects.
    lua_pushnumber(L, 12);
    EXPECT_EQ(lua_tinker::pop<long long>(L), 12);
}

TEST_F(LuaTinker, TableHandles)
{
    {
        lua_tinker::table config(L, "config");
        config.set("level", 3);
        // Copying a handle pushes nothing: both stand for the same table in one stack slot, which
        // is why the top is 1 below.
        lua_tinker::table copy = config;
        EXPECT_EQ(copy.get<int>("level"), 3);
        EXPECT_EQ(lua_gettop(L), 1);
        // A value pushed below the table moves it; the handle finds it again.
        lua_pushnumber(L, 1);
        // Moves the number to the bottom, which shifts the table from slot 1 to slot 2 while both
        // handles are in use.
        lua_insert(L, 1);
        EXPECT_EQ(copy.get<int>("level"), 3);
    }
    // With both handles gone the table has left the stack once, from its new place, and the one
    // value that remains is the number put below it.
    EXPECT_EQ(lua_gettop(L), 1);
    lua_pop(L, 1);
    EXPECT_EQ(run("r = config.level"), "3");

    {
        lua_tinker::table fresh(L);
        fresh.set("name", "x");
        // This table has no global name, so it is stored under one before the handle ends. A copy
        // is pushed because lua_setglobal takes its value off the stack, and the handle's slot has
        // to stay for the handle to remove.
        lua_pushvalue(L, -1);
        lua_setglobal(L, "fresh");
    }
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(run("r = fresh.name"), "x");
}

TEST_F(LuaTinker, RunnersReportErrors)
{
    lua_tinker::dofile(L, "/nonexistent/script.lua");
    EXPECT_NE(report().find("cannot open /nonexistent/script.lua"), std::string::npos) << report();
    sLines.clear();
    lua_tinker::dostring(L, "this is not lua");
    ASSERT_FALSE(sLines.empty());
    EXPECT_NE(sLines[0].find("[string \"lua_tinker::dobuffer()\"]:1:"), std::string::npos) << report();
    sLines.clear();
    // The 9 is the length of the text without its closing null.
    lua_tinker::dobuffer(L, "r = 1 + 2", 9);
    EXPECT_TRUE(sLines.empty());
    // An empty chunk changes nothing, so this just reads the r that dobuffer set.
    EXPECT_EQ(run(""), "3");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaTinker, EnumStackListsEverySlot)
{
    lua_pushnil(L);
    lua_pushboolean(L, 1);
    lua_pushnumber(L, 1.5);
    lua_pushstring(L, "s");
    lua_tinker::enum_stack(L);
    // One line for the count and one for each of the four slots, listed from the bottom of the
    // stack up.
    ASSERT_EQ(sLines.size(), 5u);
    EXPECT_EQ(sLines[0], "Type:4");
    EXPECT_EQ(sLines[1], "\tnil");
    EXPECT_EQ(sLines[2], "\tboolean\ttrue");
    EXPECT_EQ(sLines[3], "\tnumber\t1.500000");
    EXPECT_EQ(sLines[4], "\tstring\ts");
    lua_settop(L, 0);
}

} // namespace
