// The factory's choice of game by name and launch type, unbound creators,
// and the parameter look-ups every game uses.
#include "MiniGames/MiniGameFactory.h"

#include <gtest/gtest.h>

#include <string>

#include "RecordingGame.h"

namespace {

// Which slot's creator ran last, -1 for none.
int g_created = -1;

// Each instantiation is a separate function with its own address, so a slot can be told apart by
// the number its creator leaves in g_created. The game is a RecordingGame in every case, which is
// how a test can read back the arguments it was created with.
template <int Slot>
IMiniGameBase* CreateFor(const IMiniGameBase::ParamMap& params, void* outer)
{
    g_created = Slot;
    return gametest::RecordingGame::create(params, outer);
}

// Binds a creator of its own to every slot for one test.
class MiniGameFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The record is shared by all tests, so it is cleared to keep an earlier game's parameters
        // from satisfying a check here.
        gametest::record() = gametest::GameRecord();
        mSaved[0] = MiniGameFactory::bindCreator(MiniGameFactory::Creator_StepByStep2, &CreateFor<0>);
        mSaved[1] = MiniGameFactory::bindCreator(MiniGameFactory::Creator_CatchObject, &CreateFor<1>);
        mSaved[2] = MiniGameFactory::bindCreator(MiniGameFactory::Creator_WhackAMole, &CreateFor<2>);
        mSaved[3] = MiniGameFactory::bindCreator(MiniGameFactory::Creator_GE2D, &CreateFor<3>);
    }
    void TearDown() override
    {
        // The index into mSaved is the slot's own value, so the order of the lines in SetUp must
        // match the enumerators. A slot added without a line there keeps its null entry and would
        // be left unbound after the first test.
        for (int slot = 0; slot < MiniGameFactory::Creator_Count; ++slot)
            MiniGameFactory::bindCreator(static_cast<MiniGameFactory::CreatorSlot>(slot), mSaved[slot]);
    }

    MiniGameFactory::Creator mSaved[MiniGameFactory::Creator_Count] = {};
};

TEST_F(MiniGameFactoryTest, NameAndTypeChooseTheCreator)
{
    const int kNone = -1;
    struct Case {
        const char* name;
        const char* type;  // null: no "GameType" key
        // Compared directly with g_created, so CreateFor's argument must equal the value of the
        // slot it is bound to.
        int slot;
    };
    // The first names pick their own creator whatever the type, even with none. Any other name
    // needs exactly "GE2D", and the names from Climb to Jigsaw get no game even then. So
    // "stepbystep2" with "XUI2" creates nothing, but with "GE2D" it is just another name for the
    // general creator.
    const Case cases[] = {
        {"StepByStep2", "XUI2", MiniGameFactory::Creator_StepByStep2},
        {"StepByStep2", "GE2D", MiniGameFactory::Creator_StepByStep2},
        {"StepByStep2", nullptr, MiniGameFactory::Creator_StepByStep2},
        {"CatchObject", "XUI", MiniGameFactory::Creator_CatchObject},
        {"CatchObject", "GE2D", MiniGameFactory::Creator_CatchObject},
        {"WhackAMole", "XUI2", MiniGameFactory::Creator_WhackAMole},
        {"WhackAMole", nullptr, MiniGameFactory::Creator_WhackAMole},
        {"Climb", "GE2D", kNone},
        {"Puzzle", "GE2D", kNone},
        {"Memory", "GE2D", kNone},
        {"Maze", "GE2D", kNone},
        {"Painting", "GE2D", kNone},
        {"Jigsaw", "GE2D", kNone},
        {"Runner", "GE2D", MiniGameFactory::Creator_GE2D},
        {"", "GE2D", MiniGameFactory::Creator_GE2D},
        {"Runner", "XUI", kNone},
        {"Runner", nullptr, kNone},
        {"Runner", "ge2d", kNone},
        // Names are matched exactly.
        {"stepbystep2", "XUI2", kNone},
        {"stepbystep2", "GE2D", MiniGameFactory::Creator_GE2D},
    };
    int outerTag = 0;
    for (const Case& c : cases) {
        IMiniGameBase::ParamMap params = {{"GameName", c.name}};
        if (c.type)
            params["GameType"] = c.type;
        // Without this reset, a case that runs no creator would still show the slot of the case
        // before it.
        g_created = kNone;
        IMiniGameBase* game = MiniGameFactory::instance().createMiniGame(c.name, params, &outerTag);
        const std::string which = std::string(c.name) + " / " + (c.type ? c.type : "<none>");
        EXPECT_EQ(c.slot, g_created) << which;
        EXPECT_EQ(c.slot != kNone, game != nullptr) << which;
        if (game) {
            EXPECT_EQ(params, gametest::record().params) << which;
            EXPECT_EQ(&outerTag, gametest::record().outer) << which;
        }
        // Runs for the refused cases too, where game is null and the call must still succeed.
        EXPECT_TRUE(MiniGameFactory::instance().destroyMiniGame(game));
    }
    // A null name is no name at all.
    IMiniGameBase* unnamed = MiniGameFactory::instance().createMiniGame(nullptr, {{"GameType", "GE2D"}}, nullptr);
    // With "GE2D" as type, a null name is accepted just as the empty name in the table is.
    EXPECT_NE(nullptr, unnamed);
    MiniGameFactory::instance().destroyMiniGame(unnamed);
}

TEST_F(MiniGameFactoryTest, AnUnboundCreatorGivesNoGameAndATrace)
{
    // The returned creators can be dropped, as TearDown rebinds from what SetUp saved.
    MiniGameFactory::bindCreator(MiniGameFactory::Creator_GE2D, nullptr);
    MiniGameFactory::bindCreator(MiniGameFactory::Creator_CatchObject, nullptr);
    // "Runner" reaches its slot through the type and "CatchObject" through its name, so both
    // routes meet a null creator.
    for (const char* name : {"Runner", "CatchObject"}) {
        testing::internal::CaptureStdout();
        g_created = -1;
        EXPECT_EQ(nullptr, MiniGameFactory::instance().createMiniGame(name, {{"GameType", "GE2D"}}, nullptr));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(-1, g_created);
        EXPECT_NE(std::string::npos, out.find("is not in this module")) << out;
    }
    // Other slots keep theirs; destroying nothing is fine.
    IMiniGameBase* game = MiniGameFactory::instance().createMiniGame("WhackAMole", {}, nullptr);
    EXPECT_NE(nullptr, game);
    EXPECT_TRUE(MiniGameFactory::instance().destroyMiniGame(game));
    EXPECT_TRUE(MiniGameFactory::instance().destroyMiniGame(nullptr));
    // Creator_Count is one past the last slot, so the bind is refused with null.
    EXPECT_EQ(nullptr, MiniGameFactory::bindCreator(MiniGameFactory::Creator_Count, &CreateFor<0>));
}

TEST(IMiniGameBase, ParametersAreLookedUpWithATraceOnlyForGetParam)
{
    gametest::record() = gametest::GameRecord();
    gametest::RecordingGame game({{"Script", "a.lua"}, {"Empty", ""}});

    testing::internal::CaptureStdout();
    EXPECT_EQ("a.lua", game.getParam("Script"));
    // The result equals that of a missing key; only the absence of a trace tells the two apart.
    EXPECT_EQ("", game.getParam("Empty"));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string::npos, out.find("not found")) << out;

    // A missing key: empty, or out untouched, with one trace whatever the
    // trace category.
    const unsigned category = getTraceCategory();
    // The category is global to the process. It is put back before the ASSERT below, which would
    // leave the test early on failure and skip the restore.
    setTraceCategory(0);
    testing::internal::CaptureStdout();
    EXPECT_EQ("", game.getParam("Hud"));
    std::string kept = "kept";
    EXPECT_FALSE(IMiniGameBase::getParam({{"Script", "a.lua"}}, "Hud", kept));
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, getTraceCategory());
    setTraceCategory(category);
    EXPECT_EQ("kept", kept);
    EXPECT_NE(std::string::npos, out.find("MiniGames/IMiniGameBase")) << out;
    size_t first = out.find("Parameter[Hud] not found!");
    ASSERT_NE(std::string::npos, first) << out;
    // Searching from first + 1 finds a second trace, so the member and the static look-up must
    // each have written one.
    EXPECT_NE(std::string::npos, out.find("Parameter[Hud] not found!", first + 1)) << out;

    // hasParam never traces and copies only when asked.
    testing::internal::CaptureStdout();
    // Preset so that a failed look-up that wrote to it would show.
    std::string value = "kept";
    EXPECT_FALSE(game.hasParam("Hud", &value));
    EXPECT_EQ("kept", value);
    EXPECT_TRUE(game.hasParam("Empty"));
    EXPECT_TRUE(IMiniGameBase::hasParam({{"Script", "a.lua"}}, "Script", &value));
    EXPECT_EQ("a.lua", value);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

}  // namespace
