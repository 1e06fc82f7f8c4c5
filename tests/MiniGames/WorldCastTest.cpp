// What a game script gets when it asks the running world for its own class:
// the jungle world and the race world each come back as themselves, with the
// methods of a world; any other world, and a world already gone, give nil.
#include "MiniGames/Race/RacingWorld.h"
#include "MiniGames/RezaveDuve/JungleWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "../GE2D/GameObjectTestClasses.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"

namespace {

class WorldCast : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, crim::cmInit());
        initReflection();
        XBaseGameWorld::_initializeHook();
        GE2DGameBaseWorld::_initializeHook();
        RezaveDuve::JungleWorld::_initializeHook();
        RacingGame::RacingWorld::_initializeHook();
    }

    void TearDown() override
    {
        g_MiniGameWorld = nullptr;
        crim::cmUninit();
    }

    // Runs the script; the global name as Lua's tostring gives it.
    static std::string Run(const std::string& source, const char* global)
    {
        EXPECT_EQ(0, crim::cmRunString(source.c_str(), nullptr, nullptr, nullptr, crim::cmOnError, crim::cmOnError,
                                       nullptr))
            << source;
        lua_State* L = crim::_internal::_current_lua_context();
        lua_getglobal(L, "tostring");
        lua_getglobal(L, global);
        lua_call(L, 1, 1);
        const std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }
};

TEST_F(WorldCast, EachWorldCastsToItsOwnClassOnly)
{
    struct Case {
        const char* what;
        std::unique_ptr<GE2DGameBaseWorld> world;
        bool jungle, race;
    } cases[] = {
        {"jungle", std::make_unique<RezaveDuve::JungleWorld>(), true, false},
        {"race", std::make_unique<RacingGame::RacingWorld>(), false, true},
        {"plain", std::make_unique<GE2DGameBaseWorld>(), false, false},
    };
    for (Case& c : cases) {
        g_MiniGameWorld = c.world.get();
        for (const auto& cast : {std::make_pair("castTo_JungleWorld", c.jungle),
                                 std::make_pair("castTo_RacingWorld", c.race)}) {
            const std::string call = std::string("w = GE2DGetWorld():") + cast.first + "() ok = w ~= nil";
            EXPECT_EQ(cast.second ? "true" : "false", Run(call, "ok")) << c.what << " " << cast.first;
            if (!cast.second)
                continue;
            // The world of the game's own script class, calling a method of
            // a world.
            Run("w:pause()", "w");
            EXPECT_TRUE(c.world->isPaused()) << c.what;
            c.world->resume();
        }
    }
}

TEST_F(WorldCast, AWorldThatIsGoneCastsToNil)
{
    auto world = std::make_unique<RezaveDuve::JungleWorld>();
    g_MiniGameWorld = world.get();
    Run("held = GE2DGetWorld()", "held");
    g_MiniGameWorld = nullptr;
    world.reset();
    EXPECT_EQ("nil", Run("gone = held:castTo_JungleWorld()", "gone"));
    EXPECT_EQ("nil", Run("gone = held:castTo_RacingWorld()", "gone"));
}

} // namespace
