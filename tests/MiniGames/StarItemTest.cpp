// Stars in a small level with a climber that holds still: what a collected
// star reports, that it is collected once, on any layer and by touching
// edges, that XGM_TimeUp ends its collection, that it stays and leaves when
// its collect animation ends, and that a looping track runs at twice its
// speed.
#include "MiniGames/GE2DGameBase/StarItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../GE2D/WorldTestSupport.h"
#include "../ScratchDir.h"
#include "GE2D/Map/MotionInstance.h"
#include "MiniGames/Climb/PlayerVorl.h"
#include "MiniGames/GE2DGameBase/GE2DGameBaseWorld.h"

namespace {

typedef tMath::tAABB<float, 2> Box;
typedef tMath::tVector<float, 2> Vec2;

struct GotItem {
    int32_t second, first;
    float x, y;
};

// A world that keeps the stars' reports.
class StarWorld : public GE2DGameBaseWorld {
public:
    bool defaultMessageHandle(const XGameMsg& msg) override
    {
        if (msg.mType != XGM_GotItem)
            return false;
        GotItem got{};
        RDataStreamShell(msg.mParams) >> got.second >> got.first >> got.x >> got.y;
        reports.push_back(got);
        return true;
    }
    std::vector<GotItem> reports;
};

std::string star(int id, float x, float y, float z, const std::string& extra = "")
{
    return "<E typeName=\"StarItem\" spriteName=\"Star\" entityId=\"" + std::to_string(id) + "\" initialPositionX=\"" +
           std::to_string(x) + "\" initialPositionY=\"" + std::to_string(y) + "\" initialPositionZ=\"" +
           std::to_string(z) + "\" " + extra + "/>";
}

// The climber, still, at (60, 60) on the front layer; two layers.
const std::string kClimber = "<E typeName=\"PlayerVorl\" spriteName=\"Climber\" entityId=\"1\" isPlayer=\"1\" "
                             "initialPositionX=\"60\" initialPositionY=\"60\" initialPositionZ=\"0\" "
                             "NormalSpeed=\"0, 0\" MaxSpeed=\"0, 0\" Acceleration=\"0\" JumpSpeed=\"0, 0\"/>";
const std::string kLayers = "<LayerZValue><Layer z=\"10\"/><Layer z=\"0\"/></LayerZValue>";

class Stars : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        world.reset(new StarWorld);
    }

    void load(const std::string& entities)
    {
        worldtest::writeText(folder.path("Stars.xml"), "<Level>" + kLayers + "<Entities>" + kClimber + entities +
                                                           "</Entities></Level>");
        world->loadGame("Stars.xml", "NoMap.wmp");
        player = world->getPlayerID().getTypedObj2<PlayerVorl>();
        ASSERT_NE(nullptr, player);
    }

    StarItem* starOf(int id) { return world->getObjectIDFromEntityID(id).getTypedObj2<StarItem>(); }

    // Puts the climber's box with its top left corner at (x, y).
    void moveClimber(float x, float y)
    {
        const Box box(player->getCollisionBox());
        const Vec2 size = box.max - box.min;
        player->mCollisionBox = Box(Vec2(x, y), Vec2(x, y) + size);
    }

    scratch::ScratchDir folder{"stars"};
    worldtest::LevelFolders folders{folder.path(), worldtest::kClimb};
    // Made once reflection is up.
    std::unique_ptr<StarWorld> world;
    PlayerVorl* player = nullptr;
};

TEST_F(Stars, AReportCarriesParam2ThenParam1OrOneAndTheScreenPosition)
{
    struct Case {
        const char* attributes;
        int32_t second, first;
    };
    const Case cases[] = {
        {"", 0, 1},
        {"param1=\"0\" param2=\"5\"", 5, 1},
        {"param1=\"3\" param2=\"-2\"", -2, 3},
    };
    for (const Case& c : cases) {
        world->reports.clear();
        load(star(2, 60, 60, 0, c.attributes));
        world->update(0.02f);
        ASSERT_EQ(1u, world->reports.size()) << c.attributes;
        EXPECT_EQ(c.second, world->reports[0].second) << c.attributes;
        EXPECT_EQ(c.first, world->reports[0].first) << c.attributes;
        // The star's place less the view's top left corner.
        XCamera::Box view;
        world->getCameraPtr()->getViewFrustum(view);
        EXPECT_NEAR(60.0f - view.min.x, world->reports[0].x, 1.0f);
        EXPECT_NEAR(60.0f - view.min.y, world->reports[0].y, 1.0f);
    }
}

TEST_F(Stars, AStarIsCollectedOnceOnAnyLayerAndByATouchingEdge)
{
    // Star 2 lies on the back layer under the climber; star 3 to the right,
    // its box starting where the climber's would end after the move.
    load(star(2, 60, 60, 10) + star(3, 200, 60, 0));
    StarItem* back = starOf(2);
    StarItem* right = starOf(3);
    ASSERT_NE(nullptr, back);
    ASSERT_NE(nullptr, right);
    EXPECT_NE(back->getLayerIndex(), player->getLayerIndex());
    world->update(0.02f);
    ASSERT_EQ(1u, world->reports.size());
    EXPECT_EQ(1, back->getFlyState());
    for (int i = 0; i < 5; ++i)
        world->update(0.02f);
    EXPECT_EQ(1u, world->reports.size());

    const Box starBox(right->getCollisionBox());
    const Box own(player->getCollisionBox());
    moveClimber(starBox.min.x - (own.max.x - own.min.x), starBox.min.y);
    world->update(0.02f);
    EXPECT_EQ(2u, world->reports.size());
}

TEST_F(Stars, TimeUpEndsCollectionAndACollectedStarStaysUntilItsAnimationEnds)
{
    load(star(2, 200, 60, 0) + star(3, 60, 60, 0));
    StarItem* ended = starOf(2);
    StarItem* taken = starOf(3);
    ASSERT_NE(nullptr, ended);
    ASSERT_NE(nullptr, taken);
    XGameMsg timeUp;
    timeUp.mType = XGM_TimeUp;
    timeUp.mReceiver = ended->getObjID();
    world->deliverNow(timeUp);
    EXPECT_FALSE(ended->isCollectable());
    EXPECT_TRUE(taken->isCollectable());

    const Box place(taken->getCollisionBox());
    world->update(0.02f);
    ASSERT_EQ(1u, world->reports.size());
    EXPECT_EQ(1u, taken->getModel().getCurrentAnimationID());
    const float collect = taken->getModel().getActionTime(1);
    ASSERT_GT(collect, 0.2f);
    for (float t = 0; t < collect - 0.1f; t += 0.02f)
        world->update(0.02f);
    EXPECT_TRUE(taken->isValid());
    EXPECT_EQ(place.min, Box(taken->getCollisionBox()).min);
    for (int i = 0; i < 20; ++i)
        world->update(0.02f);
    EXPECT_FALSE(taken->isValid());

    // The ended star is touched now, and stays.
    const Box endedBox(ended->getCollisionBox());
    moveClimber(endedBox.min.x, endedBox.min.y);
    world->update(0.02f);
    EXPECT_EQ(1u, world->reports.size());
    EXPECT_EQ(0, ended->getFlyState());
}

TEST_F(Stars, ALoopingTrackRunsAtTwiceItsSpeedAndCollectionStopsIt)
{
    load(star(2, 300, 150, 0, "motionName=\"StarHover\""));
    StarItem* hover = starOf(2);
    ASSERT_NE(nullptr, hover);
    ASSERT_NE(nullptr, hover->getMotion());
    ASSERT_TRUE(hover->getMotion()->mRunning);
    const float before = hover->getMotion()->mTime;
    for (int i = 0; i < 10; ++i)
        world->update(0.02f);
    EXPECT_NEAR(before + 0.4f, hover->getMotion()->mTime, 1e-4f);

    const Box at(hover->getCollisionBox());
    moveClimber(at.min.x, at.min.y);
    world->update(0.02f);
    ASSERT_EQ(1u, world->reports.size());
    EXPECT_FALSE(hover->getMotion()->mRunning);
    // A star without a motion that waits does not take XGM_StartMotion.
    XGameMsg start;
    start.mType = XGM_StartMotion;
    start.mReceiver = hover->getObjID();
    EXPECT_FALSE(hover->dealMessage(start));
}

} // namespace
